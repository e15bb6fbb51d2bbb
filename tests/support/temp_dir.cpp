// SPDX-License-Identifier: MIT
// Every test process gets a temporary folder of its own, made before the
// first test and removed with everything in it when the process ends:
// ::testing::TempDir() names it (through TEST_TMPDIR). The suite runs many
// processes at once (ctest -j, the repeated thread tests, the builds of CI
// side by side), and tests write files under fixed names; in a shared /tmp
// one process read another's half-written file.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

class ProcessTempDir {
 public:
  ProcessTempDir() {
    std::error_code ec;
    // A folder set by whoever started the suite (or by the test process
    // that started this one) holds ours.
    const char* outer = std::getenv("TEST_TMPDIR");
    const fs::path base =
        outer != nullptr && *outer != '\0' ? fs::path(outer) : fs::temp_directory_path(ec);
    if (ec) return;
#ifdef _WIN32
    const long pid = _getpid();
#else
    const long pid = getpid();
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
      fs::path dir = base / ("orvin_tests." + std::to_string(pid) + "." + std::to_string(attempt));
      if (fs::create_directory(dir, ec) && !ec) {
        dir_ = dir;
        break;
      }
    }
    if (dir_.empty()) return;  // the shared folder, as without this
#ifdef _WIN32
    _putenv_s("TEST_TMPDIR", dir_.string().c_str());
#else
    setenv("TEST_TMPDIR", dir_.c_str(), 1);
#endif
  }
  ~ProcessTempDir() {
    if (dir_.empty()) return;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  ProcessTempDir(const ProcessTempDir&) = delete;
  ProcessTempDir& operator=(const ProcessTempDir&) = delete;

 private:
  fs::path dir_;
};

const ProcessTempDir g_process_temp_dir;

}  // namespace
