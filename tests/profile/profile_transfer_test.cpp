// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "buttons/keycodes.h"
#include "buttons/macro_data.h"
#include "device/link.h"
#include "device/platform.h"
#include "device/protocol.h"
#include "profile/profile_image.h"
#include "profile/profile_record.h"
#include "profile/profile_transfer.h"
#include "sim/profile_store.h"
#include "support/records.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

using Image = sim::ProfileStore::Image;
using Block = sim::ProfileStore::Block;

// A profile with every button a plain left click and some values away from
// the defaults.
std::unique_ptr<ProfileData> SampleProfile() {
  auto p = std::make_unique<ProfileData>();
  // Clearing the raw bytes covers any padding too, so two sample records can be compared whole
  // with memcmp.
  std::memset(p.get(), 0, sizeof *p);
  p->profileId = 2;
  p->reportRate = 500;
  p->buttonResponseTime = 4;
  p->liftOffDistance = 1;
  p->stages.stageCount = 5;
  p->stages.activeStage = 3;
  // All six stages are filled although stageCount is 5. X and Y differ in every stage (1000 and
  // 900 for n = 0, 6000 and 5400 for n = 5), so a swap of the two would show.
  for (int n = 0; n < 6; ++n) {
    p->stages.stage[n] = DpiStage{static_cast<uint16_t>(1000 * (n + 1)),
                                  static_cast<uint16_t>(900 * (n + 1)),
                                  static_cast<uint8_t>(n),
                                  static_cast<uint8_t>(10 + n),
                                  static_cast<uint8_t>(20 + n),
                                  0};
  }
  p->lighting.effect = 7;
  // The bytes run 1, 4, 7 up to 115 for i = 38. All are distinct and non-zero, so a shifted or
  // dropped byte is noticed.
  for (int i = 0; i < 39; ++i) p->lighting.colors[i] = static_cast<uint8_t>(3 * i + 1);
  p->lighting.effectOption = 2;
  p->lighting.effectValueA = 11;
  p->lighting.effectValueB = 22;
  p->lighting.effectValueC = 33;
  for (uint32_t k = 1; k <= 18; ++k) {
    ButtonSetting& b = p->buttons[k - 1];
    b.buttonNumber = k;
    b.actionType = 19;
    b.actionByte = 1;
  }
  return p;
}

// Turns a button into a macro in place and leaves its number alone. The copy has no bound of its
// own, so the list must fit b.events; entries past the new count keep their old content.
void MakeMacro(ButtonSetting& b, std::vector<MacroEvent> events) {
  b.actionType = 17;
  b.actionByte = 0;
  b.macroParam = 3;
  b.eventCount = static_cast<uint16_t>(events.size());
  std::copy(events.begin(), events.end(), b.events);
}

// The image the library must send for a profile.
Image ExpectedImage(const ProfileData& data) {
  // Runs the library's own defaults, conversion and encoding in that order, because buttons the
  // conversion skips must keep their default codes. The macro areas are needed for the call but
  // dropped, as only the image is compared.
  profile::DeviceProfile converted;
  profile::FillDefaultProfile(converted);
  profile::MacroAreas areas{};
  profile::ConvertProfile(converted, areas, data);
  Image image{};
  profile::EncodeProfileImage(converted, image);
  return image;
}

class ProfileTransferTest : public SimTest {
 protected:
  // Picks the logged feature reports whose byte 1 is the given command code, in the order they
  // were sent. Each retry is a frame of its own here. The result is a copy, so it survives a later
  // ClearLog.
  std::vector<std::vector<uint8_t>> SetsWithCode(uint8_t code) const {
    std::vector<std::vector<uint8_t>> out;
    for (auto& f : sets()) {
      if (f[1] == code) out.push_back(f);
    }
    return out;
  }
};

TEST_F(ProfileTransferTest, BadArgumentsTouchNothing) {
  auto data = SampleProfile();
  ProfilePathArea paths;
  // Records with a value the profile write cannot carry as it is.
  auto with = [](auto change) {
    // Every record starts out valid and gets one change, so a rejection can only come from that
    // change.
    auto d = SampleProfile();
    change(*d);
    return d;
  };
  // Cut to a byte, 0x102 would become 2 and 0x103 would become 3, both plausible values. Only a
  // check of the full-width field rejects them.
  const auto wideProfileId = with([](ProfileData& d) { d.profileId = 0x102; });
  const auto wideLiftOff = with([](ProfileData& d) { d.liftOffDistance = 0x102; });
  const auto wideButton = with([](ProfileData& d) { d.buttons[8].buttonNumber = 0x103; });
  // The list holds one real event; only the count is raised to 100, so the rejection has to come
  // from the count itself.
  const auto longMacro = with([](ProfileData& d) {
    MakeMacro(d.buttons[2], {Event(0x10, 0x20)});
    d.buttons[2].eventCount = 100;
  });
  // The calls run while this table is being initialised. By the time the loop starts all twelve
  // are done, so the traffic checks after it cover every row.
  const struct {
    const char* name;
    uint8_t result;
  } cases[] = {
      {"write profile 0", Write_profile_data(0, data.get())},
      {"write profile 4", Write_profile_data(4, data.get())},
      {"write null record", Write_profile_data(1, nullptr)},
      {"read profile 4", Read_profile_data(4, data.get())},
      {"read null record", Read_profile_data(1, nullptr)},
      {"path read profile 0", Read_profile_data_path(0, data.get(), &paths)},
      {"path read null record", Read_profile_data_path(1, nullptr, &paths)},
      {"path read null area", Read_profile_data_path(1, data.get(), nullptr)},
      {"write profileId 0x102", Write_profile_data(1, wideProfileId.get())},
      {"write liftOffDistance 0x102", Write_profile_data(1, wideLiftOff.get())},
      {"write button 9 numbered 0x103", Write_profile_data(1, wideButton.get())},
      {"write macro of 100 events", Write_profile_data(1, longMacro.get())},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, RESULT_INVALID_ARGUMENT) << c.name;
  EXPECT_TRUE(mouse().Transfers().empty());
  EXPECT_EQ(mouse().ListCount(), 0);  // the device was not even opened
}

TEST_F(ProfileTransferTest, NoMouseFails) {
  mouse().Unplug();
  // The arguments are valid, so the result must be RESULT_FAILED and not RESULT_INVALID_ARGUMENT.
  auto data = SampleProfile();
  EXPECT_EQ(Write_profile_data(1, data.get()), RESULT_FAILED);
  EXPECT_EQ(Read_profile_data(1, data.get()), RESULT_FAILED);
}

TEST_F(ProfileTransferTest, WriteSendsTheImageThenTheMacroBlocksOfButtonsOneToNine) {
  auto data = SampleProfile();
  MakeMacro(data->buttons[1], {Event(0x12, 0x41, 1, 100), Event(0x11, 0x41)});
  MakeMacro(data->buttons[11], {Event(0x12, 0x42)});  // button 12: never converted
  EXPECT_EQ(Write_profile_data(3, data.get()), RESULT_OK);

  const auto images = SetsWithCode(0x0B);
  ASSERT_EQ(images.size(), 1u);
  const std::vector<uint8_t>& f = images[0];
  ASSERT_EQ(f.size(), 1041u);
  // The first 16 bytes are the header, with the profile number 3 in byte 5; the image follows from
  // byte 16.
  EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 16),
            (std::vector<uint8_t>{0xA0, 0x0B, 0x17, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const Image expected = ExpectedImage(*data);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), f.begin() + 16));
  // The frame was checked above; this checks that the mouse stored the same image under profile 3.
  EXPECT_EQ(mouse().profiles().image(3), expected);
  // Button 12 keeps the default code.
  const std::vector<uint8_t> code12(f.begin() + 16 + ButtonPosition(12),
                                    f.begin() + 16 + ButtonPosition(12) + 7);
  EXPECT_EQ(code12, (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 8}));

  const auto blocks = SetsWithCode(0x21);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0][2], 2);  // button index of button 2
  const Block stored = mouse().profiles().block(3, 2);
  // An event takes seven bytes: kind, key usage, a zero here, attribute, then the value in three
  // bytes, low byte first. Event(0x12, 0x41, 1, 100) becomes 01 04 00 01 64 00 00 in hex, since
  // kind 0x12 goes out as 1 and the letter A as usage 4.
  EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + 21),
            (std::vector<uint8_t>{0x01, 0x04, 0, 1, 100, 0, 0, 0x11, 0x04, 0, 0,
                                  0,    0,    0, 0, 0,   0, 0, 0,    0,    0}));
  EXPECT_TRUE(std::all_of(stored.begin() + 21, stored.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_FALSE(mouse().profiles().HasBlock(3, 12));
  // The 80 ms belongs to the image and the 100 ms to the single macro block.
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{80, 100}));
}

TEST_F(ProfileTransferTest, AnyFailedMacroBlockFailsTheWrite) {
  struct Case {
    const char* name;
    std::vector<int> macro_buttons;
    // Zero stands for no refusal, which works because buttons are numbered from 1.
    int refused_button;
    uint8_t expect;
  };
  const Case cases[] = {
      {"earlier block fails", {2, 5}, 2, RESULT_FAILED},
      {"every block through", {2, 5}, 0, RESULT_OK},
      {"last block fails", {2, 5}, 5, RESULT_FAILED},
      {"only macro fails", {9}, 9, RESULT_FAILED},
      {"no macro", {}, 0, RESULT_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Blocks stored by the previous row must be gone, or HasBlock would report a refused button as
    // written.
    mouse().profiles().Reset();
    mouse().ClearLog();
    auto data = SampleProfile();
    for (int k : c.macro_buttons) MakeMacro(data->buttons[k - 1], {Event(0x10, 0x20)});
    // Four refusals use up every try the write makes for one block; with fewer, a later try would
    // get through and the write would succeed.
    if (c.refused_button)
      mouse().profiles().RefuseBlockWrites(static_cast<uint8_t>(c.refused_button), 4);
    EXPECT_EQ(Write_profile_data(1, data.get()), c.expect);
    // Every macro button is still handled, in order.
    std::vector<int> written;
    // Retries repeat the frame of the same button, so runs are collapsed: frames for 2, 2, 2, 2, 5
    // become {2, 5}, which can be compared with the list of macro buttons.
    for (auto& f : SetsWithCode(0x21)) {
      if (written.empty() || written.back() != f[2]) written.push_back(f[2]);
    }
    EXPECT_EQ(written, c.macro_buttons);
    for (int k : c.macro_buttons) {
      EXPECT_EQ(mouse().profiles().HasBlock(1, static_cast<uint8_t>(k)), k != c.refused_button)
          << k;
    }
  }
  // Without a macro button the write costs only its 80 ms; a failing
  // button 9 costs four attempts with pauses 0, 50 and 100 ms between them.
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{80}));
  mouse().profiles().Reset();
  mouse().ClearLog();
  auto data = SampleProfile();
  MakeMacro(data->buttons[8], {Event(0x10, 0x20)});
  mouse().profiles().RefuseBlockWrites(9, 4);
  EXPECT_EQ(Write_profile_data(1, data.get()), RESULT_FAILED);
  // After the image's 80 the list alternates the 100 ms of a try with the pause before the next
  // one: 100, 0, 100, 50, 100, 100, 100.
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{80, 100, 0, 100, 50, 100, 100, 100}));
}

TEST_F(ProfileTransferTest, FailedImageSendStillPausesAndWritesNoBlock) {
  auto data = SampleProfile();
  // With a macro on button 1 there is a block to send, so the absence of block frames below means
  // the write stopped after the image.
  MakeMacro(data->buttons[0], {Event(0x10, 0x20)});
  mouse().FailNextSets(4, device::hid_error::kCrc);
  EXPECT_EQ(Write_profile_data(1, data.get()), RESULT_FAILED);
  // Four send tries have three 30 ms gaps between them, and the 80 ms pause follows even though no
  // try succeeded.
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{30, 30, 30, 80}));
  // No acknowledgement is read for a send that never went through.
  for (const sim::Transfer& t : mouse().Transfers()) EXPECT_EQ(t.kind, sim::Transfer::Kind::kSet);

  mouse().ClearLog();
  mouse().ScriptStatuses({0});  // image refused
  EXPECT_EQ(Write_profile_data(1, data.get()), RESULT_FAILED);
  EXPECT_TRUE(SetsWithCode(0x21).empty());
}

TEST_F(ProfileTransferTest, ReadRequestsTheImageAndWritesTheRecordOnlyOnSuccess) {
  // An identical twin of the output record, kept to show that a failed read changes not a single
  // byte of it.
  auto before = SampleProfile();
  auto out = SampleProfile();
  mouse().ScriptStatuses({0});
  EXPECT_EQ(Read_profile_data(2, out.get()), RESULT_FAILED);
  EXPECT_EQ(std::memcmp(out.get(), before.get(), sizeof(ProfileData)), 0);
  const auto requests = sets();
  ASSERT_EQ(requests.size(), 1u);
  // A read request is a short 64-byte report, unlike the 1041-byte frame of a write. It uses the
  // same code 0x0B behind 0xA1 and also has the profile number in byte 5.
  EXPECT_EQ(requests[0].size(), 64u);
  EXPECT_EQ(std::vector<uint8_t>(requests[0].begin(), requests[0].begin() + 8),
            (std::vector<uint8_t>{0xA1, 0x0B, 0x07, 0, 0, 2, 0, 0}));
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{80}));

  mouse().ClearLog();
  // The first half failed on a refused answer; this one fails earlier, when the request cannot be
  // sent at all. The record must stay untouched either way.
  mouse().FailNextSets(4, device::hid_error::kCrc);
  EXPECT_EQ(Read_profile_data(2, out.get()), RESULT_FAILED);
  EXPECT_EQ(std::memcmp(out.get(), before.get(), sizeof(ProfileData)), 0);
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{30, 30, 30, 80}));
}

TEST_F(ProfileTransferTest, WrittenThenReadShowsWhatTheImageKeepsAndChanges) {
  auto data = SampleProfile();
  data->buttons[0].actionType = 16;  // a key on button 1: its trailer is 0x0F
  data->buttons[0].actionByte = 0;
  data->buttons[0].actionValue = 0x41;
  data->lighting.effect = 3;  // no device effect of its own
  ASSERT_EQ(Write_profile_data(1, data.get()), RESULT_OK);
  auto back = std::make_unique<ProfileData>();
  // The fill value marks every byte the read does not write, which the checks for 0xEE below rely
  // on.
  std::memset(back.get(), 0xEE, sizeof *back);
  ASSERT_EQ(Read_profile_data(1, back.get()), RESULT_OK);

  // This is the profileId stored in the record, 2, and not the number 1 the profile was written to
  // and read from.
  EXPECT_EQ(back->profileId, 2u);
  EXPECT_EQ(back->reportRate, 2);  // the rate code, not 500 Hz
  EXPECT_EQ(back->buttonResponseTime, 4);
  EXPECT_EQ(back->liftOffDistance, 1u);
  EXPECT_EQ(back->lighting.effect, 6);  // device effect 1 reads back as 6
  EXPECT_EQ(back->stages.stageCount, 5);
  EXPECT_EQ(back->stages.activeStage, 3);
  // All six stages come back, not just the five that stageCount announces.
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(back->stages.stage[n].dpiX, data->stages.stage[n].dpiX);
    EXPECT_EQ(back->stages.stage[n].dpiY, data->stages.stage[n].dpiY);
    EXPECT_EQ(back->stages.stage[n].blue, data->stages.stage[n].blue);
    EXPECT_EQ(back->stages.stage[n].reserved, 0xEE);  // never written
  }
  EXPECT_EQ(std::memcmp(back->lighting.colors, data->lighting.colors, 39), 0);
  EXPECT_EQ(back->lighting.effectValueC, 33);
  EXPECT_EQ(back->buttons[0].actionType, 16);
  EXPECT_EQ(back->buttons[0].actionValue, 0x41);
  EXPECT_EQ(back->buttons[12].buttonNumber, 13u);
  EXPECT_EQ(back->buttons[12].actionType, 19);    // button 13 default: left click
  EXPECT_EQ(back->buttons[12].macroParam, 0xEE);  // Read_profile_data leaves it
}

// Gives the path read an output record filled with 0xEE and a path area filled with 0xCC, so bytes
// left alone can be told from written ones in both.
class PathReadTest : public ProfileTransferTest {
 protected:
  void SetUp() override {
    ProfileTransferTest::SetUp();
    out_ = std::make_unique<ProfileData>();
    std::memset(out_.get(), 0xEE, sizeof *out_);
    paths_ = std::make_unique<ProfilePathArea>();
    std::memset(paths_.get(), 0xCC, sizeof *paths_);
  }
  // Puts a button code into the stored image of profile 1.
  void PlantCode(int k, std::vector<uint8_t> wire) {
    // Edits the image the mouse already holds, so codes planted earlier for other buttons survive.
    // A button code is seven bytes; a longer list would run past it.
    Image image = mouse().profiles().image(1);
    std::copy(wire.begin(), wire.end(), image.begin() + ButtonPosition(k));
    mouse().profiles().PlantImage(1, image);
  }
  bool SlotUntouched(int k) const {
    // Slots are indexed from 0 and buttons from 1. A slot that was only cleared to zeros counts as
    // touched.
    const uint8_t* s = paths_->pathSlot[k - 1];
    return std::all_of(s, s + 1024, [](uint8_t b) { return b == 0xCC; });
  }
  std::unique_ptr<ProfileData> out_;
  std::unique_ptr<ProfilePathArea> paths_;
};

TEST_F(PathReadTest, RunProgramAtPositionThreeFillsOnlySlotAndWordThree) {
  // The position starts out as zero, so a launch code found there later comes from the call below.
  ASSERT_EQ(mouse().profiles().image(1)[ButtonPosition(3)], 0);
  LaunchSetting launch{};
  const std::vector<uint8_t> target = {'c', ':', '\\', 'g', '.', 'e', 'x', 'e'};
  launch.profileNumber = 1;
  launch.buttonNumber = 3;
  // The target has no terminator and is passed with its length. The vector has to outlive the
  // Set_button_run_program call.
  launch.target = target.data();
  launch.targetLength = static_cast<uint16_t>(target.size());
  ASSERT_EQ(Set_button_run_program(&launch), RESULT_OK);
  // Drops the traffic of the setup call, so the requests and sleeps checked below belong to the
  // read alone.
  mouse().ClearLog();

  ASSERT_EQ(Read_profile_data_path(1, out_.get(), paths_.get()), RESULT_OK);
  EXPECT_EQ(out_->buttons[2].actionType, 18);
  // 35 is 0x23, the device code of a run program button.
  EXPECT_EQ(out_->buttons[2].actionByte, 35);
  EXPECT_TRUE(std::equal(target.begin(), target.end(), paths_->pathSlot[2]));
  // The rest of the slot is cleared too, so the path ends in zeros and no 0xCC is left behind it.
  EXPECT_TRUE(std::all_of(paths_->pathSlot[2] + target.size(), paths_->pathSlot[2] + 1024,
                          [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(paths_->pathWord[2], 0);  // the decoded actionValue of a launch button
  for (int k : {1, 2, 4, 5, 6, 7, 18}) EXPECT_TRUE(SlotUntouched(k)) << k;
  for (int k : {1, 2, 4, 5, 6}) EXPECT_EQ(paths_->pathWord[k - 1], 0xCCCC) << k;
  // The image request, then one block request for button 3 with its 10 ms.
  const auto requests = sets();
  ASSERT_EQ(requests.size(), 2u);
  // A block request has code 0x25, the button in byte 2 and the profile in byte 5.
  EXPECT_EQ(std::vector<uint8_t>(requests[1].begin(), requests[1].begin() + 6),
            (std::vector<uint8_t>{0xA1, 0x25, 3, 0, 0, 1}));
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{80, 10}));
}

TEST_F(PathReadTest, MacroEventsComeBackThroughTheReadBackRules) {
  auto data = SampleProfile();
  // Each event exercises one rule of the way out and back; the table of expected values below has
  // them in the same order.
  MakeMacro(data->buttons[1],
            {Event(0x12, 0x41, 7, 0x01020304), Event(5, 0x41), Event(0x10, 8), Event(0x11, 0x10)});
  data->buttons[1].actionByte = 2;
  data->buttons[1].macroParam = 0x5A;
  MakeMacro(data->buttons[3], {});
  ASSERT_EQ(Write_profile_data(1, data.get()), RESULT_OK);

  ASSERT_EQ(Read_profile_data_path(1, out_.get(), paths_.get()), RESULT_OK);
  const ButtonSetting& b = out_->buttons[1];
  EXPECT_EQ(b.actionByteCopy, 2);
  EXPECT_EQ(b.macroParam, 0x5A);
  ASSERT_EQ(b.eventCount, 4);
  struct Expect {
    uint8_t kind;
    uint16_t key;
    uint8_t attribute;
    uint32_t value;
  };
  const Expect expect[] = {
      {0x12, 0x41, 7, 0x020304},  // device kind 1 back to 0x12; 24 bits of the value
      {0, 0x41, 0, 0},            // kind 5 went out as 0 and stays 0
      {0x10, 0x45, 0, 0},         // 8 was sent untranslated; usage 8 is the letter E
      {0x11, 0x4D, 0, 0},         // VK_SHIFT goes out as 0x10, the usage of M
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b.events[i].eventKind, expect[i].kind);
    EXPECT_EQ(b.events[i].keyCode, expect[i].key);
    EXPECT_EQ(b.events[i].attribute, expect[i].attribute);
    EXPECT_EQ(b.events[i].eventValue, expect[i].value);
    // Decoding an event leaves its reserved byte alone.
    EXPECT_EQ(b.events[i].reserved1, 0xEE);
  }
  EXPECT_EQ(b.events[4].eventKind, 0xEE);  // nothing past the count

  // An empty macro: only the two copied bytes change.
  const ButtonSetting& empty = out_->buttons[3];
  EXPECT_EQ(empty.eventCount, 0);
  EXPECT_EQ(empty.actionByteCopy, 0);
  EXPECT_EQ(empty.macroParam, 3);
  EXPECT_EQ(empty.events[0].eventKind, 0xEE);
  EXPECT_TRUE(SlotUntouched(2));  // macros fill no path slot
}

TEST_F(PathReadTest, HostileEventCountDecodesNoMoreThanTheRecordHolds) {
  // Button 2 a macro claiming 5000 events; its block full of non-zero records.
  PlantCode(2, {0x03, 0x01, 0x00, 0x00, 0x88, 0x13, 0x0F});  // 0x1388 = 5000
  Block block;
  // Device kind 0x11 reads back as 0x11, so a decoded event differs from the 0xEE fill and the
  // last one within the bound can be recognised.
  block.fill(0x11);
  mouse().profiles().PlantBlock(1, 2, block);
  ASSERT_EQ(Read_profile_data_path(1, out_.get(), paths_.get()), RESULT_OK);
  const ButtonSetting& b = out_->buttons[1];
  EXPECT_EQ(b.eventCount, 72);  // bounded to what the record holds
  EXPECT_EQ(b.events[71].eventKind, 0x11);
  EXPECT_EQ(b.events[71].attribute, 0x11);
  // The next record is untouched beyond what its own decoding writes.
  const ButtonSetting& next = out_->buttons[2];
  EXPECT_EQ(next.buttonNumber, 3u);
  EXPECT_EQ(next.actionType, 19);
  EXPECT_EQ(next.reserved1, 0xEE);
  EXPECT_EQ(next.macroParam, 0xEE);
}

TEST_F(PathReadTest, CountsFromTheMouseAreBoundedToTheRecordBothReads) {
  // Button 1 a macro claiming 65535 events, button 2 one claiming exactly
  // 72, button 3 a resolution-function button whose resolution (12000)
  // travels where a macro keeps its count; the stage count 200.
  PlantCode(1, {0x03, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x0F});
  // 0x48 is 72, the largest count that fits, and must pass unchanged.
  PlantCode(2, {0x03, 0x01, 0x00, 0x00, 0x48, 0x00, 0x0F});
  // 0x2EE0 is 12000. It stands in bytes 2 and 3 as well as 4 and 5, which is why both actionValue
  // and eventCount show it below.
  PlantCode(3, {0x0C, 0x01, 0xE0, 0x2E, 0xE0, 0x2E, 0x0F});
  Image image = mouse().profiles().image(1);
  image[31] = 200;  // stage count
  mouse().profiles().PlantImage(1, image);
  for (bool with_paths : {false, true}) {
    SCOPED_TRACE(with_paths ? "Read_profile_data_path" : "Read_profile_data");
    // Refilled for each pass, so the second read cannot pass on values left by the first.
    std::memset(out_.get(), 0xEE, sizeof *out_);
    ASSERT_EQ(with_paths ? Read_profile_data_path(1, out_.get(), paths_.get())
                         : Read_profile_data(1, out_.get()),
              RESULT_OK);
    EXPECT_EQ(out_->buttons[0].eventCount, 72);
    EXPECT_EQ(out_->buttons[1].eventCount, 72);
    EXPECT_EQ(out_->buttons[2].actionType, 20);
    EXPECT_EQ(out_->buttons[2].actionValue, 12000);
    // The bound of 72 applies to macros only; applied to every button it would alter this field.
    EXPECT_EQ(out_->buttons[2].eventCount, 12000);
    EXPECT_EQ(out_->stages.stageCount, 6);
  }
  // A count within range comes through as it is.
  image[31] = 4;
  mouse().profiles().PlantImage(1, image);
  ASSERT_EQ(Read_profile_data(1, out_.get()), RESULT_OK);
  EXPECT_EQ(out_->stages.stageCount, 4);
}

TEST_F(PathReadTest, AFailedBlockReadFailsTheCallAfterEveryBlockIsFetched) {
  PlantCode(1, {0x24, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00});  // run browser
  Block target{};
  target[0] = 'w';
  mouse().profiles().PlantBlock(1, 1, target);

  // Image accepted, block answer busy once then accepted: the block arrives.
  mouse().ScriptStatuses({1, 3, 1});
  ASSERT_EQ(Read_profile_data_path(1, out_.get(), paths_.get()), RESULT_OK);
  EXPECT_EQ(paths_->pathSlot[0][0], 'w');

  // Block refused: the call fails, the slot holds zeros, and the later
  // buttons' blocks are fetched all the same.
  PlantCode(4, {0x23, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00});  // run program
  Block program{};
  program[0] = 'p';
  mouse().profiles().PlantBlock(1, 4, program);
  // One status is used per answer: the image is accepted, button 1's block refused, button 4's
  // block accepted.
  mouse().ScriptStatuses({1, 0, 1});
  ASSERT_EQ(Read_profile_data_path(1, out_.get(), paths_.get()), RESULT_FAILED);
  // The slot held 'w' from the read above, so zeros show that a failed fetch does not leave an old
  // path behind.
  EXPECT_TRUE(std::all_of(paths_->pathSlot[0], paths_->pathSlot[0] + 1024,
                          [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(paths_->pathSlot[3][0], 'p');
  EXPECT_EQ(out_->buttons[3].actionByte, 35);  // the record is written all the same
}

// The image offsets of the six stages' colour records.
constexpr size_t kColourRecords[6] = {15, 20, 25, 201, 206, 211};

// Writes the constant 1 and the stage number into the last two bytes of
// every stage's colour record, as every image the mouse holds has them.
void PutStageMarks(Image& image) {
  for (size_t n = 0; n < 6; ++n) {
    image[kColourRecords[n] + 3] = 1;
    image[kColourRecords[n] + 4] = static_cast<uint8_t>(n + 1);
  }
}

TEST_F(PathReadTest, AnAllFFImageReadsBackWithNoIndexOutsideItsRecord) {
  // A hostile mouse: every byte of the image 0xFF but the stages' constant
  // bytes, which any image the read takes carries, so every button carries
  // device code 0xFF (no macro) and 65535 in its count bytes.
  Image image;
  image.fill(0xFF);
  PutStageMarks(image);
  mouse().profiles().PlantImage(1, image);
  Block block;
  block.fill(0xFF);
  for (uint8_t k = 1; k <= 18; ++k) mouse().profiles().PlantBlock(1, k, block);
  for (bool with_paths : {false, true}) {
    SCOPED_TRACE(with_paths ? "Read_profile_data_path" : "Read_profile_data");
    ASSERT_EQ(with_paths ? Read_profile_data_path(1, out_.get(), paths_.get())
                         : Read_profile_data(1, out_.get()),
              RESULT_OK);
    const DpiStages& stages = out_->stages;
    EXPECT_EQ(stages.stageCount, 6);
    EXPECT_GE(stages.activeStage, 1);
    EXPECT_LE(stages.activeStage, stages.stageCount);
    for (int k = 0; k < 18; ++k) {
      const ButtonSetting& b = out_->buttons[k];
      EXPECT_EQ(b.buttonNumber, static_cast<uint32_t>(k + 1));
      EXPECT_EQ(b.actionType, ACTION_PLAIN_10) << k;
      // Not a count for this type; a macro's count would be bounded.
      if (b.actionType == ACTION_MACRO) {
        EXPECT_LE(b.eventCount, ORVIN_MAX_MACRO_EVENTS) << k;
      }
    }
  }
  // The same with every button a macro in mode 0xFF: the counts stay
  // within the event list, and the path read decodes no more than that.
  for (int k = 0; k < 18; ++k) image[ButtonPosition(k + 1)] = 0x03;
  mouse().profiles().PlantImage(1, image);
  ASSERT_EQ(Read_profile_data_path(1, out_.get(), paths_.get()), RESULT_OK);
  for (int k = 0; k < 18; ++k) {
    EXPECT_EQ(out_->buttons[k].actionType, ACTION_MACRO) << k;
    EXPECT_EQ(out_->buttons[k].eventCount, ORVIN_MAX_MACRO_EVENTS) << k;
  }
  EXPECT_EQ(out_->buttons[0].events[71].eventKind, 0);  // device kind 0xFF has no host kind
}

TEST_F(PathReadTest, StageNumbersFromTheMouseStayWithinTheStages) {
  struct Case {
    uint8_t count, active;  // as the image holds them
    uint8_t want_count, want_active;
  };
  // The count is brought into 1 to 6 first and the active stage then into 1 to that count: 200 and
  // 9 give 6 and 6, while 3 and 5 give 3 and 3.
  const Case cases[] = {
      {4, 3, 4, 3}, {6, 6, 6, 6}, {0, 0, 1, 1}, {200, 9, 6, 6}, {3, 0, 3, 1}, {3, 5, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.count) << " " << int(c.active));
    Image image = mouse().profiles().image(1);
    image[30] = c.active;
    image[31] = c.count;
    mouse().profiles().PlantImage(1, image);
    ASSERT_EQ(Read_profile_data(1, out_.get()), RESULT_OK);
    EXPECT_EQ(out_->stages.stageCount, c.want_count);
    EXPECT_EQ(out_->stages.activeStage, c.want_active);
  }
}

TEST_F(ProfileTransferTest, ReadMacroBlockCopiesOnlyAnAcceptedAnswer) {
  Block planted;
  planted.fill(0x5A);
  mouse().profiles().PlantBlock(2, 7, planted);
  buttons::MacroBlock dest;
  dest.fill(0xEE);
  mouse().ScriptStatuses({0});
  // The button comes first and the profile second here, the reverse of PlantBlock(2, 7) above.
  EXPECT_EQ(profile::ReadMacroBlock(7, 2, dest), RESULT_FAILED);
  EXPECT_TRUE(std::all_of(dest.begin(), dest.end(), [](uint8_t b) { return b == 0xEE; }));
  // The one scripted refusal is used up, so the same call now succeeds and replaces the 0xEE fill.
  EXPECT_EQ(profile::ReadMacroBlock(7, 2, dest), RESULT_OK);
  EXPECT_EQ(dest, planted);
}

}  // namespace
}  // namespace orvin::test

namespace orvin::test {
namespace {

// A mouse whose first image answers name another profile, as when another
// program's get-feature took our answer and left us its own: the image
// read's get-feature returns profile 2's image instead of the asked one,
// the given number of times.
class WrongImageDevice : public device::HidDevice {
 public:
  WrongImageDevice(std::unique_ptr<device::HidDevice> real, int* wrong_left)
      : real_(std::move(real)), wrong_left_(wrong_left) {}
  bool GetAttributes(uint16_t* v, uint16_t* p) override { return real_->GetAttributes(v, p); }
  bool GetCaps(uint16_t* page, uint16_t* usage) override { return real_->GetCaps(page, usage); }
  device::HidResult SetFeature(uint8_t* buf, size_t len) override {
    return real_->SetFeature(buf, len);
  }
  device::HidResult GetFeature(uint8_t* buf, size_t len) override {
    const device::HidResult r = real_->GetFeature(buf, len);
    if (r.ok && len == protocol::kDataReportSize && *wrong_left_ > 0) {
      --*wrong_left_;
      if (foreign_ != nullptr && !foreign_->empty()) {
        std::copy(foreign_->begin(), foreign_->end(), buf + protocol::kPayloadOffset);
      } else {
        buf[protocol::kPayloadOffset] = 2;
        buf[protocol::kPayloadOffset + 1] = static_cast<uint8_t>(*wrong_left_);  // each differs
      }
    }
    return r;
  }
  // When set, the wrong answers carry these payload bytes instead.
  void SetForeign(const std::vector<uint8_t>* foreign) { foreign_ = foreign; }
  int ReadInput(uint8_t* buf, size_t len, int ms) override {
    return real_->ReadInput(buf, len, ms);
  }

 private:
  std::unique_ptr<device::HidDevice> real_;
  int* wrong_left_;
  const std::vector<uint8_t>* foreign_ = nullptr;
};

class WrongImagePlatform : public sim::SimPlatform {
 public:
  using SimPlatform::SimPlatform;
  std::unique_ptr<device::HidDevice> OpenExplained(const device::HidInterfaceInfo& info,
                                                   device::OpenMode mode,
                                                   device::OpenFailure* why) override {
    std::unique_ptr<device::HidDevice> dev = SimPlatform::OpenExplained(info, mode, why);
    if (!dev) return dev;
    auto wrong = std::make_unique<WrongImageDevice>(std::move(dev), &wrong_answers);
    wrong->SetForeign(&foreign);
    return wrong;
  }
  int wrong_answers = 0;
  std::vector<uint8_t> foreign;  // empty: profile 2's number instead of the asked one
};

class WrongImageTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    device::SetPlatform(&wrong_);
    Close_device();
    Image image = mouse_.profiles().image(1);
    image[0] = 1;
    mouse_.profiles().PlantImage(1, image);
    mouse_.ClearLog();
  }
  WrongImagePlatform wrong_{mouse_};
};

TEST_F(WrongImageTest, AnotherProfilesImageIsReadAgainThenRefused) {
  struct Case {
    int wrong;
    uint8_t result;
    std::vector<uint32_t> sleeps;  // 80 per request, then the rereads' steps
  };
  const Case cases[] = {
      {0, RESULT_OK, {80}},
      {1, RESULT_OK, {80, 30}},
      {3, RESULT_OK, {80, 30, 60, 90}},
      // Still another profile's after the rereads: asked once more.
      {4, RESULT_OK, {80, 30, 60, 90, 80}},
      // ...and a different one again: refused.
      {5, RESULT_FAILED, {80, 30, 60, 90, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wrong);
    wrong_.wrong_answers = c.wrong;
    mouse_.ClearLog();
    auto out = std::make_unique<ProfileData>();
    std::memset(out.get(), 0xEE, sizeof *out);
    EXPECT_EQ(Read_profile_data(1, out.get()), c.result);
    EXPECT_EQ(sleeps(), c.sleeps);
    // Refused: the record is untouched.
    EXPECT_EQ(out->profileId, c.result == RESULT_OK ? 1u : 0xEEEEEEEEu);
  }
}

// An answer that cannot be a profile image, read where the image was
// expected: another command's answer (the active profile, 1, or the
// profile count, 3, at byte 0 and zeros after it) is refused after the
// rereads and the second request, whatever number it carries. An image
// without its stages' constant bytes is read again too, but taken when the
// second request returns it once more: the constants are the device's, and
// a slot that lacks them stays readable. A real image with a stage count
// of 0, which a host may have written, is read at once, its count bounded
// to the record's as ever.
TEST_F(WrongImageTest, AnAnswerThatCannotBeAnImageIsRefused) {
  const Image real = mouse_.profiles().image(1);
  auto value_only = [](uint8_t value) {
    std::vector<uint8_t> bytes(protocol::kBlockSize, 0);
    bytes[0] = value;
    return bytes;
  };
  std::vector<uint8_t> no_marks(real.begin(), real.end());
  for (size_t record : kColourRecords) no_marks[record + 3] = 0;
  std::vector<uint8_t> count_zero(real.begin(), real.end());
  count_zero[31] = 0;
  struct Case {
    const char* what;
    std::vector<uint8_t> answer;
    uint32_t profile;
    uint8_t result;
    std::vector<uint32_t> pauses;
  };
  const std::vector<uint32_t> every_reread{80, 30, 60, 90, 80};
  const Case cases[] = {
      {"active-profile answer", value_only(1), 1, RESULT_FAILED, every_reread},
      {"profile-count answer", value_only(3), 3, RESULT_FAILED, every_reread},
      {"image without its constant bytes", no_marks, 1, RESULT_OK, every_reread},
      {"real image with stage count 0", count_zero, 1, RESULT_OK, {80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wrong_.foreign = c.answer;
    wrong_.foreign[0] = static_cast<uint8_t>(c.profile);
    // Every answer of the command is the foreign one: the first, the
    // three rereads and the second request.
    wrong_.wrong_answers = 5;
    mouse_.ClearLog();
    auto out = std::make_unique<ProfileData>();
    std::memset(out.get(), 0xEE, sizeof *out);
    EXPECT_EQ(Read_profile_data(c.profile, out.get()), c.result);
    EXPECT_EQ(sleeps(), c.pauses);
    if (c.result == RESULT_OK) {
      EXPECT_EQ(out->stages.stageCount, c.answer[31] == 0 ? 1 : real[31]);
      EXPECT_EQ(out->reportRate, real[5]);
    } else {
      EXPECT_EQ(out->profileId, 0xEEEEEEEEu);  // untouched
    }
  }
  // Once the foreign answers stop, the real image is read within the
  // command: a count answer at first, the slot's own image on the reread.
  wrong_.foreign = value_only(1);
  wrong_.wrong_answers = 1;
  mouse_.ClearLog();
  auto out = std::make_unique<ProfileData>();
  EXPECT_EQ(Read_profile_data(1, out.get()), RESULT_OK);
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{80, 30}));
  EXPECT_EQ(out->stages.stageCount, real[31]);
}

}  // namespace
}  // namespace orvin::test
