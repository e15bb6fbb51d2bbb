// SPDX-License-Identifier: MIT
#include "forms/values.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace orvin::forms {
namespace {

// Checks the values a person gives and converts numbers and colours between text and binary form.
// A checker returns quietly for a good value and otherwise ends in Refuse, which throws a
// ValueError holding the allowed values and the given one. Most settings go through CheckRange or
// CheckOneOf, so their wording comes from one place. CheckFileKind throws its own text instead.
[[noreturn]] void Refuse(const std::string& allowed, const std::string& got) {
  throw ValueError("must be " + allowed + " (got " + got + ")");
}

std::string AllowedList(const std::vector<long long>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    // The last separator is " or ": 125, 250, 500, 1000 becomes "125, 250, 500 or 1000".
    if (i > 0) text += i + 1 == values.size() ? " or " : ", ";
    text += std::to_string(values[i]);
  }
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::optional<uint64_t> TryParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after every digit, so value is at most 2^53 before the next multiplication and
    // cannot overflow 64 bits, however long the text.
    if (value > kLargestNumber) return std::nullopt;
  }
  return value;
}

uint64_t ParseNumber(const std::string& text) {
  if (auto value = TryParseNumber(text)) return *value;
  // Refuse does not return, so no return statement is needed after it.
  Refuse("a whole number written in decimal digits", "'" + text + "'");
}

void CheckRange(long long value, long long lowest, long long highest) {
  if (value < lowest || value > highest) {
    Refuse(std::to_string(lowest) + " to " + std::to_string(highest), std::to_string(value));
  }
}

void CheckOneOf(long long value, const std::vector<long long>& allowed) {
  if (std::find(allowed.begin(), allowed.end(), value) == allowed.end()) {
    Refuse(AllowedList(allowed), std::to_string(value));
  }
}

void CheckProfile(long long value) { CheckRange(value, 1, 3); }
void CheckSyncProfile(long long value) { CheckRange(value, 1, 6); }
void CheckProfileCount(long long value) { CheckRange(value, 1, 5); }
void CheckReportRate(long long value) { CheckOneOf(value, {125, 250, 500, 1000}); }
void CheckResponseTime(long long value) {
  if (value < 0 || value > 16 || value % 2 != 0) {
    Refuse("an even number from 0 to 16", std::to_string(value));
  }
}
void CheckLiftOffDistance(long long value) { CheckRange(value, 0, 1); }
void CheckAngleSnapping(long long value) { CheckRange(value, 0, 1); }
void CheckStageCount(long long value) { CheckRange(value, 1, 6); }
// The upper limit comes from the caller, so count should be checked first: a count of 0 refuses
// every stage with "must be 1 to 0".
void CheckActiveStage(long long value, long long count) { CheckRange(value, 1, count); }
void CheckStageNumber(long long value) { CheckRange(value, 1, 6); }
void CheckResolution(long long value) { CheckRange(value, 1, 65535); }
void CheckByte(long long value) { CheckRange(value, 0, 255); }
void CheckButton(long long value) { CheckRange(value, 1, 18); }

const std::vector<long long>& Effects() {
  static const std::vector<long long> effects = {0, 1, 2, 4, 5, 6, 7, 9, 15, 19};
  return effects;
}
void CheckEffect(long long value) {
  // Looks the value up itself instead of calling CheckOneOf, for the wording "one of 0, 1, 2,
  // ...".
  const std::vector<long long>& effects = Effects();
  if (std::find(effects.begin(), effects.end(), value) != effects.end()) return;
  std::string list;
  for (long long e : effects) list += (list.empty() ? "" : ", ") + std::to_string(e);
  Refuse("one of " + list, std::to_string(value));
}

std::string EffectText(long long effect) { return "effect " + std::to_string(effect); }

// Repeats the limits of CheckEffectOption as text; change both together.
std::string EffectOptionRange(long long effect) {
  return effect == 1 ? "1 to 7" : effect == 19 ? "1 to 2" : "0 to 255";
}

// Does not check the effect itself: one that is not in Effects() gets the range 0 to 255.
void CheckEffectOption(long long effect, long long value) {
  if (effect == 1) return CheckRange(value, 1, 7);
  if (effect == 19) return CheckRange(value, 1, 2);
  CheckRange(value, 0, 255);
}

const std::vector<NamedColour>& ColourNames() {
  static const std::vector<NamedColour> names = {
      {"black", {0x00, 0x00, 0x00}},  {"white", {0xff, 0xff, 0xff}},
      {"red", {0xff, 0x00, 0x00}},    {"green", {0x00, 0xff, 0x00}},
      {"blue", {0x00, 0x00, 0xff}},   {"yellow", {0xff, 0xff, 0x00}},
      {"cyan", {0x00, 0xff, 0xff}},   {"magenta", {0xff, 0x00, 0xff}},
      {"orange", {0xff, 0x80, 0x00}}, {"purple", {0x80, 0x00, 0xff}},
  };
  return names;
}

Rgb ParseColour(const std::string& text) {
  const std::string lower = LowerCase(text);
  for (const NamedColour& named : ColourNames()) {
    if (lower == named.name) return named.rgb;
  }
  // Names were compared with the whole text, so "#red" is not a name and fails here on its length.
  const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  Rgb rgb{};
  // The length test comes first because the loop reads digits[0] to digits[5] without further
  // checks.
  bool ok = digits.size() == 6;
  for (size_t i = 0; ok && i < 3; ++i) {
    const int high = HexDigit(digits[2 * i]), low = HexDigit(digits[2 * i + 1]);
    ok = high >= 0 && low >= 0;
    // For "ff8000" the middle pair gives 8 * 16 + 0 = 128. A bad digit stores a meaningless byte,
    // but ok is then false and Refuse throws before rgb is returned.
    rgb[i] = static_cast<uint8_t>(high * 16 + low);
  }
  if (!ok) Refuse("a colour: RRGGBB, #RRGGBB or a name such as red", "'" + text + "'");
  return rgb;
}

std::string ColourText(const Rgb& rgb) {
  // Six digits and the null take 7 of the 8 bytes; %02x keeps leading zeros, so the text can be
  // read back by ParseColour.
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text;
}

void CheckFileKind(FileKind found, FileKind expected) {
  // An unknown kind passes, so returning from here does not prove that the document is of the
  // expected kind.
  if (found == expected || found == FileKind::kUnknown) return;
  if (found == FileKind::kProfile) {
    throw ValueError(
        "is a profile file, not a backup; load it with 'orvinctl profile import PROFILE FILE'");
  }
  throw ValueError(
      "is a backup of the whole mouse, not a profile file; load it with 'orvinctl restore FILE'");
}

}  // namespace orvin::forms
