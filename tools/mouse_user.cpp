// SPDX-License-Identifier: MIT
#include "tools/mouse_user.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#if defined(__linux__)
#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#endif

#include "hosts/library.h"
#include "tools/cli.h"

namespace orvin::tools {

#if defined(__linux__)
namespace {

using FileId = std::pair<unsigned long long, unsigned long long>;  // device, inode

bool IdOf(const std::string& path, FileId* id) {
  struct stat st = {};
  if (stat(path.c_str(), &st) != 0) return false;
  *id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
  return true;
}

// The files the library locks for the mouse: the hidraw nodes of the
// vendor's devices, or the simulated mouse's lock file beside its state.
std::set<FileId> LockedFiles() {
  std::set<FileId> ids;
  FileId id;
  if (Simulated()) {
    const host::Api& dll = host::Dll();
    if (dll.Sim_state_file != nullptr) {
      char path[4096] = {};
      dll.Sim_state_file(path, sizeof path);
      if (path[0] != '\0' && IdOf(std::string(path) + ".command-lock", &id)) ids.insert(id);
    }
    return ids;
  }
  DIR* dir = opendir("/sys/class/hidraw");
  if (dir == nullptr) return ids;
  while (const dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, "hidraw", 6) != 0) continue;
    std::ifstream uevent(std::string("/sys/class/hidraw/") + entry->d_name + "/device/uevent");
    std::string line;
    bool ours = false;
    while (std::getline(uevent, line)) {
      // HID_ID=0003:00003F1C:00002A17
      if (line.rfind("HID_ID=", 0) == 0 && line.find(":00003F1C:") != std::string::npos) {
        ours = true;
      }
    }
    if (ours && IdOf(std::string("/dev/") + entry->d_name, &id)) ids.insert(id);
  }
  closedir(dir);
  return ids;
}

}  // namespace

std::string MouseUser() {
  const std::set<FileId> files = LockedFiles();
  if (files.empty()) return std::string();
  std::FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return std::string();
  long pid = 0;
  char line[256];
  while (pid == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
    if (std::strstr(line, "->") != nullptr) continue;  // a waiter, not the holder
    char kind[16] = {}, mode[16] = {}, access[16] = {};
    long holder = 0;
    unsigned major_no = 0, minor_no = 0;
    unsigned long long inode = 0;
    if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &holder,
                    &major_no, &minor_no, &inode) != 7 ||
        std::strcmp(kind, "FLOCK") != 0 || holder == static_cast<long>(getpid())) {
      continue;
    }
    const FileId id{static_cast<unsigned long long>(makedev(major_no, minor_no)), inode};
    if (files.count(id) != 0) pid = holder;
  }
  std::fclose(locks);
  if (pid == 0) return std::string();
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  if (name.empty()) return "pid " + std::to_string(pid);
  return name + ", pid " + std::to_string(pid);
}

#else

std::string MouseUser() { return std::string(); }

#endif

std::string MouseInUseMessage(const std::string& what) {
  const std::string user = MouseUser();
  return "another program is using the mouse" + (user.empty() ? "" : " (" + user + ")") +
         ": gave up on " + what + " after waiting 10 s";
}

}  // namespace orvin::tools
