// SPDX-License-Identifier: MIT
// The one checker of the values a person gives, on the command line or in
// a file: numbers, the ranges of every setting, colours and file kinds.
// orvinctl's arguments and the file readers (profile_json, backup_json)
// call the same functions, so a value is accepted or refused the same way
// and in the same words wherever it comes from.
//
// Every refusal is a reason in one form, "must be ALLOWED (got GIVEN)";
// the caller puts the name of what it checked in front:
//   command line  "RATE must be 125, 250, 500 or 1000 (got 320)"
//   file          "profiles[1].reportRate: must be 125, 250, 500 or 1000 (got 320)"
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvin::forms {

// A value that cannot be used. reason() is "must be ... (got ...)".
class ValueError : public std::runtime_error {
 public:
  explicit ValueError(const std::string& reason) : std::runtime_error(reason), reason_(reason) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// ---- numbers --------------------------------------------------------------

// A number as a person writes it: decimal digits only. Leading zeros are
// read as decimal ("010" is 10); a sign, a space, "0x", a fraction or an
// exponent are refused, and so is a value above 2^53 (which a JSON reader
// holds exactly). Throws ValueError with one wording for all of them:
//   "must be a whole number written in decimal digits (got '0x10')"
uint64_t ParseNumber(const std::string& text);
// The same without throwing.
std::optional<uint64_t> TryParseNumber(const std::string& text);
constexpr uint64_t kLargestNumber = 9007199254740992ULL;  // 2^53

// ---- ranges ---------------------------------------------------------------

// lowest to highest: "must be 1 to 3 (got 4)".
void CheckRange(long long value, long long lowest, long long highest);
// One of a list: "must be 125, 250, 500 or 1000 (got 320)".
void CheckOneOf(long long value, const std::vector<long long>& allowed);

// The settings, each with its range.
void CheckProfile(long long value);                       // 1 to 3
void CheckSyncProfile(long long value);                   // 1 to 6
void CheckProfileCount(long long value);                  // 1 to 5
void CheckReportRate(long long value);                    // 125, 250, 500 or 1000
void CheckResponseTime(long long value);                  // an even number from 0 to 16
void CheckLiftOffDistance(long long value);               // 0 to 1
void CheckAngleSnapping(long long value);                 // 0 to 1
void CheckStageCount(long long value);                    // 1 to 6
void CheckActiveStage(long long value, long long count);  // 1 to count
void CheckStageNumber(long long value);                   // 1 to 6
void CheckResolution(long long value);                    // 1 to 65535
void CheckEffect(long long value);                        // one of 0, 1, 2, 4, 5, 6, 7, 9, 15, 19
void CheckEffectOption(long long effect,
                       long long value);  // 1 to 7 (effect 1), 1 to 2 (19), 0 to 255
void CheckByte(long long value);          // 0 to 255
void CheckButton(long long value);        // 1 to 18

// The lighting effects a host may give, and how they are shown: the
// mouse's effects carry no names of their own, so "effect 7".
const std::vector<long long>& Effects();
std::string EffectText(long long effect);         // "effect 7"
std::string EffectOptionRange(long long effect);  // "1 to 7"

// ---- names ----------------------------------------------------------------

// The text with its ASCII letters in lower case: names (colours, keys) are
// matched without regard to case.
std::string LowerCase(std::string text);

// ---- colours --------------------------------------------------------------

using Rgb = std::array<uint8_t, 3>;  // red, green, blue: the bytes of a colour entry

// "ff8000", "#ff8000" (either case) or one of ColourNames(). Throws
// ValueError: "must be a colour: RRGGBB, #RRGGBB or a name such as red (got 'x')".
Rgb ParseColour(const std::string& text);
// The colour as written in files and --json output: "ff8000".
std::string ColourText(const Rgb& rgb);
struct NamedColour {
  const char* name;
  Rgb rgb;
};
const std::vector<NamedColour>& ColourNames();

// ---- file kinds -----------------------------------------------------------

// What a document is for, judged from its top-level fields: a backup (a
// "profiles" list), a profile (a "reportRate"), or neither.
enum class FileKind { kBackup, kProfile, kUnknown };
template <typename JsonT>
FileKind KindOf(const JsonT& doc) {
  if (!doc.is_object()) return FileKind::kUnknown;
  if (doc.contains("profiles")) return FileKind::kBackup;
  if (doc.contains("reportRate") || doc.contains("buttons")) return FileKind::kProfile;
  return FileKind::kUnknown;
}
// Refuses a document of the other kind, naming the command it is for:
//   "is a profile file, not a backup; load it with 'orvinctl profile import PROFILE FILE'"
// expected is kBackup or kProfile. Throws ValueError (without "must be").
void CheckFileKind(FileKind found, FileKind expected);

}  // namespace orvin::forms
