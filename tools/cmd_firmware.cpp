// orvinctl firmware update FILE | firmware version
//
// The update runs on the library's update thread; its progress callback
// draws a bar on a terminal (plain lines otherwise). The command waits for
// the thread's last report and turns it into a message and an exit code.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "firmware/update.h"
#include "orvin_dll.h"
#include "tools/cli.h"
#include "tools/firmware_image.h"

namespace orvin::tools {
namespace {

constexpr int kBarWidth = 40;

// What the update thread reported last; written by the progress callback.
struct UpdateWatch {
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;  // a report other than FW_PROGRESS arrived
  uint8_t code = 0;
  int32_t value = 0;
  bool terminal = false;
  bool bar_drawn = false;
};
UpdateWatch g_watch;

const char* FailureMessage(uint8_t code) {
  switch (code) {
    case FW_ERR_NO_IMAGE:
      return "the update thread was started without an image";
    case FW_ERR_ENTER_BOOT_LOADER:
      return "the mouse did not restart into its boot loader (refused 3 times)";
    case FW_ERR_BOOT_LOADER_MISSING:
      return "the mouse restarted, but its boot loader did not appear";
    case FW_ERR_BEGIN:
      return "the boot loader refused to start the firmware write (10 tries)";
    case FW_ERR_PAGE:
      return "the boot loader refused a firmware page (3 tries)";
    case FW_ERR_FINISH:
      return "the boot loader refused to finish the firmware write";
    case FW_ERR_NO_DEVICE:
      return "no mouse found, neither in application nor in boot-loader mode";
    case FW_ERR_NO_RETURN:
      return "the firmware was written, but the mouse did not come back in application mode "
             "within 60 s";
    default:
      return "the update ended with an unknown code";
  }
}

// Values 1 and 3 come before the write, 4 and up with the pages, 100 once
// the write is finished (the last pages of a large image pass 100 too).
const char* Stage(int32_t value) {
  if (value < 4) return "preparing the mouse";
  return value < 100 ? "writing the firmware" : "finishing";
}

void DrawProgress(int32_t value) {
  const int percent = std::clamp(static_cast<int>(value), 0, 100);
  if (Options().json) {
    std::printf("%s\n", nlohmann::json({{"code", FW_PROGRESS}, {"value", value}}).dump().c_str());
  } else if (g_watch.terminal) {
    const int filled = percent * kBarWidth / 100;
    std::printf("\r[%s%s] %3d%%  %-22s", std::string(filled, '#').c_str(),
                std::string(kBarWidth - filled, '-').c_str(), percent, Stage(value));
    g_watch.bar_drawn = true;
  } else {
    std::printf("progress %d%% (%s)\n", percent, Stage(value));
  }
  std::fflush(stdout);
}

// Runs on the update thread.
void ORVIN_CALL OnProgress(uint8_t* code, int32_t* value) {
  std::lock_guard<std::mutex> lock(g_watch.mutex);
  g_watch.code = *code;
  g_watch.value = *value;
  if (*code == FW_PROGRESS) {
    DrawProgress(*value);
  } else {
    g_watch.ended = true;
  }
  g_watch.changed.notify_all();
}

std::vector<uint8_t> ReadImage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandFailed{kExitUsage, "cannot open " + path};
  std::optional<std::vector<uint8_t>> image = ReadFirmwareImage(in);
  if (!image) throw CommandFailed{kExitUsage, "cannot read " + path};
  return *std::move(image);
}

void Update(const std::string& path) {
  const std::vector<uint8_t> image = ReadImage(path);
  if (image.size() > std::numeric_limits<uint32_t>::max()) {
    throw CommandFailed{kExitUsage, path + " is far too large for a firmware image"};
  }
  g_watch.terminal = !Options().json && isatty(fileno(stdout)) == 1;
  Firmware_update_progress(OnProgress);

  const uint8_t started = Update_firmware(static_cast<uint32_t>(image.size()), image.data());
  if (started == RESULT_INVALID_ARGUMENT) {
    throw CommandFailed{kExitUsage, path + " holds " + std::to_string(image.size()) +
                                        " bytes; a firmware image holds at most " +
                                        std::to_string(firmware::kMaxImageBytes) +
                                        " bytes (100 pages)"};
  }
  if (started != RESULT_OK) {
    throw CommandFailed{kExitFailed,
                        "the update could not be started (another update is running, or "
                        "there is no memory or thread for it)"};
  }

  // The thread gives the update slot back after its last report, so once it
  // is idle every report has arrived. A run that ends without a final
  // report (the new version could not be read) is caught the same way.
  std::unique_lock<std::mutex> lock(g_watch.mutex);
  while (!g_watch.ended && firmware::FirmwareUpdateRunning()) {
    g_watch.changed.wait_for(lock, std::chrono::milliseconds(50));
  }
  while (firmware::FirmwareUpdateRunning()) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock.lock();
  }
  if (g_watch.bar_drawn) std::printf("\n");

  if (g_watch.ended && g_watch.code == FW_DONE_VERSION) {
    if (Options().json) {
      std::printf(
          "%s\n",
          nlohmann::json({{"result", "updated"}, {"version", g_watch.value}}).dump().c_str());
    } else {
      std::printf("firmware updated; new firmware version %d\n", static_cast<int>(g_watch.value));
    }
    return;
  }
  if (!g_watch.ended) {
    throw CommandFailed{kExitFailed,
                        "the firmware was written, but the mouse did not report its new version"};
  }
  if (Options().json) {
    std::printf("%s\n", nlohmann::json({{"result", "failed"},
                                        {"code", g_watch.code},
                                        {"value", g_watch.value},
                                        {"message", FailureMessage(g_watch.code)}})
                            .dump()
                            .c_str());
  }
  throw CommandFailed{g_watch.code == FW_ERR_NO_DEVICE ? kExitNoDevice : kExitFailed,
                      std::string("firmware update failed (code ") + std::to_string(g_watch.code) +
                          ", progress " + std::to_string(g_watch.value) +
                          "): " + FailureMessage(g_watch.code)};
}

void Version() {
  uint16_t status = 0;
  if (Get_device_status(&status) != RESULT_OK) {
    throw CommandFailed{kExitNoDevice, "no mouse found in application mode"};
  }
  uint16_t version = 0;
  if (Get_fw_version(&version) != RESULT_OK) {
    throw CommandFailed{kExitFailed, "the mouse did not report its firmware version"};
  }
  if (Options().json) {
    std::printf("%s\n", nlohmann::json({{"firmware_version", version}}).dump().c_str());
  } else {
    std::printf("firmware version %u\n", static_cast<unsigned>(version));
  }
}

void Install(CLI::App& app) {
  CLI::App* firmware = app.add_subcommand("firmware", "Update the firmware or show its version");
  firmware->require_subcommand(1);
  static std::string path;
  CLI::App* update = firmware->add_subcommand(
      "update", "Write a firmware image (at most 102400 bytes) through the boot loader");
  update->add_option("FILE", path, "The firmware image")->required()->check(CLI::ExistingFile);
  update->callback([] { Update(path); });
  firmware->add_subcommand("version", "Show the mouse's firmware version")->callback(Version);
}

const CommandRegistrar registrar("firmware", Install);

}  // namespace
}  // namespace orvin::tools
