// SPDX-License-Identifier: MIT
#include "device/linux/hidapi_loader.h"

#include <dlfcn.h>

#include <atomic>

namespace orvin::device {
namespace {

std::atomic<const HidapiCalls*> g_loaded{nullptr};

template <typename Fn>
bool Resolve(void* lib, const char* name, Fn* out) {
  // dlsym on hidapi's own handle finds hidapi's definition, never the
  // library's export of the same name.
  void* sym = dlsym(lib, name);
  if (sym == nullptr) return false;
  *out = reinterpret_cast<Fn>(sym);
  return true;
}

const HidapiCalls* Load() noexcept {
  void* lib = dlopen(kHidapiSoname, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) return nullptr;
  static HidapiCalls calls;
  const bool ok = Resolve(lib, "hid_init", &calls.init) && Resolve(lib, "hid_exit", &calls.exit) &&
                  Resolve(lib, "hid_enumerate", &calls.enumerate) &&
                  Resolve(lib, "hid_free_enumeration", &calls.free_enumeration) &&
                  Resolve(lib, "hid_open_path", &calls.open_path) &&
                  Resolve(lib, "hid_write", &calls.write) &&
                  Resolve(lib, "hid_read_timeout", &calls.read_timeout) &&
                  Resolve(lib, "hid_read", &calls.read) &&
                  Resolve(lib, "hid_set_nonblocking", &calls.set_nonblocking) &&
                  Resolve(lib, "hid_send_feature_report", &calls.send_feature_report) &&
                  Resolve(lib, "hid_get_feature_report", &calls.get_feature_report) &&
                  Resolve(lib, "hid_close", &calls.close) &&
                  Resolve(lib, "hid_get_manufacturer_string", &calls.get_manufacturer_string) &&
                  Resolve(lib, "hid_get_product_string", &calls.get_product_string) &&
                  Resolve(lib, "hid_get_serial_number_string", &calls.get_serial_number_string) &&
                  Resolve(lib, "hid_get_indexed_string", &calls.get_indexed_string) &&
                  Resolve(lib, "hid_error", &calls.error);
  if (!ok) {
    dlclose(lib);
    return nullptr;
  }
  // The handle is kept: hidapi devices may stay open until the process ends.
  g_loaded.store(&calls, std::memory_order_release);
  return &calls;
}

}  // namespace

const HidapiCalls* Hidapi() noexcept {
  static const HidapiCalls* const calls = Load();
  return calls;
}

const HidapiCalls* HidapiIfLoaded() noexcept { return g_loaded.load(std::memory_order_acquire); }

}  // namespace orvin::device
