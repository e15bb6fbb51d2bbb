// SPDX-License-Identifier: MIT
// orvin-autoprofile: a small user service that sets the orvin mouse's
// on-board profile by the application in front (or running), by the rules
// of $XDG_CONFIG_HOME/orvin/rules.json. It loads the library at run time
// through the host loader, as every host does; --simulate loads the
// simulated library.
#include <signal.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "autoprofile/rules.h"
#include "autoprofile/service.h"
#include "hosts/library.h"
#include "orvin_diag.h"

#ifndef ORVIN_AUTOPROFILE_VERSION
#define ORVIN_AUTOPROFILE_VERSION "0.50"
#endif

namespace {

using namespace orvin::autoprofile;

constexpr const char* kHelp =
    "Usage: orvin-autoprofile [options]\n"
    "Sets the orvin mouse's active profile by the application that has the focus or runs.\n"
    "\n"
    "Options:\n"
    "  --rules FILE  read the rules from FILE instead of the standard rules file\n"
    "  --source NAME  where the focus comes from: auto, x11, kwin, windows or none (process rules "
    "only)\n"
    "  --scan-ms N  read the running programs every N milliseconds while a process rule exists\n"
    "  --simulate  drive the built-in simulated mouse instead of a real one\n"
    "  -v, --verbose  print what the service sees and does, and the library's trace\n"
    "  --debug  as --verbose, with every report written and read\n"
    "  -h, --help  show this help\n"
    "  --version  show the versions of orvin-autoprofile and the library\n"
#ifdef _WIN32
    "  --console  open a console window of its own that shows what the service does; closing it "
    "stops the service\n"
#endif
    ;

using LogClock = std::chrono::steady_clock;
LogClock::time_point g_start = LogClock::now();
std::mutex g_stderr_mutex;
int g_verbose = 0;

void Line(const char* text) {
  const double seconds = std::chrono::duration<double>(LogClock::now() - g_start).count();
  std::lock_guard<std::mutex> lock(g_stderr_mutex);
  if (g_verbose > 0) {
    std::fprintf(stderr, "orvin-autoprofile: [%10.6f] %s\n", seconds, text);
  } else {
    std::fprintf(stderr, "orvin-autoprofile: %s\n", text);
  }
}

void ORVIN_CALL LibraryLine(int32_t, const char* line) { Line(line); }

#ifdef _WIN32
bool HasHandle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// orvin-autoprofile.exe is a program of the GUI subsystem, so that started
// at login, from the Start menu or from Explorer it opens no window (a
// console program always gets one). Where its output goes:
//  - redirected by the caller (a pipe or a file): there, as the handles
//    were passed;
//  - started from a terminal: that terminal's console, attached here;
//  - with --console: a console window of its own.
// Only the streams that have no handle of their own are sent to the
// console, so `--version > file` still writes the file.
void ConnectConsole(bool own) {
  const bool out = HasHandle(STD_OUTPUT_HANDLE), err = HasHandle(STD_ERROR_HANDLE);
  if (out && err && !own) return;
  if (own) {
    if (!AllocConsole()) return;
  } else if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
    return;
  }
  if (own || !out) (void)std::freopen("CONOUT$", "w", stdout);
  if (own || !err) (void)std::freopen("CONOUT$", "w", stderr);
}

BOOL WINAPI OnConsoleEvent(DWORD) {
  Service::Stop();
  return TRUE;
}
#else
extern "C" void OnStop(int) { Service::Stop(); }
extern "C" void OnHangUp(int) { Service::Reload(); }
#endif

bool ReadNumber(const char* text, int* out) {
  if (text == nullptr || *text == '\0') return false;
  long value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
    if (value > 3600000) return false;
  }
  *out = static_cast<int>(value);
  return true;
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "orvin-autoprofile: %s\norvin-autoprofile: see 'orvin-autoprofile --help'\n",
               message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ServiceOptions options;
  options.rules_path = DefaultRulesPath();
  options.status_path = StatusPath();
  bool simulate = false, version = false;
#ifdef _WIN32
  bool own_console = false;
  for (int i = 1; i < argc; ++i)
    own_console = own_console || std::strcmp(argv[i], "--console") == 0;
  ConnectConsole(own_console);
#endif
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)name;
      return argv[++i];
    };
    if (arg == "-h" || arg == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--simulate") {
      simulate = true;
#ifdef _WIN32
    } else if (arg == "--console") {
      // Read before the others: the console is opened first.
#endif
    } else if (arg == "-v" || arg == "--verbose") {
      g_verbose = std::max(g_verbose, 1);
    } else if (arg == "--debug") {
      g_verbose = 2;
    } else if (arg == "--rules") {
      const char* v = value("--rules");
      if (v == nullptr) return Usage("--rules needs a file");
      options.rules_path = v;
    } else if (arg == "--source") {
      const char* v = value("--source");
      if (v == nullptr || (std::strcmp(v, "auto") != 0 && std::strcmp(v, "x11") != 0 &&
                           std::strcmp(v, "kwin") != 0 && std::strcmp(v, "windows") != 0 &&
                           std::strcmp(v, "none") != 0)) {
        return Usage("--source must be auto, x11, kwin, windows or none");
      }
      options.source = v;
    } else if (arg == "--scan-ms") {
      int ms = 0;
      if (!ReadNumber(value("--scan-ms"), &ms) || ms < 100) {
        return Usage("--scan-ms must be a whole number of milliseconds, at least 100");
      }
      options.scan_ms = ms;
    } else {
      return Usage("unexpected argument '" + arg + "'");
    }
  }
  // The tests start a service with the kwin source on a private bus and
  // answer for KWin themselves.
  const char* no_script = std::getenv("ORVIN_AUTOPROFILE_NO_KWIN_SCRIPT");
  if (no_script != nullptr && no_script[0] == '1') options.load_kwin_script = false;

  std::string error;
  const auto flavour = simulate ? orvin::host::Flavour::kSimulated : orvin::host::Flavour::kDevice;
  if (!orvin::host::Load(flavour, &error)) {
    if (version) {
      std::printf("orvin-autoprofile " ORVIN_AUTOPROFILE_VERSION " (%s)\n", error.c_str());
      return 0;
    }
    std::fprintf(stderr, "orvin-autoprofile: %s\n", error.c_str());
    return 3;
  }
  if (version) {
    uint16_t library = 0;
    orvin::host::Dll().Get_dll_version(&library);
    std::printf("orvin-autoprofile " ORVIN_AUTOPROFILE_VERSION " (orvin_dll version %u)\n",
                static_cast<unsigned>(library));
    return 0;
  }
  if (g_verbose > 0) {
    orvin::host::Dll().Set_log_callback(&LibraryLine,
                                        g_verbose > 1 ? ORVIN_LOG_DEBUG : ORVIN_LOG_INFO);
  }
  options.log = [](bool important, const std::string& line) {
    if (important || g_verbose > 0) Line(line.c_str());
  };
#ifdef _WIN32
  SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
#else
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  struct sigaction hang_up {};
  hang_up.sa_handler = OnHangUp;
  sigaction(SIGHUP, &hang_up, nullptr);
  signal(SIGPIPE, SIG_IGN);

#endif
  Service service(options);
  const int code = service.Run();
  orvin::host::Dll().Close_device();
  orvin::host::Dll().Set_log_callback(nullptr, ORVIN_LOG_OFF);
  return code;
}
