// SPDX-License-Identifier: MIT
// Shared pieces of the settings command tests: the expected request frame
// and the checks every command must pass on the simulated mouse (no
// traffic on a bad argument, 20 without a mouse, refused, busy and failed
// transfers).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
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

// A HID layer that leaves the last report it read in the buffer of a read
// that fails, as some stacks do: an earlier acknowledgement with status 1
// is then in the buffer of a failed read.
class StaleReadPlatform : public device::Platform {
 public:
  explicit StaleReadPlatform(device::Platform& inner) : inner_(inner) {}
  bool ListInterfaces(std::vector<device::HidInterfaceInfo>* out) override {
    return inner_.ListInterfaces(out);
  }
  std::unique_ptr<device::HidDevice> OpenExplained(const device::HidInterfaceInfo& info,
                                                   device::OpenMode mode,
                                                   device::OpenFailure* why) override {
    std::unique_ptr<device::HidDevice> device = inner_.OpenExplained(info, mode, why);
    if (!device) return nullptr;
    return std::make_unique<Device>(std::move(device), last_read_);
  }
  bool StartDeviceNotifications(device::DeviceChangeSink sink) override {
    return inner_.StartDeviceNotifications(std::move(sink));
  }
  void SleepMs(uint32_t ms) override { inner_.SleepMs(ms); }

 private:
  class Device : public device::HidDevice {
   public:
    Device(std::unique_ptr<device::HidDevice> inner, std::vector<uint8_t>& last_read)
        : inner_(std::move(inner)), last_read_(last_read) {}
    bool GetAttributes(uint16_t* vendor_id, uint16_t* product_id) override {
      return inner_->GetAttributes(vendor_id, product_id);
    }
    bool GetCaps(uint16_t* usage_page, uint16_t* usage) override {
      return inner_->GetCaps(usage_page, usage);
    }
    device::HidResult SetFeature(uint8_t* buf, size_t len) override {
      return inner_->SetFeature(buf, len);
    }
    device::HidResult GetFeature(uint8_t* buf, size_t len) override {
      const device::HidResult r = inner_->GetFeature(buf, len);
      if (r.ok) {
        last_read_.assign(buf, buf + len);
      } else if (last_read_.size() == len) {
        std::memcpy(buf, last_read_.data(), len);
      }
      return r;
    }
    int ReadInput(uint8_t* buf, size_t len, int timeout_ms) override {
      return inner_->ReadInput(buf, len, timeout_ms);
    }

   private:
    std::unique_ptr<device::HidDevice> inner_;
    std::vector<uint8_t>& last_read_;
  };

  device::Platform& inner_;
  std::vector<uint8_t> last_read_;
};

// One command with valid arguments, as a table row.
struct CommandCase {
  std::string name;
  std::function<uint8_t()> call;
  std::vector<uint8_t> request;              // bytes 1 to 7
  std::vector<uint32_t> pauses;              // the fixed pause(s) of a good exchange
  std::vector<uint32_t> failed_send_sleeps;  // every sleep when each send try fails
};

// failed_send_sleeps of a command with one pause per exchange: three send
// tries, each followed by its 50 ms pause.
inline const std::vector<uint32_t> kSendFailed{50, 50, 50};

class SettingsCommandTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    device::SetPlatform(&stale_reads_);
  }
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
      if (plugged)
        mouse().Plug();
      else
        mouse().Unplug();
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

    // The read fails right after a good exchange: the buffer still holds
    // that exchange's acknowledgement, which is no answer to this one.
    mouse().ClearLog();
    ASSERT_EQ(c.call(), RESULT_OK);
    mouse().ClearLog();
    mouse().FailNextGets(1, device::hid_error::kGenFailure);
    EXPECT_EQ(c.call(), RESULT_FAILED);
    EXPECT_EQ(sleeps(), c.pauses);
  }

 private:
  StaleReadPlatform stale_reads_{platform()};
};

}  // namespace orvin::test
