// SPDX-License-Identifier: MIT
#include "forms/text_encoding.h"

namespace orvin::forms {

namespace {

// Turns the bytes of a JSON file into UTF-8 text according to the mark they start with.
// JsonTextAsUtf8 sends UTF-16 to Utf16ToUtf8, which joins surrogate pairs and passes each code
// point to AppendUtf8; other bytes are copied without a UTF-8 mark. AppendUtf8 checks nothing
// itself and relies on its caller to have turned surrogates away.
void AppendUtf8(uint32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

bool Utf16ToUtf8(const std::vector<uint8_t>& bytes, bool big_endian, std::string* text,
                 std::string* error) {
  if (bytes.size() % 2 != 0) {
    *error = "is UTF-16 text with an odd number of bytes";
    return false;
  }
  const auto unit = [&](size_t at) -> uint32_t {
    return big_endian ? (uint32_t{bytes[at]} << 8) | bytes[at + 1]
                      : (uint32_t{bytes[at + 1]} << 8) | bytes[at];
  };
  text->clear();
  text->reserve(bytes.size());
  // Starts after the two-byte mark. The even length checked above ensures that unit can read a
  // second byte at every step.
  for (size_t at = 2; at < bytes.size(); at += 2) {
    uint32_t code = unit(at);
    if (code >= 0xD800 && code <= 0xDBFF && at + 2 < bytes.size()) {
      const uint32_t low = unit(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
        AppendUtf8(code, text);
        continue;
      }
    }
    // Catches a low surrogate on its own, and a high one that ends the text or has no low one
    // after it. The reported offset counts the mark.
    if (code >= 0xD800 && code <= 0xDFFF) {
      *error = "is UTF-16 text with an unpaired surrogate at byte " + std::to_string(at);
      return false;
    }
    AppendUtf8(code, text);
  }
  return true;
}

}  // namespace

bool JsonTextAsUtf8(const std::vector<uint8_t>& bytes, std::string* text, std::string* error) {
  const size_t n = bytes.size();
  if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return Utf16ToUtf8(bytes, false, text, error);
  if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return Utf16ToUtf8(bytes, true, text, error);
  // JSON text starts with an ASCII character (white space or the value's
  // first), so a zero byte beside it is UTF-16 that came without its mark
  // (no byte of UTF-8 JSON is zero): named, not guessed.
  if (n >= 2 && (bytes[0] == 0) != (bytes[1] == 0)) {
    *error = std::string("is UTF-16 text (") + (bytes[0] == 0 ? "big" : "little") +
             "-endian) without a byte order mark; save it as UTF-8, or as UTF-16 with a byte "
             "order mark";
    return false;
  }
  const size_t skip = n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  text->assign(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
  return true;
}

}  // namespace orvin::forms
