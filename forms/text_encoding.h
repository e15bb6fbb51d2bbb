// SPDX-License-Identifier: MIT
// The text of a JSON file as the parser takes it (UTF-8 without a byte
// order mark), from what editors and shells on either system write: UTF-8
// with or without a byte order mark, and UTF-16 (little or big endian)
// with one, as Windows PowerShell 5.1 writes for '>'. Line ends (LF or
// CR LF) are left as they are: both are JSON white space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvin::forms {

// The text as UTF-8. False with *error set ("is UTF-16 text with an odd
// number of bytes", "is UTF-16 text with an unpaired surrogate at byte
// 12") for UTF-16 that cannot be converted; other bytes are passed on
// unchanged, for the parser to judge.
bool JsonTextAsUtf8(const std::vector<uint8_t>& bytes, std::string* text, std::string* error);

}  // namespace orvin::forms
