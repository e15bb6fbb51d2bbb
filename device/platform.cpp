#include "device/platform.h"

#include <atomic>

namespace orvin::device {
namespace {
std::atomic<Platform*> g_platform{nullptr};
}  // namespace

Platform& CurrentPlatform() {
  Platform* p = g_platform.load(std::memory_order_acquire);
  return p != nullptr ? *p : ProductionPlatform();
}

void SetPlatform(Platform* platform) { g_platform.store(platform, std::memory_order_release); }

}  // namespace orvin::device
