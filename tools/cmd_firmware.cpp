// SPDX-License-Identifier: MIT
// orvinctl firmware update FILE | firmware version
//
// The update runs on the library's update thread; its progress callback
// draws a bar on a terminal (plain lines otherwise, one JSON record per
// report with --json). The command waits for the thread's last report and
// turns it into a message and an exit code. While the update runs, the
// signals that would end the tool are caught and only acknowledged: a
// mouse left in its boot loader half-way is worse than a late exit.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "forms/file_io.h"
#include "forms/records.h"
#include "hosts/library.h"
#include "orvin_dll.h"
#include "tools/cli.h"
#include "tools/command_checks.h"
#include "tools/docgen.h"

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
  std::optional<forms::UpdateProgress> progress;
  bool terminal = false;
  bool bar_drawn = false;
};
UpdateWatch g_watch;
// Set while the progress bar's line is open (drawn, no newline yet): a
// signal's notice then starts a line of its own.
volatile std::sig_atomic_t g_bar_line_open = 0;

const char* FailureMessage(uint8_t code) {
  switch (code) {
    case FW_ERR_NO_IMAGE: return "the update thread was started without an image";
    case FW_ERR_ENTER_BOOT_LOADER:
      return "the mouse did not restart into its boot loader (refused 3 times)";
    case FW_ERR_BOOT_LOADER_MISSING:
      return "the mouse restarted, but its boot loader did not appear";
    case FW_ERR_BEGIN: return "the boot loader refused to start the firmware write (10 tries)";
    case FW_ERR_PAGE: return "the boot loader refused a firmware page (3 tries)";
    case FW_ERR_FINISH: return "the boot loader refused to finish the firmware write";
    case FW_ERR_NO_DEVICE: return "no mouse found, neither in application nor in boot-loader mode";
    case FW_ERR_NO_RETURN:
      return "the firmware was written, but the mouse did not come back in application mode "
             "within 60 s";
    default: return "the update ended with an unknown code";
  }
}

const char* StageText(forms::UpdateStage stage) {
  switch (stage) {
    case forms::UpdateStage::kPreparing: return "preparing the mouse";
    case forms::UpdateStage::kWriting: return "writing the firmware";
    case forms::UpdateStage::kFinishing: return "finishing";
  }
  return "";
}

void DrawProgress() {
  const forms::UpdateProgress& progress = *g_watch.progress;
  const int percent = progress.percent();
  if (Options().json) {
    std::printf("%s\n", forms::UpdateProgressRecord(progress).dump().c_str());
  } else if (g_watch.terminal) {
    const int filled = percent * kBarWidth / 100;
    std::printf("\r[%s%s] %3d%%  %-22s", std::string(filled, '#').c_str(),
                std::string(kBarWidth - filled, '-').c_str(), percent, StageText(progress.stage()));
    g_watch.bar_drawn = true;
    g_bar_line_open = 1;
  } else {
    std::printf("progress %d%% (%s)\n", percent, StageText(progress.stage()));
  }
  std::fflush(stdout);
}

// Runs on the update thread.
void ORVIN_CALL OnProgress(uint8_t* code, int32_t* value) {
  std::lock_guard<std::mutex> lock(g_watch.mutex);
  g_watch.code = *code;
  g_watch.value = *value;
  if (*code == FW_PROGRESS) {
    g_watch.progress->Report(*value);
    DrawProgress();
  } else {
    g_watch.ended = true;
  }
  g_watch.changed.notify_all();
}

// ---- signals during the update --------------------------------------------

constexpr char kSignalNotice[] =
    "orvinctl: the firmware update goes on: ending it now could leave the mouse in its boot "
    "loader; orvinctl ends by itself when the update has\n";
#if defined(_WIN32)
// No sigaction here: std::signal, set again in the handler since the
// system puts the default back before each call. SIGBREAK is Ctrl-Break.
constexpr int kHeldSignals[] = {SIGINT, SIGTERM, SIGBREAK};
#else
constexpr int kHeldSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
#endif

extern "C" void OnSignalDuringUpdate(int signal_number) {
  // Only async-signal-safe calls here.
  const int saved = errno;
  if (g_bar_line_open != 0) {
    const auto ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
  }
#if defined(_WIN32)
  std::signal(signal_number, OnSignalDuringUpdate);
#else
  (void)signal_number;
#endif
  const auto ignored = write(STDERR_FILENO, kSignalNotice, sizeof kSignalNotice - 1);
  (void)ignored;
  errno = saved;
}

// Holds the signals that would end the tool (and ignores SIGPIPE: a
// closed terminal or pipe must not end the update either) for its
// lifetime.
class SignalsHeld {
 public:
#if defined(_WIN32)
  SignalsHeld() {
    for (size_t i = 0; i < std::size(kHeldSignals); ++i) {
      previous_[i] = std::signal(kHeldSignals[i], OnSignalDuringUpdate);
    }
  }
  ~SignalsHeld() {
    for (size_t i = 0; i < std::size(kHeldSignals); ++i) std::signal(kHeldSignals[i], previous_[i]);
  }
#else
  SignalsHeld() {
    struct sigaction held {};
    held.sa_handler = OnSignalDuringUpdate;
    held.sa_flags = SA_RESTART;
    sigemptyset(&held.sa_mask);
    for (size_t i = 0; i < std::size(kHeldSignals); ++i) {
      sigaction(kHeldSignals[i], &held, &previous_[i]);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_pipe_);
  }
  ~SignalsHeld() {
    for (size_t i = 0; i < std::size(kHeldSignals); ++i) {
      sigaction(kHeldSignals[i], &previous_[i], nullptr);
    }
    sigaction(SIGPIPE, &previous_pipe_, nullptr);
  }
#endif
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
#if defined(_WIN32)
  void (*previous_[std::size(kHeldSignals)])(int);
#else
  struct sigaction previous_[std::size(kHeldSignals)];
  struct sigaction previous_pipe_;
#endif
};

// ---- the update ----------------------------------------------------------------

struct UpdateArgs {
  std::string file;
  bool force = false;
};

std::vector<uint8_t> ReadImage(const UpdateArgs& args) {
  try {
    return forms::ReadFileCapped(args.file, forms::kFirmwareFileCap);
  } catch (const forms::FileError& e) {
    if (e.kind() != forms::FileError::Kind::kTooLarge) throw;
    throw CommandFailed{kExitUsage, e.path() + ": " + e.reason().substr(0, e.reason().find(';')) +
                                        "; a firmware image holds at most " +
                                        std::to_string(forms::kFirmwareFileCap) +
                                        " bytes (100 pages)"};
  }
}

// Which mode the mouse is in now, so that a missing mouse is reported at
// once instead of after the update thread's search of about 48 s.
const char* FindMouse() {
  uint16_t status = 0;
  if (orvin::host::Dll().Get_device_status(&status) == RESULT_OK) return "application";
  if (orvin::host::Dll().Open_q7bl_device() == 1) return "boot-loader";
  throw CommandFailed{kExitNoDevice,
                      "no mouse found, neither in application nor in boot-loader mode"};
}

// On a terminal the update asks first: it replaces the mouse's firmware.
// --yes answers for the user; without a terminal on standard input (a
// script, a pipe) nobody can answer and the update goes ahead.
void Confirm(const std::string& name, size_t bytes, const char* mode) {
  if (Options().yes || isatty(fileno(stdin)) != 1) return;
  std::fprintf(stderr,
               "This writes %s (%zu bytes) as the mouse's firmware (the mouse is in %s mode); "
               "do not unplug it until orvinctl says it is done. Continue? [y/N] ",
               name.c_str(), bytes, mode);
  std::fflush(stderr);
  char answer[16] = {};
  if (std::fgets(answer, sizeof answer, stdin) == nullptr ||
      (answer[0] != 'y' && answer[0] != 'Y')) {
    throw CommandFailed{kExitFailed, "firmware update cancelled; nothing was written"};
  }
}

void Update(const UpdateArgs& args) {
  const std::vector<uint8_t> image = ReadImage(args);
  const std::string name = forms::DisplayName(args.file);
  if (image.empty() && !args.force) {
    throw CommandFailed{kExitUsage, name +
                                        ": is empty; an empty image writes no firmware at all "
                                        "(give --force to send it all the same)"};
  }
  const char* mode = FindMouse();
  Confirm(name, image.size(), mode);
  uint16_t before = 0;
  const bool known_before =
      mode[0] == 'a' && orvin::host::Dll().Get_fw_version(&before) == RESULT_OK;

  g_watch.terminal = !Options().json && isatty(fileno(stdout)) == 1;
  g_watch.progress.emplace(static_cast<uint32_t>((image.size() + ORVIN_FIRMWARE_PAGE_SIZE - 1) /
                                                 ORVIN_FIRMWARE_PAGE_SIZE));
  orvin::host::Dll().Firmware_update_progress(OnProgress);

  // From here on until the last report, the tool does not end on a signal.
  SignalsHeld held;
  const uint8_t started =
      orvin::host::Dll().Update_firmware(static_cast<uint32_t>(image.size()), image.data());
  if (started != RESULT_OK) {
    throw CommandFailed{kExitFailed,
                        "the update could not be started (another update is running, or "
                        "there is no memory or thread for it)"};
  }

  // Every update ends with one final report (a code other than
  // FW_PROGRESS); the tool waits for it.
  std::unique_lock<std::mutex> lock(g_watch.mutex);
  g_watch.changed.wait(lock, [] { return g_watch.ended; });
  if (g_watch.bar_drawn) std::printf("\n");
  g_bar_line_open = 0;

  if (g_watch.ended && g_watch.code == FW_DONE_VERSION) {
    if (Options().json) {
      std::printf("%s\n", forms::UpdateDoneRecord(g_watch.value).dump().c_str());
    } else if (known_before) {
      std::printf("firmware updated; the mouse now reports firmware version %d (was %u)\n",
                  static_cast<int>(g_watch.value), static_cast<unsigned>(before));
    } else {
      std::printf("firmware updated; the mouse now reports firmware version %d\n",
                  static_cast<int>(g_watch.value));
    }
    return;
  }
  const int percent = g_watch.progress->percent();
  if (Options().json) {
    std::printf("%s\n",
                forms::UpdateFailedRecord(g_watch.code, percent, FailureMessage(g_watch.code))
                    .dump()
                    .c_str());
  }
  throw CommandFailed{g_watch.code == FW_ERR_NO_DEVICE ? kExitNoDevice : kExitFailed,
                      std::string("firmware update failed (code ") + std::to_string(g_watch.code) +
                          ", at " + std::to_string(percent) +
                          " %): " + FailureMessage(g_watch.code)};
}

void FirmwareVersion() {
  uint16_t status = 0;
  if (orvin::host::Dll().Get_device_status(&status) != RESULT_OK) {
    NoMouse();
  }
  uint16_t version = 0;
  if (orvin::host::Dll().Get_fw_version(&version) != RESULT_OK) {
    throw CommandFailed{kExitFailed, "the mouse did not report its firmware version"};
  }
  if (Options().json) {
    std::printf("%s\n", forms::FirmwareVersionRecord(version).dump().c_str());
  } else {
    std::printf("firmware version %u\n", static_cast<unsigned>(version));
  }
}

void InstallFirmware(CLI::App& app) {
  CLI::App* firmware = app.add_subcommand("firmware", "Update the firmware or show its version");
  firmware->require_subcommand(1);
  static UpdateArgs args;
  CLI::App* update = firmware->add_subcommand(
      "update",
      "Write a firmware image (1 to 102400 bytes) through the boot loader, also to a mouse left "
      "in its boot loader; asks first on a terminal (--yes answers); Ctrl-C does not interrupt "
      "a running update");
  CompleteFiles(update->add_option("FILE", args.file, "The firmware image; - for standard input"))
      ->required();
  update->add_flag("--force", args.force, "Send an empty image all the same");
  update->callback([] { Update(args); });
  firmware->add_subcommand("version", "Show the mouse's firmware version")
      ->callback(FirmwareVersion);
}

const CommandRegistrar firmware_registrar("firmware", InstallFirmware);

}  // namespace
}  // namespace orvin::tools
