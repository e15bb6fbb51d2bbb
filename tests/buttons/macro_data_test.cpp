// SPDX-License-Identifier: MIT
#include "buttons/macro_data.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "buttons/button_codes.h"

namespace orvin::buttons {
namespace {

using Record = std::array<uint8_t, kMacroRecordSize>;
using MacroData = std::array<uint8_t, kMacroDataSize>;

// Checks the conversion between macro events and 7-byte device records, in both directions,
// against literal bytes. Event and MacroButton build the input, which goes through
// ToDeviceMacroEvent, EncodeMacroData or EncodeButton to raw bytes; the decoding tests pass a
// block through DecodeMacroEvents into a ButtonSetting. Fills of 0xAA and 0xEE tell written bytes
// from untouched ones. The tests share no state, so their order does not matter.
MacroEvent Event(uint8_t kind, uint16_t key, uint8_t attribute, uint32_t value) {
  MacroEvent e;
  std::memset(&e, 0xEE, sizeof e);  // reserved bytes are not read
  e.eventKind = kind;
  e.keyCode = key;
  e.attribute = attribute;
  e.eventValue = value;
  return e;
}

// The count is stored unchecked and apart from the event list, so a test can claim 73 or 0xFFFF
// events.
ButtonSetting MacroButton(uint16_t count) {
  ButtonSetting s;
  std::memset(&s, 0, sizeof s);
  s.buttonNumber = 1;
  s.actionType = 17;
  s.eventCount = count;
  return s;
}

// Compares the struct's raw bytes, so field order and padding count too. DeviceMacroEvent must be
// exactly kMacroRecordSize bytes: a larger one would overrun r, a smaller one would leave its tail
// unset.
Record RecordOf(const MacroEvent& e) {
  const DeviceMacroEvent d = ToDeviceMacroEvent(e);
  Record r;
  std::memcpy(r.data(), &d, sizeof d);
  return r;
}

TEST(MacroEvent, RecordsFromEventKindsKeysAndValues) {
  struct Case {
    MacroEvent event;
    Record record;
  };
  // Byte 0 is the kind, bytes 1-2 the key, byte 3 the attribute and bytes 4-6 the low 24 bits of
  // the value, low byte first: 0x01020304 becomes 04 03 02. Kinds 0x12 and 0x13 turn into 1 and 0.
  // Key 0x08 depends on the kind: it stays 0x08 under 0x10 but becomes 0x2A under 0x11, 0x12 and
  // 0x13.
  const Case cases[] = {
      {Event(0x12, 0x41, 1, 100), {0x01, 0x04, 0x00, 0x01, 0x64, 0x00, 0x00}},
      {Event(0x10, 0x08, 0, 0), {0x10, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {Event(0x10, 0x09, 0, 0), {0x10, 0x2B, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {Event(0x11, 0x08, 0, 0), {0x11, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {Event(0x12, 0x08, 0, 0), {0x01, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {Event(0x13, 0x08, 0, 0), {0x00, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {Event(0x00, 0x41, 0, 0), {0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {Event(0x11, 0x0141, 0xA5, 0x01020304), {0x11, 0x41, 0x01, 0xA5, 0x04, 0x03, 0x02}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecordOf(c.event), c.record) << "kind " << int(c.event.eventKind);
  }
}

TEST(MacroData, OneEventThenTerminatorAndItsBlockSum) {
  ButtonSetting s = MacroButton(1);
  s.events[0] = Event(0x12, 0x41, 1, 100);
  s.events[1] = Event(0x11, 0x42, 9, 9);  // beyond the count: not written
  MacroBlock block{};
  EncodeMacroData(s, block.data());
  const std::vector<uint8_t> head(block.begin(), block.begin() + 14);
  EXPECT_EQ(head, (std::vector<uint8_t>{0x01, 0x04, 0x00, 0x01, 0x64, 0x00, 0x00,  // record
                                        0, 0, 0, 0, 0, 0, 0}));                    // terminator
  EXPECT_TRUE(std::all_of(block.begin() + 14, block.end(), [](uint8_t b) { return b == 0; }));
  // 0x01 + 0x04 + 0x01 + 0x64 = 0x6A; the zero bytes add nothing.
  EXPECT_EQ(MacroBlockSum(block), 0x6A);
}

TEST(MacroData, LargestMacroFillsBytes0To503AndTheTerminatorEndsAt510) {
  ButtonSetting s = MacroButton(72);
  for (uint8_t i = 0; i < 72; ++i) {
    // The product puts i into each of the three low bytes, so a misplaced record shows up. For i =
    // 27 the key is 0x42, its usage 0x05 and the value 0xAB1B1B1B, whose top byte must not reach
    // the record.
    s.events[i] = Event(0x11, static_cast<uint16_t>(0x41 + i % 26), i, 0xAB000000u + i * 0x010101u);
  }
  MacroData data;
  data.fill(0xAA);  // shows every byte the encoder writes
  EncodeMacroData(s, data.data());
  for (uint8_t i = 0; i < 72; ++i) {
    const uint8_t* r = data.data() + 7 * i;
    EXPECT_EQ((Record{r[0], r[1], r[2], r[3], r[4], r[5], r[6]}),
              (Record{0x11, static_cast<uint8_t>(0x04 + i % 26), 0x00, i, i, i, i}))
        << "record " << int(i);
  }
  for (size_t i = 504; i <= 510; ++i) EXPECT_EQ(data[i], 0) << i;
  EXPECT_EQ(data[511], 0xAA);  // left as the caller cleared it
}

// An oversized count is not cut down to 72 but treated like an empty macro, whereas
// DecodeMacroEvents caps it. The events filled in below would show in the output if they were
// encoded.
TEST(MacroData, CountZeroOrAbove72GivesOnlyTheTerminator) {
  for (uint16_t count : {0, 73, 0xFFFF}) {
    ButtonSetting s = MacroButton(count);
    for (size_t i = 0; i < 72; ++i) s.events[i] = Event(0x10, 0x41, 1, 1);
    MacroData data;
    data.fill(0xAA);
    EncodeMacroData(s, data.data());
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(data[i], 0) << count;
    EXPECT_TRUE(std::all_of(data.begin() + 7, data.end(), [](uint8_t b) { return b == 0xAA; }))
        << count;
  }
}

TEST(MacroBlockSum, KeepsSixteenBits) {
  MacroBlock block{};
  EXPECT_EQ(MacroBlockSum(block), 0);
  block.fill(0xFF);
  EXPECT_EQ(MacroBlockSum(block), 0xFC00);  // low 16 bits of 1024 * 255
  block.fill(0);
  // 0x80 + 0x81 = 0x101 needs the carry into the high byte, and their places show that the first
  // and last bytes are both summed.
  block[0] = 0x80;
  block[1023] = 0x81;
  EXPECT_EQ(MacroBlockSum(block), 0x0101);
}

TEST(DecodeMacroEvents, ReadsKindsKeysAndValuesBack) {
  MacroBlock block{};
  const uint8_t records[] = {
      0x01, 0x04, 0x00, 0x01, 0x64, 0x00, 0x00,  // kind 1 -> 0x12
      0x10, 0x08, 0x00, 0x02, 0x04, 0x03, 0x02,  // usage 8 reads back as 'E'
      0x11, 0x2A, 0x00, 0x03, 0xFF, 0xFF, 0xFF,  // 24-bit value
      0x05, 0x41, 0x01, 0x04, 0x00, 0x00, 0x00,  // unknown kind -> 0, usage >= 0x100 kept
      0x00, 0x58, 0x00, 0x05, 0x00, 0x00, 0x00,  // usage without a row kept
  };
  std::memcpy(block.data(), records, sizeof records);
  ButtonSetting s = MacroButton(5);
  // Must follow MacroButton, which zeroes the struct; fields and events the decoder leaves alone
  // then still hold 0xEE.
  std::memset(s.events, 0xEE, sizeof s.events);
  EXPECT_EQ(DecodeMacroEvents(block, s), 5u);
  struct Expected {
    uint8_t kind;
    uint16_t key;
    uint8_t attribute;
    uint32_t value;
  };
  const Expected expected[] = {
      {0x12, 0x41, 1, 100}, {0x10, 0x45, 2, 0x00020304}, {0x11, 0x08, 3, 0x00FFFFFF},
      {0x00, 0x0141, 4, 0}, {0x00, 0x58, 5, 0},
  };
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(s.events[i].eventKind, expected[i].kind) << i;
    EXPECT_EQ(s.events[i].keyCode, expected[i].key) << i;
    EXPECT_EQ(s.events[i].attribute, expected[i].attribute) << i;
    EXPECT_EQ(s.events[i].eventValue, expected[i].value) << i;
    EXPECT_EQ(s.events[i].reserved1, 0xEE) << i;
    EXPECT_EQ(s.events[i].reserved2[0], 0xEE) << i;
  }
  EXPECT_EQ(s.events[5].eventKind, 0xEE);  // beyond the count
}

// The return value, not eventCount, tells a caller how many events were filled in: a count of 73
// yields 72 and stays 73.
TEST(DecodeMacroEvents, NeverDecodesMoreThanTheRecordHolds) {
  MacroBlock block;
  block.fill(0x11);
  for (uint16_t count : {73, 146, 0xFFFF}) {
    ButtonSetting s = MacroButton(count);
    EXPECT_EQ(DecodeMacroEvents(block, s), 72u) << count;
    EXPECT_EQ(s.events[71].eventKind, 0x11);
    EXPECT_EQ(s.eventCount, count);  // the count itself is the caller's
  }
  ButtonSetting none = MacroButton(0);
  none.events[0].eventKind = 0xEE;
  EXPECT_EQ(DecodeMacroEvents(block, none), 0u);
  EXPECT_EQ(none.events[0].eventKind, 0xEE);
}

TEST(MacroData, EncodeThenDecodeGivesBackTheEvents) {
  ButtonSetting s = MacroButton(4);
  s.events[0] = Event(0x10, 0x41, 1, 0x00123456);
  s.events[1] = Event(0x11, 0xA0, 2, 0xFF000001);  // top byte dropped
  s.events[2] = Event(0x12, 0x7B, 3, 0);
  s.events[3] = Event(0x10, 0x03, 4, 5);  // VK_CANCEL comes back as VK_PAUSE
  MacroBlock block{};
  EncodeMacroData(s, block.data());
  // DecodeMacroEvents takes the count from the setting it fills, so it has to be set before the
  // call.
  ButtonSetting back = MacroButton(4);
  ASSERT_EQ(DecodeMacroEvents(block, back), 4u);
  const uint16_t keys[] = {0x41, 0xA0, 0x7B, 0x13};
  const uint32_t values[] = {0x00123456, 0x00000001, 0, 5};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(back.events[i].eventKind, s.events[i].eventKind) << i;
    EXPECT_EQ(back.events[i].keyCode, keys[i]) << i;
    EXPECT_EQ(back.events[i].attribute, s.events[i].attribute) << i;
    EXPECT_EQ(back.events[i].eventValue, values[i]) << i;
  }
}

TEST(MacroData, MacroButtonThroughEncodeButton) {
  ButtonSetting s = MacroButton(2);
  s.actionByte = 0;
  s.events[0] = Event(0x10, 0x41, 0, 10);
  s.events[1] = Event(0x11, 0x41, 0, 20);
  DeviceButton entry{};
  MacroData data{};
  EncodeButton(s, entry, data.data());
  EXPECT_EQ(entry.code.c1, action::kMacro);
  // Two records and the terminator: 2 * 7 + 7 = 21 bytes.
  const std::vector<uint8_t> head(data.begin(), data.begin() + 21);
  EXPECT_EQ(head, (std::vector<uint8_t>{0x10, 0x04, 0, 0, 10, 0, 0, 0x11, 0x04, 0, 0,
                                        20,   0,    0, 0, 0,  0, 0, 0,    0,    0}));
}

}  // namespace
}  // namespace orvin::buttons
