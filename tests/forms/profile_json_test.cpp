// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "forms/profile_json.h"
#include "sim/profile_store.h"
#include "support/records.h"
#include "support/sim_fixture.h"
#include "support/tool_run.h"

namespace orvin::test {
namespace {

using forms::Json;
using Image = sim::ProfileStore::Image;
using Block = sim::ProfileStore::Block;

// Moves profiles between the simulated mouse and JSON and checks that nothing is lost on the way.
// The fixture fills profile 2 through the device calls, exports it, turns the document into text
// and back, and imports it into a mouse that was reset in between. The stored image and blocks
// from before and after must then match. Further tests damage one field of a good document and
// expect the error to carry that field's path. The rest covers key names and, where ORVINCTL_PATH
// is defined, the command line tool's exit codes and messages.
class ProfileJsonTest : public SimTest {
 protected:
  // Profile 2 with every kind of assignment, written as a host would:
  // the whole profile, buttons beyond the ninth one by one, launch targets.
  void WriteRichProfile(uint8_t responseTime, uint32_t liftOff) {
    auto p = std::make_unique<ProfileData>();
    std::memset(p.get(), 0, sizeof *p);
    p->profileId = 2;
    p->reportRate = 250;
    p->buttonResponseTime = responseTime;
    p->liftOffDistance = liftOff;
    p->stages.stageCount = 4;
    p->stages.activeStage = 1;
    // All six stages get distinct values although stageCount is 4, so a mix-up of stages or of x
    // and y shows. Stage index 5 gets x 2700, y 3000 and colour bytes 200, 7, 250, which export as
    // c807fa.
    for (int n = 0; n < 6; ++n) {
      p->stages.stage[n] =
          DpiStage{static_cast<uint16_t>(450 * (n + 1)), static_cast<uint16_t>(500 * (n + 1)),
                   static_cast<uint8_t>(40 * n),         7,
                   static_cast<uint8_t>(255 - n),        0};
    }
    p->lighting.effect = 7;
    // The cast wraps past 255, so index 20 gives 260 and stores 4. Neighbouring bytes still
    // differ, which exposes a shifted or swapped colour.
    for (int i = 0; i < 39; ++i) p->lighting.colors[i] = static_cast<uint8_t>(i * 13);
    p->lighting.effectOption = 3;
    p->lighting.effectValueA = 90;
    p->lighting.effectValueB = 40;
    p->lighting.effectValueC = 5;
    ButtonSetting* b = p->buttons;
    b[0] = Button(1, 16, 2, 0x41);  // key A with parameter 2
    b[1] = Button(2, 17, 1);        // macro
    b[1].macroParam = 9;
    const MacroEvent events[] = {Event(0x12, 0xA2, 1, 30), Event(0x10, 8, 0, 0x0A0B0C),
                                 Event(0x11, 0x74, 2, 5), Event(0, 0x20, 0, 0)};
    std::copy(std::begin(events), std::end(events), b[1].events);
    b[1].eventCount = 4;
    b[2] = Button(3, 18, 35);  // run program
    b[3] = Button(4, 21, 7);   // volume up
    b[4] = Button(5, 18, 1);   // calculator
    b[5] = Button(6, 18, 36);  // run browser
    b[6] = Button(7, 20, 10, 1600);
    b[7] = Button(8, 19, 20, 0x1234);
    b[8] = Button(9, 22, 0);
    // Gives buttons 10 to 18 a plain function first. The single writes below then replace 10 to
    // 14, while 15 to 18 keep this one.
    for (uint32_t k = 10; k <= 18; ++k) b[k - 1] = Button(k, 19, 1);
    ASSERT_EQ(Write_profile_data(2, p.get()), RESULT_OK);

    const ButtonSetting later[] = {Button(10, 16, 0, 0x74), Button(11, 19, 2), Button(12, 20, 3),
                                   Button(13, 18, 17), Button(14, 10, 0)};
    for (const ButtonSetting& s : later) ASSERT_EQ(Set_button_settings(2, &s), RESULT_OK);

    const std::string program = "C:\\Games\\run.exe --fast";
    // The zero bytes and 0xFF keep this target from being exported as a string, so it has to come
    // out as targetHex.
    const std::vector<uint8_t> browser = {0x68, 0x00, 0x74, 0x00, 0xFF, 0x01};  // not text
    LaunchSetting l{};
    l.profileNumber = 2;
    l.buttonNumber = 3;
    l.target = reinterpret_cast<const uint8_t*>(program.data());
    // The length travels separately, so the target needs no terminator and may hold zero bytes, as
    // the browser bytes do.
    l.targetLength = static_cast<uint16_t>(program.size());
    ASSERT_EQ(Set_button_run_program(&l), RESULT_OK);
    l.buttonNumber = 6;
    l.target = browser.data();
    l.targetLength = static_cast<uint16_t>(browser.size());
    ASSERT_EQ(Set_button_run_browser(&l), RESULT_OK);
  }

  std::array<Block, 3> Blocks() {
    // These are the numbers of the buttons with data of their own: the macro on 2, the program on
    // 3 and the browser on 6.
    return {mouse().profiles().block(2, 2), mouse().profiles().block(2, 3),
            mouse().profiles().block(2, 6)};
  }

  // Export, through text, and import into the same slot of a reset mouse.
  Json RoundTrip() {
    Json doc;
    EXPECT_EQ(forms::ExportProfile(2, doc), RESULT_OK);
    // Dumping and parsing again proves that the written text carries everything, not just the
    // document in memory.
    const Json reread = Json::parse(doc.dump(2));
    const forms::ProfileDocument parsed = forms::ProfileFromJson(reread);
    // Without the reset, the old profile would still be in the slot and an import that did nothing
    // would pass.
    mouse().profiles().Reset();
    EXPECT_EQ(forms::ImportProfile(2, parsed), RESULT_OK);
    return doc;
  }
};

TEST_F(ProfileJsonTest, ExportThenImportLeavesTheSameImageAndBlocks) {
  WriteRichProfile(14, 0);
  // Image and blocks have to be taken before the round trip, which resets the store they come
  // from.
  const Image before = mouse().profiles().image(2);
  const auto blocks = Blocks();

  const Json doc = RoundTrip();
  EXPECT_EQ(mouse().profiles().image(2), before);
  EXPECT_EQ(Blocks(), blocks);

  // The document reads as names, not codes.
  const Json& buttons = doc["buttons"];
  EXPECT_EQ(buttons[0], Json::parse(R"({"button":1,"action":"key","key":"A","param":2})"));
  // Event kinds stay numbers, so 0x12 reads as 18, while the key code 0xA2 becomes a name.
  EXPECT_EQ(buttons[1]["events"][0],
            Json::parse(R"({"kind":18,"key":"LeftCtrl","attribute":1,"value":30})"));
  EXPECT_EQ(buttons[1]["events"][1]["key"], "E");  // kind 0x10 with 8 comes back as usage 8
  EXPECT_EQ(buttons[2]["target"], "C:\\Games\\run.exe --fast");
  EXPECT_EQ(buttons[3]["function"], "volume-up");
  EXPECT_EQ(buttons[5]["targetHex"], "68007400ff01");
  EXPECT_EQ(buttons[6], Json::parse(R"({"button":7,"action":"dpi","function":"set","dpi":1600})"));
  EXPECT_EQ(buttons[9]["key"], "F5");
  EXPECT_EQ(buttons[12]["key"], "Home");  // the home-key function is a key on the mouse
  EXPECT_EQ(doc["reportRate"], 250);
  EXPECT_EQ(doc["dpi"]["stages"][5], Json::parse(R"({"x":2700,"y":3000,"color":"c807fa"})"));
}

TEST_F(ProfileJsonTest, ResponseTimeAndLiftOffDistanceSurviveTheReadBack) {
  WriteRichProfile(4, 1);
  const Image before = mouse().profiles().image(2);
  const Json doc = RoundTrip();
  EXPECT_EQ(doc["buttonResponseTime"], 4);
  EXPECT_EQ(doc["liftOffDistance"], 1);
  EXPECT_EQ(mouse().profiles().image(2), before);
}

TEST_F(ProfileJsonTest, MacrosTheMouseDoesNotReportCannotBeImported) {
  auto p = std::make_unique<ProfileData>();
  std::memset(p.get(), 0, sizeof *p);
  p->reportRate = 1000;
  p->stages.stageCount = 6;
  p->stages.activeStage = 1;
  for (DpiStage& stage : p->stages.stage) stage.dpiX = stage.dpiY = 800;
  for (uint32_t k = 1; k <= 18; ++k) p->buttons[k - 1] = Button(k, 19, 1);
  p->buttons[7] = Button(8, 17, 0);
  p->buttons[7].eventCount = 1;
  p->buttons[7].events[0] = Event(0x12, 0x41, 0, 0);
  ASSERT_EQ(Write_profile_data(1, p.get()), RESULT_OK);
  Json doc;
  ASSERT_EQ(forms::ExportProfile(1, doc), RESULT_OK);
  // The export succeeds and marks the unreported events with null, which keeps them apart from an
  // empty list.
  EXPECT_TRUE(doc["buttons"][7]["events"].is_null());
  try {
    // The refusal comes while the document is parsed, before an import could change the mouse.
    forms::ProfileFromJson(doc);
    ADD_FAILURE() << "a macro without events was accepted";
  } catch (const forms::JsonFieldError& e) {
    // Field paths count from zero, so button 8 is buttons[7].
    EXPECT_EQ(e.field(), "buttons[7].events");
  }
}

TEST_F(ProfileJsonTest, BadDocumentsNameTheField) {
  Json good;
  WriteRichProfile(14, 0);
  ASSERT_EQ(forms::ExportProfile(2, good), RESULT_OK);
  // The untouched document has to pass, or the errors below could not be put down to the changed
  // field.
  ASSERT_NO_THROW(forms::ProfileFromJson(good));

  struct Case {
    const char* pointer;
    Json value;
    const char* field;
  };
  // Several values sit just past a limit: 256 for a byte, 0x1000000 for 24 bits, 19 for eighteen
  // buttons. Others have the wrong type, as the response time given as a string, or an unknown
  // name.
  const Case cases[] = {
      {"/reportRate", 300, "reportRate"},
      {"/liftOffDistance", 2, "liftOffDistance"},
      {"/buttonResponseTime", "10", "buttonResponseTime"},
      {"/dpi/stages/2/x", 70000, "dpi.stages[2].x"},
      {"/dpi/stages/4/color", "12345", "dpi.stages[4].color"},
      {"/lighting/colors/3", "zz0000", "lighting.colors[3]"},
      {"/lighting/shine", 1, "lighting.shine"},
      {"/buttons/0/key", "Foo", "buttons[0].key"},
      {"/buttons/0/action", "teleport", "buttons[0].action"},
      {"/buttons/3/function", "louder", "buttons[3].function"},
      {"/buttons/1/events/2/kind", 256, "buttons[1].events[2].kind"},
      {"/buttons/1/events/0/value", 0x1000000, "buttons[1].events[0].value"},
      {"/buttons/4/button", 19, "buttons[4].button"},
      {"/buttons/4/button", 1, "buttons[4].button"},  // listed twice
      {"/buttons/8/target", "x", "buttons[8].target"},
      {"/buttons/7/target", "x", "buttons[7].target"},  // not a launch button
      {"/buttons/2/target", std::string(1025, 'x'), "buttons[2].target"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    Json doc = good;
    // Assigning through a pointer creates a missing member, which is how the unknown
    // lighting.shine and the extra targets get into the document. Each case starts from a fresh
    // copy, so changes don't add up.
    doc[Json::json_pointer(c.pointer)] = c.value;
    // This case changes the button's function as well, and the error must still name the target.
    if (std::string(c.pointer) == "/buttons/8/target")
      doc["buttons"][8]["function"] = "run-program";
    try {
      forms::ProfileFromJson(doc);
      ADD_FAILURE() << "accepted";
    } catch (const forms::JsonFieldError& e) {
      EXPECT_EQ(e.field(), c.field) << e.what();
    }
  }

  Json tooMany = good;
  tooMany["buttons"][1]["events"] = Json::array();
  // The events are copies of one that was accepted above, so their number is the one thing that
  // can be wrong. Taking one of the 73 away must make the document valid again.
  for (int i = 0; i < 73; ++i)
    tooMany["buttons"][1]["events"].push_back(good["buttons"][1]["events"][0]);
  EXPECT_THROW(forms::ProfileFromJson(tooMany), forms::JsonFieldError);
  tooMany["buttons"][1]["events"].erase(0);  // 72 fit
  EXPECT_NO_THROW(forms::ProfileFromJson(tooMany));
}

TEST(KeyNames, EveryCodeOfAByteRoundTripsAndNamesReadInAnyCase) {
  // The counter is wider than a byte so that it can reach 256 and end the loop. Codes without a
  // name pass too, because KeyName writes them as hex, such as 0xff, and KeyFromName reads that
  // back.
  for (uint16_t vk = 0; vk <= 0xFF; ++vk) {
    EXPECT_EQ(forms::KeyFromName(forms::KeyName(vk)), vk) << forms::KeyName(vk);
  }
  // A single digit is the key with that digit, so 7 gives 0x37, while 300 is read as a decimal
  // code. Hex codes work as well.
  const struct {
    const char* name;
    uint16_t vk;
  } cases[] = {{"a", 0x41},        {"7", 0x37},       {"f13", 0x7C},  {"ENTER", 0x0D},
               {"leftctrl", 0xA2}, {"Numpad0", 0x60}, {"0x7c", 0x7C}, {"300", 300}};
  for (const auto& c : cases) EXPECT_EQ(forms::KeyFromName(c.name), c.vk) << c.name;
  EXPECT_FALSE(forms::KeyFromName("Foo"));
  // One more than the largest 16-bit code, so it must be refused and not cut down to 0.
  EXPECT_FALSE(forms::KeyFromName("0x10000"));
  EXPECT_EQ(forms::KeyName(0x7C), "F13");
  EXPECT_EQ(forms::KeyName(0xFF), "0xff");
}

#ifdef ORVINCTL_PATH
// Runs orvinctl with the simulated mouse; returns the exit code and the
// output (stdout and stderr).
int RunProfileCli(const std::string& args, std::string* output) {
  const ToolResult run = RunToolShell("@ --simulate " + args, ToolStderr::kWithStdout);
  *output = run.out;
  return run.exit_code;
}

TEST(OrvinctlProfileCommands, ShowExportImportAndErrors) {
  std::string out;
  ASSERT_EQ(RunProfileCli("profile show 1", &out), 0) << out;
  EXPECT_NE(out.find("report rate         1000 Hz"), std::string::npos) << out;
  EXPECT_NE(out.find("left"), std::string::npos);

  const std::string file = ::testing::TempDir() + "orvin_profile_test.json";
  // Exporting slot 3 and importing into slot 1 shows that the command's argument picks the slot,
  // so a profile can be copied between slots.
  ASSERT_EQ(RunProfileCli("profile export 3 " + file, &out), 0) << out;
  ASSERT_EQ(RunProfileCli("profile import 1 " + file, &out), 0) << out;

  // Overwrites the good export with an object that lacks its closing brace. The stream is a
  // temporary and closes here, so the tool sees the whole text.
  std::ofstream(file) << R"({"reportRate": 1000, "buttonResponseTime": 10)";
  EXPECT_EQ(RunProfileCli("profile import 1 " + file, &out), 2);
  EXPECT_NE(out.find("is not valid JSON"), std::string::npos) << out;
  std::remove(file.c_str());

  // A slot number out of range gives the same exit code as an unreadable document, so the message
  // has to tell them apart.
  EXPECT_EQ(RunProfileCli("profile show 4", &out), 2);
  EXPECT_NE(out.find("PROFILE must be 1 to 3"), std::string::npos) << out;
}

TEST(OrvinctlButtonCommands, SetAndLaunchCheckTheirArguments) {
  std::string out;
  // Each case pairs the exit code with part of the output, so a refusal for the wrong reason fails
  // too. Button 7 is refused for launch, which takes 1 to 6, although set goes up to 18. The
  // target 0g fails because g is no hex digit.
  const struct {
    const char* args;
    int code;
    const char* text;
  } cases[] = {
      {"button set 1 4 key F5", 0, "button 4 set"},
      {"button set 1 4 media volume-up", 0, "button 4 set"},
      {"button set 2 12 dpi set 1600", 0, "button 12 set"},
      {"button set 1 4 key Foo", 2, "key: unknown key name \"Foo\""},
      {"button set 1 19 mouse left", 2, "BUTTON must be 1 to 18"},
      {"button set 1 4 mouse", 2, "usage: button set PROFILE BUTTON mouse"},
      {"button launch 1 6 browser https://example.invalid", 0, "runs the browser"},
      {"button launch 1 7 program x", 2, "BUTTON must be 1 to 6"},
      {"button launch 1 2 program 0g --hex", 2, "hex"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunProfileCli(c.args, &out), c.code) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.text), std::string::npos) << c.args << "\n" << out;
  }
}
#endif

}  // namespace
}  // namespace orvin::test
