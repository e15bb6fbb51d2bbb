// SPDX-License-Identifier: MIT
// The shared lock and change stamp on Linux: flock on the hidraw node (or
// on a lock file), the stamp a file in the user's runtime folder.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "device/process_lock.h"
#include "device/system_lock.h"

namespace orvin::device {
namespace {

constexpr char kFilePrefix[] = "file:";
constexpr char kNodePrefix[] = "/dev/";

// A name a folder can hold: every byte other than a letter, a digit, '.',
// '-' or '_' becomes '_'.
std::string FileNameOf(const std::string& text) {
  std::string name;
  for (char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    name += plain ? c : '_';
  }
  if (name.empty() || name[0] == '.') name.insert(0, "_");
  return name;
}

bool EnsureFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st = {};
  // Only a folder of this user's own: nobody else may plant a lock there.
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

int OpenRetrying(const char* path, int flags, mode_t mode) {
  int fd = -1;
  do {
    fd = open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

std::string RuntimeFolder() {
  std::string base;
  // The library never changes the environment; a host that does so on
  // another thread at this moment is beyond what the C library allows.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");  // NOLINT(concurrency-mt-unsafe)
  if (runtime != nullptr && runtime[0] == '/') {
    base = std::string(runtime) + "/orvin";
  } else {
    base = "/tmp/orvin-" + std::to_string(static_cast<unsigned long>(geteuid()));
  }
  return EnsureFolder(base) ? base : std::string();
}

SharedPlaces PlacesFor(const std::string& identity) {
  SharedPlaces places;
  if (identity.empty()) return places;
  if (identity.rfind(kFilePrefix, 0) == 0) {
    // Beside the file the device's state lives in, so that every program
    // that follows the same file shares its lock, and no other does.
    const std::string file = identity.substr(sizeof kFilePrefix - 1);
    if (file.empty()) return places;
    places.lock_file = file + ".command-lock";
    places.stamp_file = file + ".changed";
    return places;
  }
  const std::string folder = RuntimeFolder();
  if (identity.rfind(kNodePrefix, 0) == 0) {
    places.lock_node = identity;
    if (!folder.empty()) {
      places.stamp_file =
          folder + "/" + FileNameOf(identity.substr(sizeof kNodePrefix - 1)) + ".changed";
    }
    return places;
  }
  if (folder.empty()) return places;
  places.lock_file = folder + "/" + FileNameOf(identity) + ".lock";
  places.stamp_file = folder + "/" + FileNameOf(identity) + ".changed";
  return places;
}

namespace {

// flock on a descriptor of the node (or the lock file): the kernel drops
// it when the descriptor closes, so also when its holder dies.
class FlockLock : public SystemLock {
 public:
  explicit FlockLock(int fd) : fd_(fd) {}
  ~FlockLock() override { close(fd_); }
  FlockLock(const FlockLock&) = delete;
  FlockLock& operator=(const FlockLock&) = delete;
  bool TryTake() override {
    int r = 0;
    do {
      r = flock(fd_, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    return r == 0 || errno != EWOULDBLOCK;
  }
  void Release() override { flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<SystemLock> OpenSystemLock(const SharedPlaces& places) noexcept {
  int fd = -1;
  if (!places.lock_node.empty()) {
    // Read-only is enough for flock; the node stays the device's own.
    fd = OpenRetrying(places.lock_node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  } else if (!places.lock_file.empty()) {
    fd = OpenRetrying(places.lock_file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (fd < 0) return nullptr;
  std::unique_ptr<SystemLock> lock(new (std::nothrow) FlockLock(fd));
  if (!lock) close(fd);
  return lock;
}

int32_t ProcessLock::HolderPid() const {
  const std::string& path = places_.lock_node.empty() ? places_.lock_file : places_.lock_node;
  struct stat st = {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return 0;
  FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return 0;
  // "1: FLOCK  ADVISORY  WRITE 1234 00:05:131 0 EOF": the holder's pid and
  // the file's device (major:minor, hexadecimal) and inode. A waiter's
  // line starts with "->" and has one more field before them.
  char line[256];
  int32_t pid = 0;
  while (pid == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
    char kind[16] = {}, mode[16] = {}, access[16] = {};
    long holder = 0;
    unsigned major_no = 0, minor_no = 0;
    unsigned long long inode = 0;
    if (std::strstr(line, "->") != nullptr) continue;
    // The kernel's own lines: a line that does not give all seven fields
    // is skipped, and a number out of range names no file of ours.
    if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%llu",  // NOLINT(cert-err34-c)
                    kind, mode, access, &holder, &major_no, &minor_no, &inode) != 7) {
      continue;
    }
    if (std::strcmp(kind, "FLOCK") != 0) continue;
    if (major_no == major(st.st_dev) && minor_no == minor(st.st_dev) &&
        inode == static_cast<unsigned long long>(st.st_ino)) {
      pid = static_cast<int32_t>(holder);
    }
  }
  std::fclose(locks);
  return pid;
}

bool WriteChangeStamp(const SharedPlaces& places) {
  if (places.stamp_file.empty()) return false;
  const int fd =
      OpenRetrying(places.stamp_file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Fixed width, so that a shorter stamp never leaves the tail of a longer
  // one behind: the writer's pid, which a listener of the same process
  // ignores, then the time of the change.
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  char text[48];
  const int n =
      std::snprintf(text, sizeof text, "%010ld %020" PRId64 "\n", static_cast<long>(getpid()),
                    static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec);
  bool ok = n > 0 && pwrite(fd, text, static_cast<size_t>(n), 0) == n;
  if (close(fd) != 0) ok = false;
  return ok;
}

}  // namespace orvin::device
