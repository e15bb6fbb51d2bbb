// SPDX-License-Identifier: MIT
// Set_performance_settings: report rate, button response time, lift-off
// distance and the six resolution stages of one profile in one data report
// (command 0x0D, sub 0x1F). Its payload has a layout of its own, unlike the
// profile image.
#include "core/command_frame.h"
#include "device/exchange.h"
#include "device/frames.h"
#include "device/protocol.h"
#include "orvin_dll.h"
#include "settings/simple_command.h"
#include "settings/stage_colour.h"
#include "settings/value_rules.h"

namespace {

using namespace orvin;

// The performance report's payload.
constexpr size_t kRateCode = 16;
constexpr size_t kResponseTime = 17;
constexpr size_t kLiftOffDistance = 19;  // byte 18 stays 0
constexpr size_t kStageCount = 20;
constexpr size_t kActiveStage = 21;
constexpr size_t kFirstDpi = 22;  // stage n: X at 22 + 4(n-1), Y at 24 + 4(n-1)
constexpr size_t kDpiStride = 4;
constexpr size_t kFirstColour = 50;  // stage n's colour record at 50 + 5(n-1); 46..49 stay 0

// The lift-off distance travels as one byte, sent as given.
constexpr uint32_t kMaxLiftOffDistance = 0xFF;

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
    settings::PutColourRecord(&r[kFirstColour + settings::kColourRecordSize * n], s, n + 1);
  }
  return r;
}

}  // namespace

// A response time or lift-off distance that would only fit its byte after
// being cut is refused, not cut. The answer is a data report.
ORVIN_API(uint8_t)
Set_performance_settings(uint32_t profile, int32_t reportRate, uint32_t buttonResponseTime,
                         uint32_t liftOffDistance, DpiStages stages) {
  return core::LockedCommand(
      [&] {
        return settings::IsProfile(profile) && settings::IsResponseTime(buttonResponseTime) &&
               liftOffDistance <= kMaxLiftOffDistance;
      },
      [&] {
        device::DataReport request = BuildPerformanceReport(
            {settings::LowByte(profile), settings::RateToCode(reportRate),
             settings::LowByte(buttonResponseTime), settings::LowByte(liftOffDistance), stages});
        return settings::ExchangeFrame<device::DataReport>(request,
                                                           device::command_steps::kPerformance);
      });
}
