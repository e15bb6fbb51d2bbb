// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/backup_json.h"
#include "sim/profile_store.h"
#include "sim/settings_model.h"
#include "support/records.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

using forms::Json;
using Image = sim::ProfileStore::Image;
using Block = sim::ProfileStore::Block;

// The helpers that use ASSERT_* must return void, since the macro returns from the function it
// stands in. A failed one ends that helper, not the test that called it.
class BackupJsonTest : public SimTest {
 protected:
  // Every profile different: macros, launch targets, keys beyond the
  // ninth button, stages and lighting; profile 2 active.
  void CustomiseMouse() {
    for (uint32_t p = 1; p <= 3; ++p) {
      auto data = std::make_unique<ProfileData>();
      // Bytes that the assignments below leave alone, such as unused macro events, get a known
      // zero value.
      std::memset(data.get(), 0, sizeof *data);
      data->profileId = p;
      // Profile 1 gets 500, profile 2 gets 125 and profile 3 gets 1000. The difference test
      // expects the 500 by value.
      data->reportRate = p == 1 ? 500 : p == 2 ? 125 : 1000;
      data->buttonResponseTime = static_cast<uint8_t>(2 * p);
      data->liftOffDistance = p % 2;
      data->stages.stageCount = static_cast<uint8_t>(3 + p);
      data->stages.activeStage = static_cast<uint8_t>(p);
      // All six stages are filled whatever stageCount says (4, 5 or 6). For p = 2 and n = 3 the
      // first two values are 1400 and 1380, unequal so that swapping them would show.
      for (int n = 0; n < 6; ++n) {
        data->stages.stage[n] = DpiStage{static_cast<uint16_t>(100 * p + 400 * n),
                                         static_cast<uint16_t>(90 * p + 400 * n),
                                         static_cast<uint8_t>(30 * n),
                                         static_cast<uint8_t>(p),
                                         200,
                                         0};
      }
      data->lighting.effect = p == 3 ? 19 : 1;
      // The cast wraps from index 37 on: 37 * 7 + 1 = 260 is stored as 4 in profile 1. Adding p
      // keeps the three profiles' colours apart.
      for (int i = 0; i < 39; ++i) data->lighting.colors[i] = static_cast<uint8_t>(i * 7 + p);
      data->lighting.effectOption = 2;
      data->lighting.effectValueA = 10;
      data->lighting.effectValueB = 20;
      data->lighting.effectValueC = 30;
      ButtonSetting* b = data->buttons;
      // Every button starts with the same setting, and the lines below replace some of them, so
      // this loop has to come first. The difference test counts on this setting being equal to the
      // left click that stands in for unlisted buttons.
      for (uint32_t k = 1; k <= 18; ++k) b[k - 1] = Button(k, 19, 1);
      b[0] = Button(1, 16, 0, static_cast<uint16_t>(0x40 + p));  // key A, B, C
      b[1] = Button(2, 17, 1);                                   // macro
      b[1].macroParam = static_cast<uint8_t>(p + 4);
      b[1].events[0] = MacroEvent{0x12, 0, 0xA2, 1, {}, 30};
      // The middle code is 0x42, 0x43 or 0x44 by profile, so no two profiles hold the same macro.
      // The final 7 is the events[1].value that the difference test expects.
      b[1].events[1] = MacroEvent{0x11, 0, static_cast<uint16_t>(0x41 + p), 0, {}, 7};
      b[1].eventCount = 2;
      b[2] = Button(3, 18, 35);  // run program, target below
      b[3] = Button(4, 21, 7);
      b[6] = Button(7, 20, 10, static_cast<uint16_t>(800 * p));
      ASSERT_EQ(Write_profile_data(p, data.get()), RESULT_OK);
      // Button 12 is set after the whole-profile write, because the buffer written there still
      // holds the starting setting for it.
      const ButtonSetting key12 = Button(12, 16, 0, 0x74);
      ASSERT_EQ(Set_button_settings(p, &key12), RESULT_OK);
      const std::string program = "C:\\Games\\p" + std::to_string(p) + ".exe";
      LaunchSetting l{};
      l.profileNumber = p;
      l.buttonNumber = 3;
      // The target points into program's own storage, so program has to live until the call below
      // returns. The length leaves out the terminator: C:\Games\p1.exe counts 15 bytes.
      l.target = reinterpret_cast<const uint8_t*>(program.data());
      l.targetLength = static_cast<uint16_t>(program.size());
      ASSERT_EQ(Set_button_run_program(&l), RESULT_OK);
    }
    // Differs from the profile 1 that is active after a factory reset, so a restore has to select
    // a profile to match the backup.
    ASSERT_EQ(Set_current_profile_id(2), RESULT_OK);
  }

  // Images are keyed by profile, blocks by profile and button. A block that is absent has no
  // entry, so a lost or an extra block makes two snapshots unequal just as changed bytes do.
  struct Stored {
    std::map<int, Image> images;
    std::map<std::pair<int, int>, Block> blocks;
    bool operator==(const Stored& o) const { return images == o.images && blocks == o.blocks; }
  };
  // Reads the model's storage directly instead of going through the backup code, so a mistake made
  // alike in saving and restoring cannot hide itself.
  Stored Snapshot() {
    Stored s;
    for (uint8_t p = 1; p <= 3; ++p) {
      s.images[p] = mouse().profiles().image(p);
      for (uint8_t k = 1; k <= 18; ++k) {
        if (mouse().profiles().HasBlock(p, k)) s.blocks[{p, k}] = mouse().profiles().block(p, k);
      }
    }
    return s;
  }

  // A backup of the mouse, through its text, checked.
  forms::BackupDocument TakeBackup(Json* text = nullptr) {
    Json doc;
    const forms::DeviceStep step = forms::BackupMouse(doc);
    // EXPECT rather than ASSERT, because this function returns a value.
    EXPECT_TRUE(step.ok()) << step.step;
    if (text != nullptr) *text = doc;
    // Dumping and parsing again makes the document pass through real text, as a saved file would,
    // before its fields are checked.
    return forms::BackupFromJson(Json::parse(doc.dump(2)));
  }

  // Back to a new mouse: the factory reset, and the stored images and
  // blocks of a new mouse.
  void FactoryReset() {
    ASSERT_EQ(Reset_factory_default(), RESULT_OK);
    mouse().profiles().Reset();
  }
};

TEST_F(BackupJsonTest, RestoreGivesBackTheStoredImagesAndBlocksByteForByte) {
  CustomiseMouse();
  const Stored before = Snapshot();
  ASSERT_EQ(before.blocks.size(), 6u);  // a macro and a launch target per profile
  Json text;
  const forms::BackupDocument backup = TakeBackup(&text);
  EXPECT_EQ(text["formatVersion"], 1);
  EXPECT_EQ(text["firmwareVersion"], 105);  // as Get_fw_version reports it
  EXPECT_EQ(text["activeProfile"], 2);
  EXPECT_EQ(text["profileCount"], 3);

  // Onto the mouse it came from: nothing to change, nothing changed.
  std::vector<forms::FieldDifference> diff;
  ASSERT_TRUE(forms::DiffBackup(backup, &diff).ok());
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(diff.empty()) << diff.front().field;
  forms::RestoreResult same = forms::RestoreBackup(backup);
  EXPECT_TRUE(same.step.ok()) << same.step.step;
  EXPECT_TRUE(same.remaining.empty());
  EXPECT_EQ(Snapshot(), before);

  // Onto a factory-reset mouse: everything back as it was.
  FactoryReset();
  ASSERT_TRUE(forms::DiffBackup(backup, &diff).ok());
  EXPECT_FALSE(diff.empty());
  // Shows that the active profile starts out different, so the later check for 2 proves that the
  // restore selected it.
  ASSERT_EQ(mouse().settings().active_profile(), 1);
  std::vector<std::string> steps;
  forms::RestoreResult fresh =
      forms::RestoreBackup(backup, [&](const std::string& s) { steps.push_back(s); });
  EXPECT_TRUE(fresh.step.ok()) << fresh.step.step;
  EXPECT_TRUE(fresh.remaining.empty());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(mouse().settings().active_profile(), 2);
  // The order matters: profiles are written first, the active one is selected next, and the
  // read-back that fills remaining comes last.
  EXPECT_EQ(steps,
            (std::vector<std::string>{"writing profile 1", "writing profile 2", "writing profile 3",
                                      "selecting profile 2", "reading the mouse back"}));
}

TEST_F(BackupJsonTest, RestoreNamesTheStepThatFailedAndWhatTheMouseDidNotKeep) {
  CustomiseMouse();
  const forms::BackupDocument backup = TakeBackup();

  // The macro block of button 2 refused on every try: the write of
  // profile 1 fails, and nothing after it is written.
  FactoryReset();
  mouse().profiles().RefuseBlockWrites(2, 1000);
  forms::RestoreResult refused = forms::RestoreBackup(backup);
  EXPECT_EQ(refused.step.result, RESULT_FAILED);
  EXPECT_EQ(refused.step.step, "writing profile 1");
  // The backup asks for profile 2. Selection follows the profile writes, so a failed write leaves
  // the reset's profile 1 active.
  EXPECT_EQ(mouse().settings().active_profile(), 1);

  // A mouse that keeps its own profile count: the missing profile is added,
  // the restore goes on, and the count that did not change is reported.
  FactoryReset();
  mouse().settings().set_profile_count(2);
  forms::RestoreResult kept = forms::RestoreBackup(backup);
  // A value the mouse did not keep is no failed step: step stays ok and the leftover is listed in
  // remaining.
  EXPECT_TRUE(kept.step.ok()) << kept.step.step;
  EXPECT_EQ(mouse().settings().added(), std::vector<uint8_t>{3});
  // ASSERT, because the lines below index the first entry.
  ASSERT_EQ(kept.remaining.size(), 1u);
  EXPECT_EQ(kept.remaining[0].field, "profileCount");
  EXPECT_EQ(*kept.remaining[0].mouse, 2);
  EXPECT_EQ(*kept.remaining[0].file, 3);
}

TEST_F(BackupJsonTest, DifferenceNamesEachFieldWithBothValues) {
  CustomiseMouse();
  Json text;
  TakeBackup(&text);
  // The edits go into a copy, since the unedited text is needed again for the single-profile
  // comparison. Indexes in the JSON count from 0, so profiles[1].buttons[0] is button 1 of profile
  // 2, whose key is B.
  Json changed = text;
  changed["activeProfile"] = 3;
  changed["profiles"][0]["reportRate"] = 1000;
  changed["profiles"][1]["buttons"][0]["key"] = "F5";
  changed["profiles"][2]["buttons"][1]["events"][1]["value"] = 9;
  std::vector<forms::FieldDifference> diff;
  ASSERT_TRUE(forms::DiffBackup(forms::BackupFromJson(changed), &diff).ok());
  // Stops the test on any other count, as the loop below uses diff's size to index the four
  // expected rows.
  ASSERT_EQ(diff.size(), 4u);
  const struct {
    const char* field;
    Json mouse, file;
  } expected[] = {
      {"activeProfile", 2, 3},
      {"profiles[0].reportRate", 500, 1000},
      {"profiles[1].buttons[0].key", "B", "F5"},
      {"profiles[2].buttons[1].events[1].value", 7, 9},
  };
  for (size_t i = 0; i < diff.size(); ++i) {
    EXPECT_EQ(diff[i].field, expected[i].field);
    EXPECT_EQ(*diff[i].mouse, expected[i].mouse) << diff[i].field;
    EXPECT_EQ(*diff[i].file, expected[i].file) << diff[i].field;
  }

  // One profile against the mouse's: buttons not listed in a file are left
  // clicks, so a file that lists only button 1 changes the others back.
  Json profile = text["profiles"][0];
  profile["buttons"] = Json::array({profile["buttons"][0]});
  // The profile number counts from 1, and the field names carry no profiles[0] prefix here. The
  // vector still holds four entries from above, so the exact list below also requires the call to
  // replace them.
  ASSERT_TRUE(forms::DiffProfile(1, forms::ProfileFromJson(profile), &diff).ok());
  std::vector<std::string> fields;
  for (const auto& d : diff) fields.push_back(d.field);
  // Indexes 1, 2, 3, 6 and 11 are the buttons 2, 3, 4, 7 and 12 that CustomiseMouse changed.
  // Button 1 is listed in the file, and the rest are left clicks already.
  EXPECT_EQ(fields,
            (std::vector<std::string>{
                "buttons[1].action", "buttons[1].mode", "buttons[1].param", "buttons[1].events",
                "buttons[1].function", "buttons[2].action", "buttons[2].function",
                "buttons[2].target", "buttons[3].action", "buttons[3].function",
                "buttons[6].action", "buttons[6].function", "buttons[6].dpi", "buttons[11].action",
                "buttons[11].key", "buttons[11].param", "buttons[11].function"}));
  EXPECT_FALSE(diff[3].file.has_value());  // the left click has no events
}

TEST_F(BackupJsonTest, CheckNamesTheFieldThatIsWrong) {
  CustomiseMouse();
  Json text;
  TakeBackup(&text);
  Json macroOnButton8 = text;
  macroOnButton8["profiles"][0]["buttons"][7] =
      Json::parse(R"({"button":8,"action":"macro","mode":1,"param":0,"events":null})");
  const struct {
    const char* name;
    std::function<void(Json&)> change;
    const char* message;
  } cases[] = {
      {"newer", [](Json& d) { d["formatVersion"] = 2; },
       "formatVersion: 2 is newer than the version this program reads (1)"},
      {"unknown version", [](Json& d) { d["formatVersion"] = "1"; },
       "formatVersion: unknown version \"1\" (this program reads 1)"},
      {"unknown field", [](Json& d) { d["profileNames"] = Json::array(); },
       "profileNames: unknown field"},
      {"count", [](Json& d) { d["profileCount"] = 6; }, "profileCount: must be 1 to 5 (got 6)"},
      {"active", [](Json& d) { d.erase("activeProfile"); }, "activeProfile: missing"},
      {"two profiles", [](Json& d) { d["profiles"].erase(2); },
       "profiles: must be a list of the 3 profiles"},
      {"profile field", [](Json& d) { d["profiles"][2]["dpi"]["stages"][4]["x"] = -1; },
       "profiles[2].dpi.stages[4].x (profile 3, stage 5): must be 1 to 65535 (got -1)"},
      {"profile not an object", [](Json& d) { d["profiles"][1] = 5; },
       "profiles[1] (profile 2): must be an object"},
      {"nested version", [](Json& d) { d["profiles"][0]["formatVersion"] = 1; },
       "profiles[0].formatVersion (profile 1): belongs to the top level of the backup only"},
      {"unreported macro", [&](Json& d) { d = macroOnButton8; },
       "profiles[0].buttons[7].events (profile 1, button 8): unknown: the mouse reports the events "
       "of macros on "
       "buttons 1 to 6 only; list this macro's events to write it"},
  };
  for (const auto& c : cases) {
    Json doc = text;
    c.change(doc);
    try {
      forms::BackupFromJson(doc);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const forms::JsonFieldError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
  EXPECT_EQ(forms::UnreportedFields(macroOnButton8),
            std::vector<std::string>{"profiles[0].buttons[7].events"});
  // A file without the version field is read as version 1.
  Json unversioned = text;
  unversioned.erase("formatVersion");
  EXPECT_NO_THROW(forms::BackupFromJson(unversioned));
}

TEST(FileIoTest, ErrorsNameTheFileOnceAndSayWhatItIs) {
  namespace fs = std::filesystem;
  // The process id keeps test programs running at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("orvin_file_io_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto write = [&](const char* name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned. Binary mode keeps line ends, and so byte counts, the same on each
    // platform.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  };
  const std::string broken = write("broken.json", "{\n  \"a\": 1,\n  \"b\": ]\n}\n");
  // Well-formed JSON syntax, but 1e400 is beyond the largest double, about 1.8e308.
  const std::string overflow = write("overflow.json", "{\"a\": 1e400}");
  const std::string big = (dir / "big.json").string();
  fs::resize_file(write("big.json", ""), forms::kJsonFileCap + 1);  // sparse: nothing to read
  const struct {
    std::string path;
    forms::FileError::Kind kind;
    std::string message;
  } cases[] = {
      {dir.string(), forms::FileError::Kind::kDirectory, dir.string() + ": is a directory"},
      {(dir / "none.json").string(), forms::FileError::Kind::kMissing,
       (dir / "none.json").string() + ": does not exist"},
      {big, forms::FileError::Kind::kTooLarge,
       big + ": is 1048577 bytes; at most 1048576 are read"},
      {broken, forms::FileError::Kind::kNotJson,
       broken + ": is not valid JSON at line 3 column 8 (syntax error while parsing value - "
                "unexpected ']'; expected '[', '{', or a literal)"},
      {overflow, forms::FileError::Kind::kNotJson,
       overflow + ": holds a number out of range (number overflow parsing '1e400')"},
  };
  for (const auto& c : cases) {
    try {
      forms::ReadJsonFileCapped(c.path);
      ADD_FAILURE() << c.path << ": read";
    } catch (const forms::FileError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.path;
      // Comparing the whole text also proves that the path appears once, not added again by an
      // outer layer.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // The cap is inclusive: 3 bytes pass a cap of 3, and 4 bytes throw.
  EXPECT_EQ(forms::ReadFileCapped(write("small.bin", "abc"), 3).size(), 3u);
  EXPECT_THROW(forms::ReadFileCapped(write("four.bin", "abcd"), 3), forms::FileError);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orvin::test
