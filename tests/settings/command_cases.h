// Shared pieces of the settings command tests: the expected request frame
// and the checks every single-report command must pass on the simulated
// mouse (no traffic on a bad argument, 20 without a mouse, refused, busy
// and failed transfers).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/platform.h"
#include "sim/settings_model.h"
#include "support/sim_fixture.h"

namespace orvin::test {

// A 64-byte command report: 0xA1, then bytes 1 to 7 as given, the rest 0.
inline std::vector<uint8_t> CommandFrame(std::vector<uint8_t> bytes1to7) {
  std::vector<uint8_t> f(64, 0);
  f[0] = 0xA1;
  for (size_t i = 0; i < bytes1to7.size(); ++i) f[1 + i] = bytes1to7[i];
  return f;
}

// One command with valid arguments, as a table row.
struct CommandCase {
  std::string name;
  std::function<uint8_t()> call;
  std::vector<uint8_t> request;             // bytes 1 to 7
  std::vector<uint32_t> pauses;             // the fixed pause(s) of a good exchange
  std::vector<uint32_t> failed_send_sleeps;  // every sleep when each send try fails
};

class SettingsCommandTest : public SimTest {
 protected:
  sim::SettingsModel& model() { return mouse().settings(); }

  // The call sends exactly one request with these bytes, pauses exactly
  // so, and succeeds.
  void ExpectGoodExchange(const CommandCase& c) {
    SCOPED_TRACE(c.name);
    mouse().ClearLog();
    EXPECT_EQ(c.call(), RESULT_OK);
    const auto sent = sets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], CommandFrame(c.request));
    EXPECT_EQ(sleeps(), c.pauses);
  }

  // The call returns 2 with no transfer and no search, plugged or not.
  void ExpectRejectedWithoutTraffic(const std::string& name, const std::function<uint8_t()>& call) {
    SCOPED_TRACE(name);
    for (bool plugged : {true, false}) {
      if (plugged) mouse().Plug(); else mouse().Unplug();
      mouse().ClearLog();
      EXPECT_EQ(call(), RESULT_INVALID_ARGUMENT);
      EXPECT_TRUE(mouse().Transfers().empty());
      EXPECT_EQ(mouse().ListCount(), 0);
      EXPECT_TRUE(sleeps().empty());
    }
    mouse().Plug();
  }

  // No mouse, a refusal, a mouse that stays busy, a send that keeps
  // failing, an acknowledgement that cannot be read: 20 every time.
  void ExpectFailures(const CommandCase& c) {
    SCOPED_TRACE(c.name);
    Close_device();
    mouse().Unplug();
    mouse().ClearLog();
    EXPECT_EQ(c.call(), RESULT_FAILED);
    EXPECT_TRUE(mouse().Transfers().empty());
    mouse().Plug();

    mouse().ClearLog();
    mouse().ScriptStatuses({2});
    EXPECT_EQ(c.call(), RESULT_FAILED);
    EXPECT_EQ(sleeps(), c.pauses);  // a refusal is not read again

    mouse().ClearLog();
    mouse().ScriptStatuses({4, 3, 4, 3});
    EXPECT_EQ(c.call(), RESULT_FAILED);
    std::vector<uint32_t> busy = c.pauses;
    busy.insert(busy.end(), {0, 30, 60});
    EXPECT_EQ(sleeps(), busy);

    mouse().ClearLog();
    mouse().ScriptStatuses({3, 1});
    EXPECT_EQ(c.call(), RESULT_OK);  // busy once, then accepted

    mouse().ClearLog();
    mouse().FailNextSets(9, device::hid_error::kWriteFault);
    EXPECT_EQ(c.call(), RESULT_FAILED);
    EXPECT_EQ(sleeps(), c.failed_send_sleeps);
    for (const auto& t : mouse().Transfers()) EXPECT_EQ(t.kind, sim::Transfer::Kind::kSet);
    mouse().FailNextSets(0, 0);

    mouse().ClearLog();
    mouse().FailNextGets(1, device::hid_error::kGenFailure);
    EXPECT_EQ(c.call(), RESULT_FAILED);
    EXPECT_EQ(sleeps(), c.pauses);
  }
};

}  // namespace orvin::test
