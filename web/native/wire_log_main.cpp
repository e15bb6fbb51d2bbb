// SPDX-License-Identifier: MIT
// Prints the native simulated mouse's wire log for the web suite's
// scripted calls: web/tests/wire.test.js makes the same calls through the
// page and compares the page's log with this one.
//   orvin_wire_log web/tests/wire_script.json
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "device/platform.h"
#include "sim/sim_mouse.h"
#include "web/src/export_table.h"
#include "web/src/wire_log.h"

namespace {

// Guards g_firmware_done, which OnProgress sets and main clears and waits on; the callback may run
// on another thread.
std::mutex g_mutex;
std::condition_variable g_cv;
bool g_firmware_done = false;

void OnProgress(uint8_t* code, int32_t*) {
  // Any code other than FW_PROGRESS ends the wait, whether it reports success or an error.
  if (*code == FW_PROGRESS) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_firmware_done = true;
  g_cv.notify_all();
}

// One argument of a step; buffers live in store until the step is done.
intptr_t Argument(const nlohmann::json& a, std::vector<std::vector<uint8_t>>& store) {
  // A number is passed by value; the object forms below become a buffer whose address is passed.
  if (a.is_number()) return a.get<intptr_t>();
  std::vector<uint8_t> bytes;
  if (a.contains("out")) {
    bytes.assign(a["out"].get<size_t>(), 0);
  } else if (a.contains("pattern")) {
    bytes.resize(a["pattern"].get<size_t>());
    // Repeatable filler, cut to a byte: 3, 10, 17 and so on, reaching 255 at index 36 and wrapping
    // to 6 at index 37.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  } else {
    const std::string hex = a["hex"].get<std::string>();
    bytes.assign(a["size"].get<size_t>(), 0);
    // Stops at the shorter of the text and the buffer: "a102" with size 4 gives A1 02 00 00,
    // surplus digits are dropped, and so is an odd last digit.
    for (size_t i = 0; i + 1 < hex.size() && i / 2 < bytes.size(); i += 2) {
      bytes[i / 2] = static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
  }
  store.push_back(std::move(bytes));
  // The address is taken after the move, from the buffer now owned by store, and so lasts as long
  // as the step.
  return reinterpret_cast<intptr_t>(store.back().data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvin_wire_log SCRIPT.json\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  const nlohmann::json script = nlohmann::json::parse(in);

  orvin::sim::SimMouse mouse;
  orvin::sim::SimPlatform platform(mouse);
  // Installed before the first export is called, so the library's calls reach the simulated mouse.
  orvin::device::SetPlatform(&platform);
  mouse.Plug(orvin::sim::SimMouse::Mode::kApplication);
  orvin::web::HostCallbacks callbacks;
  callbacks.progress = &OnProgress;
  orvin::web::SetHostCallbacks(callbacks);
  orvin::web::FindExport("Firmware_update_progress")->fn(nullptr);

  std::string out;
  for (const nlohmann::json& step : script["steps"]) {
    const std::string name = step["call"].get<std::string>();
    const orvin::web::ExportEntry* e = orvin::web::FindExport(name.c_str());
    if (e == nullptr) {
      std::fprintf(stderr, "no export %s\n", name.c_str());
      return 2;
    }
    std::vector<std::vector<uint8_t>> store;
    store.reserve(8);
    // A step can carry at most eight arguments; slots it does not fill stay 0.
    intptr_t args[8] = {};
    int n = 0;
    for (const nlohmann::json& a : step["args"]) args[n++] = Argument(a, store);
    // Each step's log starts empty, so traffic from setup or an earlier step does not show up
    // under this call.
    mouse.ClearLog();
    const uint64_t since = mouse.clock().NowMs();
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      // Cleared before the call, not after it: the update could end before the export returns, and
      // a later reset would erase that signal.
      g_firmware_done = false;
    }
    const int64_t result = e->fn(args);
    if (step.value("wait", "") == "firmware") {
      std::unique_lock<std::mutex> lock(g_mutex);
      // The predicate covers an update that finished before the wait began, as well as spurious
      // wake-ups.
      if (!g_cv.wait_for(lock, std::chrono::seconds(30), [] { return g_firmware_done; })) {
        std::fprintf(stderr, "the firmware update did not end\n");
        return 1;
      }
    }
    out += "# " + name + " -> " + std::to_string(result) + "\n";
    out += orvin::web::FormatWireLog(mouse, since);
  }
  // Detached while platform and mouse still exist, since both are locals destroyed when main
  // returns.
  orvin::device::SetPlatform(nullptr);
  // Printed only once every step has run, so an unknown export or a timeout leaves standard output
  // empty instead of holding a partial log.
  std::fputs(out.c_str(), stdout);
  return 0;
}
