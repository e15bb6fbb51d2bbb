// SPDX-License-Identifier: MIT
// Set_performance_settings: report rate, button response time, lift-off
// distance and the six resolution stages of one profile in one data report
// (command 0x0D, sub 0x1F). Its payload has a layout of its own, unlike the
// profile image.
#include "core/api_lock.h"
#include "device/exchange.h"
#include "device/frames.h"
#include "device/protocol.h"
#include "orvin_dll.h"
#include "settings/rate_code.h"
#include "settings/simple_command.h"

namespace {

using namespace orvin;

constexpr uint8_t kMaxResponseTime = 16;
constexpr uint32_t kPauseMs = 50;

// The performance report's payload.
constexpr size_t kRateCode = 16;
constexpr size_t kResponseTime = 17;
constexpr size_t kLiftOffDistance = 19;  // byte 18 stays 0
constexpr size_t kStageCount = 20;
constexpr size_t kActiveStage = 21;
constexpr size_t kFirstDpi = 22;  // stage n: X at 22 + 4(n-1), Y at 24 + 4(n-1)
constexpr size_t kDpiStride = 4;
constexpr size_t kFirstColour = 50;  // stage n: r, g, b, 1, n at 50 + 5(n-1); 46..49 stay 0
constexpr size_t kColourStride = 5;
constexpr uint8_t kColourRecordMark = 1;

struct PerformanceValues {
  uint8_t profile;
  uint8_t rate_code;
  uint8_t response_time;
  uint8_t lift_off_distance;
  const DpiStages& stages;
};

device::DataReport BuildPerformanceReport(const PerformanceValues& v) {
  device::DataReport r = device::MakeDataReport(protocol::cmd::kParameter);
  r[protocol::kSubOffset] = protocol::sub::kPerformance;
  r[protocol::kProfileOffset] = v.profile;
  r[kRateCode] = v.rate_code;
  r[kResponseTime] = v.response_time;
  r[kLiftOffDistance] = v.lift_off_distance;
  r[kStageCount] = v.stages.stageCount;
  r[kActiveStage] = v.stages.activeStage;
  for (size_t n = 0; n < 6; ++n) {
    const DpiStage& s = v.stages.stage[n];
    device::PutLe16(&r[kFirstDpi + kDpiStride * n], s.dpiX);
    device::PutLe16(&r[kFirstDpi + kDpiStride * n + 2], s.dpiY);
    uint8_t* colour = &r[kFirstColour + kColourStride * n];
    colour[0] = s.red;
    colour[1] = s.green;
    colour[2] = s.blue;
    colour[3] = kColourRecordMark;
    colour[4] = static_cast<uint8_t>(n + 1);
  }
  return r;
}

}  // namespace

// Only the low byte of the response time counts, for the check as for the
// report; the lift-off distance's low byte goes out unchecked. The device
// status check opens the link when needed.
ORVIN_API(uint8_t)
Set_performance_settings(uint32_t profile, int32_t reportRate, uint32_t buttonResponseTime,
                         uint32_t liftOffDistance, DpiStages stages) {
  try {
    CCriticalSectionAutoLock guard(&core::ApiLock());
    const uint8_t response_time = settings::LowByte(buttonResponseTime);
    if (!settings::IsProfile(profile) || response_time > kMaxResponseTime ||
        response_time % 2 != 0) {
      return RESULT_INVALID_ARGUMENT;
    }
    uint16_t status = 0;
    Get_device_status(&status);
    const uint8_t rate_code = settings::RateToCode(reportRate);
    if (status != RESULT_OK) return RESULT_FAILED;

    device::DataReport request =
        BuildPerformanceReport({settings::LowByte(profile), rate_code, response_time,
                                settings::LowByte(liftOffDistance), stages});
    device::DataReport ack{};
    const device::ExchangeSteps steps = settings::PauseAfterSend(kPauseMs);
    return settings::Result(
        device::Exchange(request.data(), request.size(), steps, ack.data(), ack.size()).accepted);
  } catch (...) {
    return RESULT_FAILED;
  }
}
