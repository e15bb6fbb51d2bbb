// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "buttons/button_commands.h"
#include "buttons/macro_data.h"
#include "profile/profile_image.h"
#include "profile/profile_record.h"
#include "sim/profile_store.h"
#include "support/records.h"
#include "support/sim_fixture.h"

namespace orvin::test {
namespace {

using Image = sim::ProfileStore::Image;
using Bytes = std::vector<uint8_t>;

// Key 0x41 built this way encodes to 02 02 04 00 00 00 0F, the seven bytes that several tests
// below expect.
ButtonSetting Key(uint32_t number, uint16_t vk) {
  ButtonSetting b{};
  b.buttonNumber = number;
  b.actionType = 16;
  b.actionByte = 2;
  b.actionValue = vk;
  return b;
}

// Builds events that all differ, so a swapped or dropped one shows in the block: kinds alternate
// 0x12, 0x11, keys count up from 0x41 and values go 10, 20, 30. Filling stops at the 72 entries
// used here, while eventCount keeps the number asked for.
ButtonSetting Macro(uint32_t number, uint16_t events) {
  ButtonSetting b{};
  b.buttonNumber = number;
  b.actionType = 17;
  b.eventCount = events;
  for (uint16_t i = 0; i < events && i < 72; ++i) {
    b.events[i].eventKind = static_cast<uint8_t>(i % 2 ? 0x11 : 0x12);
    b.events[i].keyCode = static_cast<uint16_t>(0x41 + i);
    b.events[i].eventValue = 10u * (i + 1);
  }
  return b;
}

// Entry k - 1 holds button k. None of these buttons needs a macro block, so each block seen in a
// test comes from an entry the test replaced.
std::array<ButtonSetting, 18> PlainButtons() {
  std::array<ButtonSetting, 18> all{};
  for (uint32_t k = 1; k <= 18; ++k) {
    all[k - 1].buttonNumber = k;
    all[k - 1].actionType = 19;
    all[k - 1].actionByte = 2;
  }
  return all;
}

// The range from to from + n must lie inside v; nothing here checks it.
Bytes Slice(const Bytes& v, size_t from, size_t n) {
  return Bytes(v.begin() + from, v.begin() + from + n);
}

class ButtonCommandsTest : public SimTest {
 protected:
  // Byte 1 of a frame tells its kind: 0x0A carries a profile image or a single button, 0x21 a
  // block. Frames keep the order of sets(), so retries appear as repeated entries.
  std::vector<Bytes> SetsWithCode(uint8_t code) const {
    std::vector<Bytes> out;
    for (auto& f : sets()) {
      if (f[1] == code) out.push_back(f);
    }
    return out;
  }
};

// Every call must be turned down before the library even lists devices, which is why both the
// transfer log and the list count are checked after all of them have run.
TEST_F(ButtonCommandsTest, BadArgumentsTouchNothing) {
  const auto all = PlainButtons();
  const Bytes target(2000, 'x');
  LaunchSetting launch{};
  launch.profileNumber = 1;
  launch.buttonNumber = 1;
  auto with = [&](uint32_t profile, int32_t button, const uint8_t* t, uint16_t len) {
    LaunchSetting l = launch;
    l.profileNumber = profile;
    l.buttonNumber = button;
    l.target = t;
    l.targetLength = len;
    return l;
  };
  const LaunchSetting p4b9 = with(4, 9, target.data(), 4);
  // One byte over the limit of 1024. The buffer really holds 2000 bytes, so the length alone is
  // what gets refused.
  const LaunchSetting tooLong = with(1, 1, target.data(), 1025);
  // A null target is refused only because the length is not zero; the last launch test passes null
  // with length 0 and reaches the mouse.
  const LaunchSetting nullTarget = with(1, 1, nullptr, 5);
  // Records whose values a button code cannot carry as they are.
  const ButtonSetting wideNumber = Key(0x103, 0x41);
  // Starts with a full list of 72 events so that only the count, raised next, is out of range. The
  // number 0x103 above is a similar trap: cut to one byte it would read as 3, an ordinary button.
  ButtonSetting longMacro = Macro(2, 72);
  longMacro.eventCount = 100;  // more than the record's event list
  auto allWith = [&](size_t k, const ButtonSetting& b) {
    auto a = all;
    a[k] = b;
    return a;
  };
  // The bad record sits in the last entry, so a check that stops early would miss it.
  const auto allWideNumber = allWith(17, wideNumber);
  const auto allLongMacro = allWith(3, longMacro);
  const struct {
    const char* name;
    uint8_t result;
  } cases[] = {
      {"all, profile 0", Set_all_button_settings(0, all.data())},
      {"all, profile 4", Set_all_button_settings(4, all.data())},
      {"all, null", Set_all_button_settings(1, nullptr)},
      {"one, profile 4", Set_button_settings(4, &all[0])},
      {"one, null", Set_button_settings(1, nullptr)},
      {"program, profile 4 button 9", Set_button_run_program(&p4b9)},
      {"browser, profile 0", Set_button_run_browser(&p4b9)},
      {"program, null", Set_button_run_program(nullptr)},
      {"browser, null", Set_button_run_browser(nullptr)},
      {"program, target over 1024 bytes", Set_button_run_program(&tooLong)},
      {"browser, null target with a length", Set_button_run_browser(&nullTarget)},
      {"one, button number 0x103", Set_button_settings(1, &wideNumber)},
      {"one, macro of 100 events", Set_button_settings(1, &longMacro)},
      {"all, button number 0x103 at position 18", Set_all_button_settings(1, allWideNumber.data())},
      {"all, macro of 100 events", Set_all_button_settings(1, allLongMacro.data())},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, RESULT_INVALID_ARGUMENT) << c.name;
  EXPECT_TRUE(mouse().Transfers().empty());
  EXPECT_EQ(mouse().ListCount(), 0);
}

// The order of checks decides the result. With a mouse present, button 7 gives an invalid argument
// after the device has been listed but before anything is sent; with none, the same record gives a
// plain failure because opening comes first.
TEST_F(ButtonCommandsTest, LaunchButtonNumberIsCheckedAfterTheDeviceIsOpened) {
  LaunchSetting l{};
  l.profileNumber = 1;
  l.buttonNumber = 7;
  EXPECT_EQ(Set_button_run_browser(&l), RESULT_INVALID_ARGUMENT);
  EXPECT_TRUE(mouse().Transfers().empty());
  EXPECT_GT(mouse().ListCount(), 0);
  // Closing as well as unplugging makes the next call look for the mouse again instead of relying
  // on the device opened above.
  Close_device();
  mouse().Unplug();
  EXPECT_EQ(Set_button_run_browser(&l), RESULT_FAILED);
  l.buttonNumber = 0;
  EXPECT_EQ(Set_button_run_program(&l), RESULT_FAILED);
}

// Follows one whole call: a single image frame, then one block for each macro in array order.
// Position and button number are kept apart on purpose by placing button 9 in entry 4.
TEST_F(ButtonCommandsTest, AllButtonsSendsADefaultImageWithTheButtonsThenTheirBlocks) {
  auto all = PlainButtons();
  all[1] = Macro(2, 2);
  all[4] = Macro(9, 1);  // position 5 carries button 9
  all[6] = Macro(7, 3);
  all[10] = Key(11, 0x41);
  // Four refusals use up all the attempts for a block, so the call fails although the image and
  // two blocks arrived.
  mouse().profiles().RefuseBlockWrites(7, 4);  // the last block never goes through
  ASSERT_EQ(Set_all_button_settings(2, all.data()), RESULT_FAILED);

  const auto images = SetsWithCode(0x0A);
  ASSERT_EQ(images.size(), 1u);
  const Bytes& f = images[0];
  ASSERT_EQ(f.size(), 1041u);
  // Byte 5 is the profile. Bytes 7 and 8 stay zero here, whereas a macro block frame carries its
  // sum there.
  EXPECT_EQ(Slice(f, 0, 16), (Bytes{0xA0, 0x0A, 0x1F, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The defaults around the buttons, whatever the slot held before.
  profile::DeviceProfile expected;
  profile::FillDefaultProfile(expected);
  std::array<uint8_t, 512> scratch{};
  // Encodes by array index, as the command must: entry 4 fills the fifth code even though its
  // record says button 9. The scratch buffer only receives output and is not compared.
  for (size_t k = 0; k < 18; ++k)
    buttons::EncodeButton(all[k], expected.buttons[k], scratch.data());
  Image image{};
  profile::EncodeProfileImage(expected, image);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), f.begin() + 16));
  EXPECT_EQ(f[16 + 5], 1);     // default rate code
  EXPECT_EQ(f[16 + 131], 16);  // default effect
  // The code sits at position 5, while the block that belongs to it is sent and stored under
  // number 9.
  EXPECT_EQ(Slice(f, 16 + ButtonPosition(5), 7), (Bytes{0x03, 0x01, 0, 0, 1, 0, 0x0F}));
  EXPECT_EQ(Slice(f, 16 + ButtonPosition(11), 7), (Bytes{0x02, 0x02, 0x04, 0, 0, 0, 0x0F}));

  std::vector<int> order;
  for (auto& b : SetsWithCode(0x21)) {
    // Repeats of the same number are folded, since block 7 is sent four times: 2, 9, 7, 7, 7, 7
    // becomes 2, 9, 7.
    if (order.empty() || order.back() != b[2]) order.push_back(b[2]);
  }
  EXPECT_EQ(order, (std::vector<int>{2, 9, 7}));
  EXPECT_TRUE(mouse().profiles().HasBlock(2, 2));
  EXPECT_TRUE(mouse().profiles().HasBlock(2, 9));
  EXPECT_FALSE(mouse().profiles().HasBlock(2, 7));
  const auto block9 = mouse().profiles().block(2, 9);
  EXPECT_EQ(Slice(Bytes(block9.begin(), block9.end()), 0, 14),
            (Bytes{0x01, 0x04, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Read as 50 after the image, 100 after block 2, 100 after block 9, then four sends of block 7
  // with 100 after each and waits of 0, 50 and 100 between them.
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{50, 100, 100, 100, 0, 100, 50, 100, 100, 100}));
}

// Covers the two ways the image can fail: it is never sent, or it is sent and the mouse does not
// accept it in time.
TEST_F(ButtonCommandsTest, AllButtonsPacedScheduleAndFailures) {
  const auto all = PlainButtons();
  mouse().FailNextSets(5, device::hid_error::kCrc);  // the first attempt and four more
  EXPECT_EQ(Set_all_button_settings(1, all.data()), RESULT_FAILED);
  // Five failed sends have four gaps of 10 ms between them.
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{10, 10, 10, 10, 50}));  // 50 ms even after failing

  mouse().ClearLog();
  mouse().ScriptStatuses({3, 3, 3, 3});
  EXPECT_EQ(Set_all_button_settings(1, all.data()), RESULT_FAILED);
  // The 50 ms follows the successful send. The four status reads then have three gaps of 0, 10 and
  // 20 ms, and the fourth status 3 ends the wait.
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{50, 0, 10, 20}));
}

// One lost block must fail the whole call without stopping the loop, so the blocks after it are
// still expected in the store.
TEST_F(ButtonCommandsTest, AnyFailedBlockFailsAllButtonsAndTheLaterBlocksStillGo) {
  struct Case {
    const char* name;
    int refused_button;  // its block is refused four times; 0: none
    uint8_t result;
  };
  const Case cases[] = {
      {"all blocks through", 0, RESULT_OK},
      {"first block fails", 2, RESULT_FAILED},
      {"middle block fails", 9, RESULT_FAILED},
      {"last block fails", 7, RESULT_FAILED},
  };
  auto all = PlainButtons();
  all[1] = Macro(2, 2);
  all[4] = Macro(9, 1);
  all[6] = Macro(7, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Blocks left by the previous case would otherwise make the refused one look stored.
    mouse().profiles().Reset();
    if (c.refused_button != 0) {
      mouse().profiles().RefuseBlockWrites(static_cast<uint8_t>(c.refused_button), 4);
    }
    EXPECT_EQ(Set_all_button_settings(1, all.data()), c.result);
    for (int button : {2, 9, 7}) {
      // With refused_button 0 this is true for all three buttons, so the same line serves the case
      // without a failure.
      EXPECT_EQ(mouse().profiles().HasBlock(1, static_cast<uint8_t>(button)),
                button != c.refused_button)
          << button;
    }
  }
}

// A single button travels in a short 64-byte frame that starts with 0xA1, with the profile in byte
// 5, the button in byte 6 and its code from byte 16. The stored image is read back to show that
// the code lands at that button's position.
TEST_F(ButtonCommandsTest, OneButtonFrameInWireOrderAndTheStoredCode) {
  const ButtonSetting key = Key(5, 0x41);
  ASSERT_EQ(Set_button_settings(3, &key), RESULT_OK);
  const auto frames = sets();
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_EQ(frames[0].size(), 64u);
  Bytes expected(64, 0);
  expected[0] = 0xA1;
  expected[1] = 0x0A;
  expected[5] = 3;
  expected[6] = 5;
  const Bytes code = {0x02, 0x02, 0x04, 0x00, 0x00, 0x00, 0x0F};
  std::copy(code.begin(), code.end(), expected.begin() + 16);
  EXPECT_EQ(frames[0], expected);
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{50}));
  const Image stored = mouse().profiles().image(3);
  EXPECT_EQ(Bytes(stored.begin() + ButtonPosition(5), stored.begin() + ButtonPosition(5) + 7),
            code);

  mouse().ClearLog();
  // A status of 0 is a refusal and fails the command at once.
  mouse().ScriptStatuses({0});
  EXPECT_EQ(Set_button_settings(3, &key), RESULT_FAILED);
  mouse().ClearLog();
  mouse().FailNextSets(1, device::hid_error::kGenFailure);
  EXPECT_EQ(Set_button_settings(3, &key), RESULT_FAILED);
  // One failed send is enough to fail this command, and unlike the image command it skips the 50
  // ms pause.
  EXPECT_TRUE(sleeps().empty());  // no pause after a failed send
}

TEST_F(ButtonCommandsTest, OneMacroButtonWritesItsBlockAndFailsAfterFourAttempts) {
  const ButtonSetting macro = Macro(4, 2);
  ASSERT_EQ(Set_button_settings(1, &macro), RESULT_OK);
  const auto blocks = SetsWithCode(0x21);
  ASSERT_EQ(blocks.size(), 1u);
  const Bytes block = Slice(blocks[0], 16, 1024);
  // Each event takes seven bytes. The second one, kind 0x11 with key 0x42 and value 20, becomes 11
  // 05 00 00 14 00 00, and the rest of the block must be zero.
  EXPECT_EQ(Slice(block, 0, 14), (Bytes{0x01, 0x04, 0, 0, 10, 0, 0, 0x11, 0x05, 0, 0, 20, 0, 0}));
  EXPECT_TRUE(std::all_of(block.begin() + 14, block.end(), [](uint8_t b) { return b == 0; }));

  mouse().ClearLog();
  mouse().profiles().RefuseBlockWrites(4, 4);
  EXPECT_EQ(Set_button_settings(1, &macro), RESULT_FAILED);
  // The button frame goes first and takes its 50 ms; the other seven values belong to the four
  // block attempts.
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{50, 100, 0, 100, 50, 100, 100, 100}));
}

// A launch sends two frames: the button code with the target's length, then a block with the
// target itself, padded with zeros. Program and browser differ in the code and in the pause after
// the first frame.
TEST_F(ButtonCommandsTest, LaunchFramesBlocksAndPauses) {
  struct Case {
    const char* name;
    bool browser;
    uint16_t length;
    uint8_t code;
    uint32_t pause;
  };
  const Case cases[] = {
      {"program, empty target", false, 0, 0x23, 50},
      {"program, 300 bytes", false, 300, 0x23, 50},
      {"browser, 1024 bytes", true, 1024, 0x24, 80},
  };
  Bytes target(1024);
  // Neighbouring bytes differ, so a shifted copy would not match. The first byte is 1, which lets
  // the empty case show that nothing was copied.
  for (size_t i = 0; i < target.size(); ++i) target[i] = static_cast<uint8_t>(i * 7 + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mouse().ClearLog();
    LaunchSetting l{};
    l.profileNumber = 2;
    l.buttonNumber = 6;
    l.target = target.data();
    l.targetLength = c.length;
    ASSERT_EQ(c.browser ? Set_button_run_browser(&l) : Set_button_run_program(&l), RESULT_OK);
    const auto frames = sets();
    ASSERT_EQ(frames.size(), 2u);
    Bytes expected(64, 0);
    expected[0] = 0xA1;
    expected[1] = 0x0A;
    expected[5] = 2;
    expected[6] = 6;
    expected[16] = c.code;
    // The length goes low byte first: 300 is 0x012C and is sent as 2C 01, while 1024 is sent as 00
    // 04. At 1024 the target fills the block and leaves no padding to mark its end.
    expected[18] = static_cast<uint8_t>(c.length & 0xFF);
    expected[19] = static_cast<uint8_t>(c.length >> 8);
    EXPECT_EQ(frames[0], expected);
    const Bytes block = Slice(frames[1], 16, 1024);
    EXPECT_TRUE(std::equal(target.begin(), target.begin() + c.length, block.begin()));
    EXPECT_TRUE(
        std::all_of(block.begin() + c.length, block.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(frames[1][2], 6);
    EXPECT_EQ(sleeps(), (std::vector<uint32_t>{c.pause, 100}));
  }
  // One block attempt only.
  mouse().ClearLog();
  // A single refusal fails a launch, where a macro button would try its block up to four times.
  // The pauses confirm it: one for the button frame and one for the block.
  mouse().profiles().RefuseBlockWrites(6, 1);
  LaunchSetting l{};
  l.profileNumber = 2;
  l.buttonNumber = 6;
  EXPECT_EQ(Set_button_run_program(&l), RESULT_FAILED);
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{50, 100}));
}

}  // namespace
}  // namespace orvin::test
