// Placeholder production backend: lists nothing until the hidapi backend lands.
#include "device/platform.h"

namespace orvin::device {
namespace {
class NullPlatform : public Platform {
 public:
  bool ListInterfaces(std::vector<HidInterfaceInfo>* out) override {
    out->clear();
    return true;
  }
  std::unique_ptr<HidDevice> Open(const HidInterfaceInfo&, OpenMode) override { return nullptr; }
  bool StartDeviceNotifications(DeviceChangeSink) override { return false; }
  void SleepMs(uint32_t) override {}
};
}  // namespace

Platform& ProductionPlatform() {
  static NullPlatform platform;
  return platform;
}
}  // namespace orvin::device
