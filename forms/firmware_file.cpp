// SPDX-License-Identifier: MIT
#include "forms/firmware_file.h"

#include <cstdio>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvin::forms {

namespace {

// Valid UTF-8 made only of printable characters, tabs, line and page ends:
// what a text editor writes, never a program image.
bool IsPlainUtf8Text(const uint8_t* bytes, size_t size) {
  size_t i = 0;
  while (i < size) {
    const uint8_t b = bytes[i];
    if (b < 0x80) {
      if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f') return false;
      if (b == 0x7F) return false;
      ++i;
      continue;
    }
    size_t more = 0;
    uint32_t code = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1;
      code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2;
      code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3;
      code = b & 0x07;
    } else {
      return false;
    }
    if (i + more >= size) return false;  // cut short
    for (size_t k = 1; k <= more; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      code = code << 6 | (bytes[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += more + 1;
  }
  return true;
}

}  // namespace

std::string PlainlyNotFirmware(const uint8_t* bytes, size_t size) {
  const std::string plainly = "is plainly not firmware: ";
  if (size == 0 || bytes == nullptr) return "is empty; an empty image writes no firmware at all";
  size_t start = 0;
  if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) start = 3;
  const bool text = IsPlainUtf8Text(bytes + start, size - start);
  if (text) {
    const std::string_view view(reinterpret_cast<const char*>(bytes + start), size - start);
    const size_t first = view.find_first_not_of(" \t\r\n\f");
    // The forms' own JSON type (ordered_json), whose parser every host
    // links already: another type's would be a second copy of it.
    if (first != std::string_view::npos && (view[first] == '{' || view[first] == '[') &&
        nlohmann::ordered_json::accept(view)) {
      return plainly + "it is JSON text (a profile or a backup?)";
    }
    return plainly + "it is text (valid UTF-8)";
  }
  bool same = true;
  for (size_t i = 1; i < size && same; ++i) same = bytes[i] == bytes[0];
  if (same) {
    char word[8];
    std::snprintf(word, sizeof word, "0x%02X", bytes[0]);
    return plainly + (size == 1 ? "it is one byte, " + std::string(word)
                                : "every byte is " + std::string(word));
  }
  // Nothing but empty pages: every 1024-byte page (the last one as far as
  // it goes) all 0x00 or all 0xFF, as erased flash or padding reads. A real
  // image pads with such pages but has code in some.
  constexpr size_t kPage = 1024;
  bool empty_pages = true;
  for (size_t page = 0; page < size && empty_pages; page += kPage) {
    const size_t end = page + kPage < size ? page + kPage : size;
    const uint8_t fill = bytes[page];
    empty_pages = fill == 0x00 || fill == 0xFF;
    for (size_t i = page + 1; i < end && empty_pages; ++i) empty_pages = bytes[i] == fill;
  }
  if (empty_pages) return plainly + "it holds nothing but empty pages (all 0x00 or all 0xFF)";
  return std::string();
}

}  // namespace orvin::forms
