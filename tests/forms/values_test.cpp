// SPDX-License-Identifier: MIT
// The one checker: numbers, ranges, colours and file kinds, judged the
// same way for the command line and for files.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "forms/backup_json.h"
#include "forms/profile_json.h"
#include "forms/values.h"

namespace orvin::test {
namespace {

using forms::Json;

// Json::parse throws when the file cannot be opened or is malformed, so a missing table fails the
// test that asked for it instead of leaving it with no cases.
Json ArgumentCases() {
#ifdef _WIN32
  // ORVIN_SOURCE_DIR has to be a string literal, since the path is joined by literal
  // concatenation. Wine maps drive Z: to the Unix root, which makes an absolute Unix path
  // reachable.
  std::ifstream in("Z:" ORVIN_SOURCE_DIR "/tests/cases/arguments.json");  // under wine
#else
  std::ifstream in(ORVIN_SOURCE_DIR "/tests/cases/arguments.json");
#endif
  return Json::parse(in);
}

// The table's wording without the argument's name in front.
std::string Refusal(const Json& cases, const std::string& text) {
  // The table's template must hold both placeholders. The erase drops everything up to and
  // including "{name} " (7 characters with the space), then the 6 characters of "{text}" give way
  // to the input, as e.reason() carries no argument name.
  std::string wording = cases["numberMessage"];
  wording.erase(0, wording.find("{name} ") + 7);
  wording.replace(wording.find("{text}"), 6, text);
  return wording;
}

TEST(ValuesTest, NumbersAreDecimalOnlyWithOneWordingForEveryRefusal) {
  const Json cases = ArgumentCases();
  // Guards against a table that was emptied or cut short, with which the loop below would pass
  // while checking little or nothing.
  ASSERT_GE(cases["numbers"].size(), 10u);
  for (const Json& c : cases["numbers"]) {
    const std::string text = c["text"];
    SCOPED_TRACE("'" + text + "'");
    // An entry with a "value" must parse to it; one without must be refused with the shared
    // wording.
    if (c.contains("value")) {
      EXPECT_EQ(forms::ParseNumber(text), c["value"].get<uint64_t>());
      continue;
    }
    // Only ValueError is caught. Another exception type leaves the test body, and GoogleTest
    // reports that as a failure.
    try {
      forms::ParseNumber(text);
      ADD_FAILURE() << "accepted";
    } catch (const forms::ValueError& e) {
      EXPECT_EQ(e.reason(), Refusal(cases, text));
    }
  }
}

// Turns a check that throws into a string, so accepted and refused values fit in one table: ""
// means that the check returned normally.
std::string Reason(void (*check)(long long), long long value) {
  try {
    check(value);
  } catch (const forms::ValueError& e) {
    return e.reason();
  }
  return "";
}

TEST(ValuesTest, RangesAreWordedAsAllowedThenGiven) {
  // The values sit at the edges of each rule. For the response time, 15 is in range but odd, while
  // 18 is even but past 16, so each half of the rule is tested by itself.
  const struct {
    void (*check)(long long);
    long long value;
    const char* reason;  // "" when accepted
  } cases[] = {
      {forms::CheckReportRate, 500, ""},
      {forms::CheckReportRate, 320, "must be 125, 250, 500 or 1000 (got 320)"},
      {forms::CheckResponseTime, 16, ""},
      {forms::CheckResponseTime, 15, "must be an even number from 0 to 16 (got 15)"},
      {forms::CheckResponseTime, 18, "must be an even number from 0 to 16 (got 18)"},
      {forms::CheckLiftOffDistance, 2, "must be 0 to 1 (got 2)"},
      {forms::CheckProfile, 0, "must be 1 to 3 (got 0)"},
      {forms::CheckResolution, 0, "must be 1 to 65535 (got 0)"},
      {forms::CheckResolution, 65535, ""},
      {forms::CheckEffect, 3, "must be one of 0, 1, 2, 4, 5, 6, 7, 9, 15, 19 (got 3)"},
      {forms::CheckButton, 19, "must be 1 to 18 (got 19)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Reason(c.check, c.value), c.reason) << c.value;
  }
}

TEST(ValuesTest, ColoursHaveOneSyntaxEverywhere) {
  // The digit pairs are red, green and blue in that order. The parentheses around Rgb{...} are
  // needed because the preprocessor would otherwise split the macro's arguments at the commas
  // inside the braces.
  EXPECT_EQ(forms::ParseColour("ff8000"), (forms::Rgb{0xff, 0x80, 0x00}));
  EXPECT_EQ(forms::ParseColour("#FF8000"), (forms::Rgb{0xff, 0x80, 0x00}));
  EXPECT_EQ(forms::ParseColour("Orange"), (forms::Rgb{0xff, 0x80, 0x00}));
  for (const forms::NamedColour& named : forms::ColourNames()) {
    EXPECT_EQ(forms::ParseColour(named.name), named.rgb) << named.name;
  }
  // 0x0a must come out as "0a": each channel keeps its leading zero, and the text is lower case
  // without '#'.
  EXPECT_EQ(forms::ColourText({0x0a, 0xb0, 0xff}), "0ab0ff");
  // In order: too few digits, one too many, digits that are not hexadecimal, a doubled '#', a
  // C-style prefix and nothing at all.
  for (const char* bad : {"ff80", "#ff80000", "gg0000", "##ff0000", "0xff0000", ""}) {
    try {
      forms::ParseColour(bad);
      ADD_FAILURE() << bad << " accepted";
    } catch (const forms::ValueError& e) {
      EXPECT_EQ(e.reason(), "must be a colour: RRGGBB, #RRGGBB or a name such as red (got '" +
                                std::string(bad) + "')");
    }
  }
}

// A file holds the same words as the command line: the colour syntax, the
// ranges, and a file of the other kind names the command it is for.
TEST(ValuesTest, FilesUseTheSameChecksAndNameTheCommandOfTheOtherKind) {
  Json profile = Json::parse(R"({"reportRate": 500, "buttonResponseTime": 10, "liftOffDistance": 0,
    "dpi": {"stageCount": 6, "activeStage": 2, "stages": []},
    "lighting": {"effect": 1, "colors": [], "option": 1, "valueA": 0, "valueB": 0, "valueC": 0},
    "buttons": []})");
  for (int i = 0; i < 6; ++i) {
    profile["dpi"]["stages"].push_back(
        {{"x", 800}, {"y", 800}, {"color", i % 2 ? "#00ff00" : "red"}});
  }
  for (int i = 0; i < 13; ++i) profile["lighting"]["colors"].push_back("000000");
  ASSERT_NO_THROW(forms::ProfileFromJson(profile));

  const struct {
    const char* pointer;
    Json value;
    const char* message;
  } cases[] = {
      {"/reportRate", 320, "reportRate: must be 125, 250, 500 or 1000 (got 320)"},
      {"/dpi/stages/0/x", 0, "dpi.stages[0].x (stage 1): must be 1 to 65535 (got 0)"},
      {"/dpi/activeStage", 7, "dpi.activeStage: must be 1 to 6 (got 7)"},
      {"/lighting/colors/2", "#ff00",
       "lighting.colors[2] (colour 3): must be a colour: RRGGBB, #RRGGBB or a name such as red "
       "(got '#ff00')"},
      {"/lighting/option", 0, "lighting.option: must be 1 to 7 (got 0)"},
  };
  for (const auto& c : cases) {
    Json doc = profile;
    doc[Json::json_pointer(c.pointer)] = c.value;
    try {
      forms::ProfileFromJson(doc);
      ADD_FAILURE() << c.pointer << " accepted";
    } catch (const forms::JsonFieldError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }

  try {
    forms::BackupFromJson(profile);
    ADD_FAILURE() << "a profile was read as a backup";
  } catch (const forms::JsonFieldError& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "is a profile file, not a backup; load it with 'orvinctl profile import PROFILE FILE'");
  }
  const Json backup = {{"profileCount", 3}, {"activeProfile", 1}, {"profiles", Json::array()}};
  try {
    forms::ProfileFromJson(backup);
    ADD_FAILURE() << "a backup was read as a profile";
  } catch (const forms::JsonFieldError& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "is a backup of the whole mouse, not a profile file; load it with 'orvinctl restore FILE'");
  }
}

}  // namespace
}  // namespace orvin::test
