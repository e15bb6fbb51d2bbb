// SPDX-License-Identifier: MIT
// The tests' stand-in hidapi, for the benchmarks that run the production
// backend: loaded under hidapi's soname before the library looks for
// hidapi, so the library's own load finds it. It lists one event
// collection of the mouse; on a node the reader can poll (the stand-in's
// named pipe in a temporary directory) or, for comparison, on a path that
// cannot be opened again, whose reads wait in short slices.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/platform.h"
#include "device/protocol.h"

namespace orvin::bench {

class FakeHidapi {
 public:
  // false (and nothing usable) when the stand-in is not built.
  bool Load(bool pollable) {
    device::SetPlatform(nullptr);
#ifdef ORVIN_FAKE_HIDAPI_PATH
    lib_ = dlopen(ORVIN_FAKE_HIDAPI_PATH, RTLD_NOW | RTLD_GLOBAL);
#endif
    if (lib_ == nullptr) return false;
    auto add = reinterpret_cast<AddFn>(dlsym(lib_, "fake_hidapi_add"));
    auto add_pollable = reinterpret_cast<AddPollableFn>(dlsym(lib_, "fake_hidapi_add_pollable"));
    push_ = reinterpret_cast<PushFn>(dlsym(lib_, "fake_hidapi_push_input"));
    calls_ = reinterpret_cast<CallsFn>(dlsym(lib_, "fake_hidapi_calls"));
    reset_ = reinterpret_cast<void (*)()>(dlsym(lib_, "fake_hidapi_reset"));
    if (add == nullptr || add_pollable == nullptr || push_ == nullptr || calls_ == nullptr ||
        reset_ == nullptr) {
      return false;
    }
    reset_();
    if (!pollable) {
      add("/nonexistent/hidraw7", protocol::kVendorId, protocol::kProductApplication,
          protocol::kEventUsagePage, protocol::kEventUsage, 1, nullptr);
      return true;
    }
    char dir[] = "/tmp/orvin_bench.XXXXXX";
    if (mkdtemp(dir) == nullptr) return false;
    dir_ = dir;
    const std::string node = dir_ + "/hidraw7";
    return add_pollable(node.c_str(), protocol::kVendorId, protocol::kProductApplication,
                        protocol::kEventUsagePage, protocol::kEventUsage, 1, nullptr) == 0;
  }
  ~FakeHidapi() {
    if (reset_ != nullptr) reset_();  // removes the node
    if (!dir_.empty()) rmdir(dir_.c_str());
  }

  void Push(const std::vector<uint8_t>& report) const { push_(report.data(), report.size()); }
  int Calls(const char* name) const { return calls_(name); }

 private:
  using AddFn = void (*)(const char*, unsigned short, unsigned short, unsigned short,
                         unsigned short, int, const wchar_t*);
  using AddPollableFn = int (*)(const char*, unsigned short, unsigned short, unsigned short,
                                unsigned short, int, const wchar_t*);
  using PushFn = void (*)(const unsigned char*, size_t);
  using CallsFn = int (*)(const char*);

  void* lib_ = nullptr;
  PushFn push_ = nullptr;
  CallsFn calls_ = nullptr;
  void (*reset_)() = nullptr;
  std::string dir_;
};

}  // namespace orvin::bench
