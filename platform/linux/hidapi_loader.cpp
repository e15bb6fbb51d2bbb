// SPDX-License-Identifier: MIT
#include "platform/linux/hidapi_loader.h"

#include <dlfcn.h>

#include <atomic>

#include "device/thread_annotations.h"

namespace orvin::device {
namespace {

std::atomic<const HidapiCalls*> g_loaded{nullptr};

// hidapi keeps one process-wide error string that hid_init, hid_exit,
// hid_enumerate and hid_open_path free and replace, with no lock of their
// own; hid_error(NULL) reads it. Every such call of the library (its
// search, its capture, the exported hid_* names) goes through the
// wrappers below, one at a time. Calls on one open device touch only that
// device's state and take no lock.
//
// Recursive: hidapi's own enumerate and open call hid_init by name, and
// when this library is in the process's global scope that name binds to
// the library's exported hid_init, which comes back here on the same
// thread.
RecursiveMutex g_hidapi_mutex;
// hidapi's own entry points, as resolved.
HidapiCalls g_raw;

int LockedInit() {
  RecursiveMutexLock lock(g_hidapi_mutex);
  return g_raw.init();
}
int LockedExit() {
  RecursiveMutexLock lock(g_hidapi_mutex);
  return g_raw.exit();
}
hid_device_info* LockedEnumerate(unsigned short vendor_id, unsigned short product_id) {
  RecursiveMutexLock lock(g_hidapi_mutex);
  return g_raw.enumerate(vendor_id, product_id);
}
void LockedFreeEnumeration(hid_device_info* devs) {
  RecursiveMutexLock lock(g_hidapi_mutex);
  g_raw.free_enumeration(devs);
}
hid_device* LockedOpenPath(const char* path) {
  RecursiveMutexLock lock(g_hidapi_mutex);
  return g_raw.open_path(path);
}
const wchar_t* LockedError(hid_device* dev) {
  if (dev != nullptr) return g_raw.error(dev);
  RecursiveMutexLock lock(g_hidapi_mutex);
  return g_raw.error(dev);
}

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
  HidapiCalls& calls = g_raw;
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
  static HidapiCalls locked = g_raw;
  locked.init = LockedInit;
  locked.exit = LockedExit;
  locked.enumerate = LockedEnumerate;
  locked.free_enumeration = LockedFreeEnumeration;
  locked.open_path = LockedOpenPath;
  locked.error = LockedError;
  g_loaded.store(&locked, std::memory_order_release);
  return &locked;
}

}  // namespace

const HidapiCalls* Hidapi() noexcept {
  static const HidapiCalls* const calls = Load();
  return calls;
}

const HidapiCalls* HidapiIfLoaded() noexcept { return g_loaded.load(std::memory_order_acquire); }

}  // namespace orvin::device
