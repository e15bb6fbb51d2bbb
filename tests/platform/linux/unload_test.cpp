// SPDX-License-Identifier: MIT
// A host unloads the library after starting the device-change listener:
// the listener's thread still runs, so its code has to stay mapped. The
// test loads the built library, starts the listener, closes, unloads, and
// then puts a hidraw event on the udev daemon's event source, which the
// listener wakes up for and reads; the process has to live through it.
#include <arpa/inet.h>
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libudev.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "orvin_dll.h"
#include "platform/linux/process_threads.h"

namespace orvin::test {
namespace {

// The 32-bit string hash the udev event format carries for its subsystem,
// which a monitor's socket filter compares.
uint32_t SubsystemHash(const std::string& text) {
  const uint32_t m = 0x5bd1e995;
  size_t len = text.size();
  uint32_t h = static_cast<uint32_t>(len);
  const auto* d = reinterpret_cast<const unsigned char*>(text.data());
  for (; len >= 4; d += 4, len -= 4) {
    uint32_t k;
    std::memcpy(&k, d, 4);
    k *= m;
    k ^= k >> 24;
    k *= m;
    h = h * m ^ k;
  }
  switch (len) {
    case 3: h ^= uint32_t{d[2]} << 16; [[fallthrough]];
    case 2: h ^= uint32_t{d[1]} << 8; [[fallthrough]];
    case 1: h ^= d[0]; h *= m;
  }
  h ^= h >> 13;
  h *= m;
  return h ^ (h >> 15);
}

// Sends one event in the udev daemon's format to every monitor of its
// source. A "change" of a node that does not exist: every listener that
// gets it reads it and finds nothing to report. false when this system
// does not let the process send (it needs root).
bool SendHidrawChangeEvent() {
  struct Header {
    char prefix[8];
    uint32_t magic, header_size, properties_off, properties_len;
    uint32_t subsystem_hash, devtype_hash, tag_bloom_hi, tag_bloom_lo;
  };
  std::string properties;
  for (const char* p : {"ACTION=change", "DEVPATH=/devices/virtual/orvin-test/hidraw/hidraw99",
                        "SUBSYSTEM=hidraw", "SEQNUM=13013"}) {
    properties += p;
    properties.push_back('\0');
  }
  Header h = {};
  std::memcpy(h.prefix, "libudev", 8);
  h.magic = htonl(0xfeedcafe);
  h.header_size = sizeof h;
  h.properties_off = sizeof h;
  h.properties_len = static_cast<uint32_t>(properties.size());
  h.subsystem_hash = htonl(SubsystemHash("hidraw"));
  const int s = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
  if (s < 0) return false;
  sockaddr_nl to = {};
  to.nl_family = AF_NETLINK;
  to.nl_groups = 2;  // the daemon's source
  iovec parts[2] = {{&h, sizeof h}, {properties.data(), properties.size()}};
  msghdr msg = {};
  msg.msg_name = &to;
  msg.msg_namelen = sizeof to;
  msg.msg_iov = parts;
  msg.msg_iovlen = 2;
  const bool sent = sendmsg(s, &msg, 0) == static_cast<ssize_t>(sizeof h + properties.size());
  close(s);
  return sent;
}

// Bytes waiting in every udev event socket of this process.
long QueuedEventBytes() {
  std::set<unsigned long> own;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (const dirent* e = readdir(dir)) {
      char target[64] = {};
      const std::string link = std::string("/proc/self/fd/") + e->d_name;
      if (readlink(link.c_str(), target, sizeof target - 1) > 0) {
        unsigned long inode = 0;
        if (std::sscanf(target, "socket:[%lu]", &inode) == 1) own.insert(inode);
      }
    }
    closedir(dir);
  }
  std::ifstream table("/proc/net/netlink");
  std::string line;
  std::getline(table, line);  // column names
  long queued = 0;
  while (std::getline(table, line)) {
    std::istringstream row(line);
    std::string sk;
    int protocol = 0;
    unsigned long pid = 0, groups = 0, inode = 0;
    long rmem = 0, wmem = 0, dump = 0, locks = 0, drops = 0;
    row >> sk >> protocol >> pid >> std::hex >> groups >> std::dec >> rmem >> wmem >> dump >>
        locks >> drops >> inode;
    if (protocol == NETLINK_KOBJECT_UEVENT && own.count(inode) != 0) queued += rmem;
  }
  return queued;
}

void IgnoreChange(uint8_t*) {}

TEST(UnloadTest, TheListenerOutlivesTheHostsUnloadAndHandlesTheNextEvent) {
  StartAndEndAThread();
  const int threads = ThreadsOfThisProcess();
  void* lib = dlopen(ORVIN_DLL_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto on_change =
      reinterpret_cast<decltype(&Device_change_message)>(dlsym(lib, "Device_change_message"));
  auto start =
      reinterpret_cast<decltype(&Start_device_listener)>(dlsym(lib, "Start_device_listener"));
  auto close_device = reinterpret_cast<decltype(&Close_device)>(dlsym(lib, "Close_device"));
  ASSERT_TRUE(on_change && start && close_device);
  ASSERT_EQ(on_change(&IgnoreChange), RESULT_OK);
  if (start() != RESULT_OK) {
    dlclose(lib);
    GTEST_SKIP() << "no hotplug event source can be opened here";
  }
  ASSERT_EQ(ThreadsOfThisProcess(), threads + 1);
  close_device();
  dlclose(lib);

  // Still mapped: a load that only looks finds it.
  void* again = dlopen(ORVIN_DLL_PATH, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(again, nullptr);
  if (again != nullptr) dlclose(again);

  // An event the listener wakes up for. A monitor of the test's own shows
  // that it went out on the listener's source.
  udev* context = udev_new();
  ASSERT_NE(context, nullptr);
  udev_monitor* witness = udev_monitor_new_from_netlink(context, "udev");
  ASSERT_NE(witness, nullptr);
  udev_monitor_filter_add_match_subsystem_devtype(witness, "hidraw", nullptr);
  ASSERT_EQ(udev_monitor_enable_receiving(witness), 0);
  if (!SendHidrawChangeEvent()) {
    udev_monitor_unref(witness);
    udev_unref(context);
    GTEST_SKIP() << "this process may not send udev events";
  }
  pollfd seen = {udev_monitor_get_fd(witness), POLLIN, 0};
  ASSERT_EQ(poll(&seen, 1, 2000), 1);
  if (udev_device* dev = udev_monitor_receive_device(witness)) udev_device_unref(dev);
  udev_monitor_unref(witness);
  udev_unref(context);

  // The listener takes the event off its socket, runs its handling, and
  // the process lives on with the listener still there. The queue is judged
  // as the wait last read it: events are system-wide, and another process
  // sending one a moment later would fill it again.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  long queued = QueuedEventBytes();
  while (queued != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    queued = QueuedEventBytes();
  }
  EXPECT_EQ(queued, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ThreadsOfThisProcess(), threads + 1);
}

}  // namespace
}  // namespace orvin::test
