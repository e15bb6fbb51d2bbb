// SPDX-License-Identifier: MIT
#include "tests/e2e/virtual_mouse.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "sim/factory_image.h"
#include "sim/image_layout.h"

namespace orvin::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kCommandId = 0xA1;
constexpr uint8_t kDataId = 0xA0;
constexpr uint8_t kEventId = 0x03;
constexpr uint8_t kForeignId = 0xB0;
// The report sizes count the ID byte, so each is one more than the length in its descriptor: 63 +
// 1 = 64 and 1040 + 1 = 1041. A block at kPayload ends at 16 + 1024 = 1040 and therefore fits a
// data report.
constexpr size_t kCommandSize = 64;
constexpr size_t kDataSize = 1041;
constexpr size_t kEventSize = 9;
constexpr size_t kForeignSize = 8;
constexpr size_t kPayload = 16;
constexpr size_t kBlock = 1024;
constexpr uint8_t kAccepted = 1;
constexpr uint8_t kRefused = 7;
constexpr int kProfiles = 3;
constexpr uint16_t kUpdatedFirmware = 0x0110;

// Report descriptors, one per top-level collection.
// A plain mouse (generic desktop 1/2): three buttons, X and Y; report 1.
const std::vector<uint8_t> kMouseCollection = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05,
    0x09, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01,
    0x81, 0x02, 0x95, 0x01, 0x75, 0x05, 0x81, 0x03, 0x05, 0x01, 0x09, 0x30, 0x09,
    0x31, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x02, 0x81, 0x06, 0xC0, 0xC0};
// The event collection (0xFF02/1): input report 3, 8 bytes after the ID.
const std::vector<uint8_t> kEventCollection = {0x06,     0x02, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85,
                                               kEventId, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
                                               0x95,     0x08, 0x09, 0x01, 0x81, 0x02, 0xC0};
// A vendor collection of the mouse that is not the configuration one
// (0xFF01/3): feature report 0xB0.
const std::vector<uint8_t> kForeignCollection = {
    0x06, 0x01, 0xFF, 0x09, 0x03, 0xA1, 0x01, 0x85, kForeignId, 0x15, 0x00, 0x26,
    0xFF, 0x00, 0x75, 0x08, 0x95, 0x07, 0x09, 0x01, 0xB1,       0x02, 0xC0};
// The configuration collection (0xFF01/2): feature report 0xA1 of 63 bytes
// and 0xA0 of 1040 bytes after the ID.
const std::vector<uint8_t> kConfigCollection = {
    0x06, 0x01,    0xFF, 0x09, 0x02, 0xA1, 0x01, 0x85, kCommandId, 0x15, 0x00,
    0x26, 0xFF,    0x00, 0x75, 0x08, 0x95, 0x3F, 0x09, 0x01,       0xB1, 0x02,
    0x85, kDataId, 0x96, 0x10, 0x04, 0x09, 0x01, 0xB1, 0x02,       0xC0};

// Concatenates whole collections in the given order into one descriptor. It takes pointers because
// an initializer list of vectors would copy each one first.
std::vector<uint8_t> Join(std::initializer_list<const std::vector<uint8_t>*> parts) {
  std::vector<uint8_t> out;
  for (const auto* p : parts) out.insert(out.end(), p->begin(), p->end());
  return out;
}

// uhid takes one event per write, so anything but a full-sized write counts as failure.
bool WriteEvent(int fd, const uhid_event& ev) {
  return write(fd, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev);
}

// Reads little-endian values byte by byte, so the frame needs no alignment: bytes 0x10, 0x01 give
// 0x0110.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  // The casts come before the shifts because a byte promoted to int could reach the sign bit when
  // shifted by 24.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A file that can't be opened yields an empty string, so a device that vanishes during a sysfs
// scan simply fails to match.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The /dev node of the hidraw device whose HID device carries this uniq
// text; empty while there is none.
std::string HidrawNodeOf(const std::string& uniq) {
  std::string found;
  DIR* bus = opendir("/sys/bus/hid/devices");
  if (bus == nullptr) return found;
  while (dirent* e = readdir(bus)) {
    if (e->d_name[0] == '.') continue;
    const std::string dir = std::string("/sys/bus/hid/devices/") + e->d_name;
    // The trailing newline makes the match exact: without it a uniq ending in "-1" would also
    // match one ending in "-12".
    if (ReadFile(dir + "/uevent").find("HID_UNIQ=" + uniq + "\n") == std::string::npos) continue;
    if (DIR* raw = opendir((dir + "/hidraw").c_str())) {
      while (dirent* r = readdir(raw)) {
        if (std::strncmp(r->d_name, "hidraw", 6) != 0) continue;
        const std::string node = std::string("/dev/") + r->d_name;
        // sysfs can list the hidraw device before its /dev node exists, so the name counts only
        // once stat finds the node.
        struct stat st {};
        if (stat(node.c_str(), &st) == 0) found = node;
      }
      closedir(raw);
    }
  }
  closedir(bus);
  return found;
}

// Tells whether there is a daemon to wait for; without one, the waits below rely on sysfs and /dev
// alone.
bool UdevDaemonRuns() { return access("/run/udev/control", F_OK) == 0; }

}  // namespace

namespace {
// The slots fresh from the factory, as the simulated mouse holds them.
std::vector<std::vector<uint8_t>> FreshImages() {
  std::vector<std::vector<uint8_t>> images;
  for (int p = 1; p <= kProfiles; ++p) {
    const std::array<uint8_t, kBlock> image = sim::FactoryImage(static_cast<uint8_t>(p));
    images.emplace_back(image.begin(), image.end());
  }
  return images;
}
}  // namespace

VirtualMouse::VirtualMouse(Layout layout) : layout_(layout) {
  images_ = FreshImages();
  thread_ = std::thread([this] { Serve(); });
}

VirtualMouse::~VirtualMouse() {
  // The order matters: the nodes go while the thread still serves them, then the thread is stopped
  // and joined, and only then can the remaining retired descriptors be closed here without the
  // lock.
  Unplug();
  stop_ = true;
  thread_.join();
  for (int fd : retired_fds_) close(fd);
}

double VirtualMouse::Now() const {
  return std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
}

// The caller holds mutex_. The time is taken when the entry is logged, which for a set is after
// its reply was written.
void VirtualMouse::Log(WireEntry entry) {
  entry.ms = Now();
  wire_.push_back(std::move(entry));
}

// The caller holds mutex_. The nodes are first described in a local list and then created in that
// order, which becomes the index used in the wire log and by DeviceNodes().
bool VirtualMouse::CreateNodes(Mode mode) {
  std::vector<Node> nodes;
  auto add = [&](std::vector<uint8_t> descriptor, int interface, uint16_t product, bool event) {
    Node n;
    n.descriptor = std::move(descriptor);
    n.phys = "orvin-e2e/input" + std::to_string(interface);
    // The process ID and a counter that is never reset give each created node a fresh uniq, so a
    // lookup after a restart can't mistake the departing device for the new one.
    n.uniq = "orvin-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++serial_);
    n.product = product;
    n.has_event = event;
    nodes.push_back(std::move(n));
  };
  if (mode == Mode::kBootLoader) {
    add(kConfigCollection, 0, kBootLoaderProduct, false);
  } else if (layout_ == Layout::kSingleNode) {
    add(Join({&kMouseCollection, &kEventCollection, &kForeignCollection, &kConfigCollection}), 0,
        kApplicationProduct, true);
  } else {
    // Listed in this order: the foreign node first, the configuration last.
    add(kForeignCollection, 2, kApplicationProduct, false);
    add(Join({&kMouseCollection, &kEventCollection}), 1, kApplicationProduct, true);
    add(kConfigCollection, 0, kApplicationProduct, false);
  }
  for (Node& n : nodes) {
    // Non-blocking mode keeps a read from stalling the serving thread. Close-on-exec keeps the
    // udevadm child started by std::system from inheriting the descriptor and holding the device
    // open.
    n.fd = open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (n.fd < 0) {
      std::perror("virtual mouse: /dev/uhid");
      return false;
    }
    uhid_event ev{};
    ev.type = UHID_CREATE2;
    std::snprintf(reinterpret_cast<char*>(ev.u.create2.name), sizeof ev.u.create2.name,
                  "orvin virtual mouse");
    std::snprintf(reinterpret_cast<char*>(ev.u.create2.phys), sizeof ev.u.create2.phys, "%s",
                  n.phys.c_str());
    std::snprintf(reinterpret_cast<char*>(ev.u.create2.uniq), sizeof ev.u.create2.uniq, "%s",
                  n.uniq.c_str());
    ev.u.create2.rd_size = static_cast<uint16_t>(n.descriptor.size());
    ev.u.create2.bus = BUS_USB;
    ev.u.create2.vendor = kVendor;
    ev.u.create2.product = n.product;
    // The current firmware version goes into the device identity, so a device created after an
    // update shows the new version.
    ev.u.create2.version = firmware_version_;
    std::memcpy(ev.u.create2.rd_data, n.descriptor.data(), n.descriptor.size());
    if (!WriteEvent(n.fd, ev)) {
      std::perror("virtual mouse: UHID_CREATE2");
      close(n.fd);
      n.fd = -1;
      return false;
    }
    nodes_.push_back(n);
  }
  // The mode changes only after all nodes are in nodes_, so a thread woken in WaitForMode() finds
  // the complete list.
  mode_ = mode;
  changed_.notify_all();
  return true;
}

// The caller holds mutex_. Descriptors are retired rather than closed because the serving thread
// may be polling them at this moment; a closed number could be reused for something else under its
// feet.
void VirtualMouse::DestroyNodesLocked() {
  for (Node& n : nodes_) {
    uhid_event ev{};
    ev.type = UHID_DESTROY;
    WriteEvent(n.fd, ev);
    retired_fds_.push_back(n.fd);
  }
  nodes_.clear();
  mode_ = Mode::kAbsent;
  changed_.notify_all();
}

bool VirtualMouse::WaitForNodes(bool present, int timeout_ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::vector<std::string> uniqs;
  {
    // Only the uniq texts are copied under the lock. The scan below runs without it, so the
    // serving thread can answer requests the kernel makes while it sets the device up.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Node& n : nodes_) uniqs.push_back(n.uniq);
  }
  for (;;) {
    bool done = true;
    // A node is ready when "not found" differs from present: found when it should be there, or
    // missing when it should be gone. One node that isn't ready keeps the loop going.
    for (const std::string& u : uniqs) done = done && (HidrawNodeOf(u).empty() != present);
    if (done) break;
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The daemon sets a node up after the kernel made it; wait for that too.
  if (UdevDaemonRuns() && std::system("udevadm settle --timeout=10") != 0) return false;
  return true;
}

bool VirtualMouse::Plug(Mode mode) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Plugging in over a present device replaces it, so the new nodes never mix with the old ones.
    if (mode_ != Mode::kAbsent) DestroyNodesLocked();
    if (mode == Mode::kAbsent) return true;
    if (!CreateNodes(mode)) return false;
  }
  return WaitForNodes(true, 10000);
}

bool VirtualMouse::Unplug() {
  std::vector<std::string> uniqs;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The uniq texts must be collected first, because DestroyNodesLocked() empties nodes_ and they
    // are needed to watch the nodes disappear.
    for (const Node& n : nodes_) uniqs.push_back(n.uniq);
    // Cancels a scheduled restart, which would otherwise bring the device back after it was
    // unplugged.
    switch_due_ = false;
    DestroyNodesLocked();
  }
  // One deadline of 10 s covers all nodes together; the udev wait afterwards has its own limit.
  const auto until = Clock::now() + std::chrono::seconds(10);
  for (const std::string& u : uniqs) {
    while (!HidrawNodeOf(u).empty()) {
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (UdevDaemonRuns()) return std::system("udevadm settle --timeout=10") == 0;
  return true;
}

Mode VirtualMouse::mode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return mode_;
}

std::vector<std::string> VirtualMouse::DeviceNodes() const {
  std::vector<std::string> uniqs, out;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Node& n : nodes_) uniqs.push_back(n.uniq);
  }
  // The result has one entry per node; a node whose hidraw device isn't there yet gives an empty
  // string.
  for (const std::string& u : uniqs) out.push_back(HidrawNodeOf(u));
  return out;
}

bool VirtualMouse::WaitForMode(Mode mode, int timeout_ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked before sleeping, so a mode that was already reached returns at
    // once.
    if (!changed_.wait_until(lock, until, [&] { return mode_ == mode; })) return false;
  }
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  // The node wait gets what is left of the budget: with 5000 ms and a mode change after 1200 ms,
  // 3800 ms remain. At zero the nodes are still checked once.
  return WaitForNodes(mode != Mode::kAbsent, static_cast<int>(left > 0 ? left : 0));
}

bool VirtualMouse::SendEvent(uint8_t code, uint8_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    // The first node with the event collection sends the report. In boot loader mode or while
    // unplugged there is none, and the call returns false.
    if (!nodes_[i].has_event) continue;
    uhid_event ev{};
    ev.type = UHID_INPUT2;
    // The size is the ID plus 8 bytes; those after code and value stay zero from the
    // initialisation of ev.
    ev.u.input2.size = kEventSize;
    ev.u.input2.data[0] = kEventId;
    ev.u.input2.data[1] = code;
    ev.u.input2.data[2] = value;
    WireEntry e;
    e.kind = WireEntry::Kind::kInput;
    e.node = static_cast<int>(i);
    e.report_id = kEventId;
    e.bytes.assign(ev.u.input2.data, ev.u.input2.data + kEventSize);
    Log(std::move(e));
    return WriteEvent(nodes_[i].fd, ev);
  }
  return false;
}

// ---- faults and observation ------------------------------------------------

void VirtualMouse::FailSets(int n) {
  // These hooks replace the counter instead of adding to it, so FailSets(0) cancels failures still
  // outstanding.
  std::lock_guard<std::mutex> lock(mutex_);
  fail_sets_ = n;
}
void VirtualMouse::FailGets(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  fail_gets_ = n;
}
void VirtualMouse::IgnoreGets(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  ignore_gets_ = n;
}
void VirtualMouse::ScriptStatuses(std::vector<uint8_t> statuses) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A new script discards statuses left over from the previous one.
  scripted_.assign(statuses.begin(), statuses.end());
}
void VirtualMouse::Refuse(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  refuse_ = n;
}
void VirtualMouse::StayAwayAfterUpdate(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  stay_away_ = on;
}
void VirtualMouse::NoBootLoader(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  no_boot_loader_ = on;
}

std::vector<WireEntry> VirtualMouse::Wire() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return wire_;
}

std::vector<std::vector<uint8_t>> VirtualMouse::Sets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::vector<uint8_t>> out;
  for (const WireEntry& e : wire_) {
    // error describes the transfer, not the command: a frame the firmware refused with status 7 is
    // still listed, while one failed by FailSets() is not.
    if (e.kind == WireEntry::Kind::kSet && e.error == 0) out.push_back(e.bytes);
  }
  return out;
}

void VirtualMouse::ClearWire() {
  std::lock_guard<std::mutex> lock(mutex_);
  wire_.clear();
}

uint16_t VirtualMouse::firmware_version() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return firmware_version_;
}

std::vector<uint8_t> VirtualMouse::ProfileImage(int profile) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Profiles count from 1 and the vector from 0; a number outside 1 to 3 gives an empty result.
  if (profile < 1 || profile > kProfiles) return {};
  return images_[profile - 1];
}

std::vector<uint8_t> VirtualMouse::Block(int profile, int button) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = blocks_.find({profile, button});
  return it == blocks_.end() ? std::vector<uint8_t>{} : it->second;
}

std::vector<uint8_t> VirtualMouse::FirmwareImage() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Holds the last image that passed the finish check; a later upload that is incomplete doesn't
  // disturb it.
  return last_update_;
}

int VirtualMouse::updates() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return updates_;
}

// ---- the serving thread ----------------------------------------------------

void VirtualMouse::Serve() {
  while (!stop_) {
    std::vector<pollfd> fds;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // No poll is running at this point and the previous pass's descriptor list is gone, so
      // retired descriptors can be closed. Those retired by the switch below wait for the next
      // pass.
      for (int fd : retired_fds_) close(fd);
      retired_fds_.clear();
      if (switch_due_ && Clock::now() >= switch_at_) {
        // The re-enumeration of a restart: the old device goes, the new
        // one comes (or, for a mouse that stays away, nothing comes).
        switch_due_ = false;
        DestroyNodesLocked();
        if (switch_to_ != Mode::kAbsent) CreateNodes(switch_to_);
      }
      // The list is a snapshot in node order, so its index doubles as the node index in the log.
      for (const Node& n : nodes_) fds.push_back(pollfd{n.fd, POLLIN, 0});
    }
    if (fds.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    // The 20 ms limit bounds how long the thread takes to notice stop_, newly plugged nodes or a
    // restart that has come due.
    if (poll(fds.data(), fds.size(), 20) <= 0) continue;
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents & POLLIN) HandleNodeEvent(static_cast<int>(i), fds[i].fd);
    }
  }
}

void VirtualMouse::ReplySet(int fd, uint32_t id, int err) {
  uhid_event ev{};
  ev.type = UHID_SET_REPORT_REPLY;
  // The ID ties the reply to the kernel's waiting request, so it has to be the one from that
  // request.
  ev.u.set_report_reply.id = id;
  ev.u.set_report_reply.err = static_cast<uint16_t>(err);
  WriteEvent(fd, ev);
}

void VirtualMouse::ReplyGet(int fd, uint32_t id, int err, const std::vector<uint8_t>& data) {
  uhid_event ev{};
  ev.type = UHID_GET_REPORT_REPLY;
  ev.u.get_report_reply.id = id;
  ev.u.get_report_reply.err = static_cast<uint16_t>(err);
  // On an error the caller passes empty data, so the reply carries a size of zero.
  ev.u.get_report_reply.size = static_cast<uint16_t>(data.size());
  std::memcpy(ev.u.get_report_reply.data, data.data(), data.size());
  WriteEvent(fd, ev);
}

void VirtualMouse::HandleNodeEvent(int node_index, int fd) {
  uhid_event ev{};
  // Takes one event per call; further queued events keep the descriptor readable for the next
  // pass. Reading happens before the lock is taken, since it needs no shared state.
  const ssize_t n = read(fd, &ev, sizeof ev);
  if (n <= 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (ev.type == UHID_SET_REPORT) {
    const auto& r = ev.u.set_report;
    WireEntry e;
    e.kind = WireEntry::Kind::kSet;
    e.node = node_index;
    e.report_id = r.rnum;
    // hidraw hands the report over with its ID in byte 0.
    e.bytes.assign(r.data, r.data + std::min<size_t>(r.size, UHID_DATA_MAX));
    if (r.rtype != UHID_FEATURE_REPORT) {
      e.error = EIO;
    } else if (fail_sets_ > 0) {
      --fail_sets_;
      e.error = EIO;
    }
    // The command runs before the reply, so its acknowledgement is ready when the writer's call
    // returns. A failed set skips it and leaves the earlier pending_ in place.
    if (e.error == 0) Execute(e.bytes.data(), e.bytes.size());
    // The lock is held across reply and log entry, so a test that calls Wire() once its write has
    // returned finds the frame there.
    ReplySet(fd, r.id, e.error);
    Log(std::move(e));
  } else if (ev.type == UHID_GET_REPORT) {
    const auto& r = ev.u.get_report;
    WireEntry e;
    e.kind = WireEntry::Kind::kGet;
    e.node = node_index;
    e.report_id = r.rnum;
    // This comes before the other checks: an ignored get consumes no scripted status, leaves
    // pending_ unread and can't trigger a restart.
    if (ignore_gets_ > 0) {
      --ignore_gets_;
      e.error = ETIMEDOUT;  // no reply: the kernel gives up on its own
      Log(std::move(e));
      return;
    }
    // Zero stands for an unknown report ID and ends in EIO below, without using up fail_gets_.
    size_t size = 0;
    if (r.rnum == kCommandId) size = kCommandSize;
    if (r.rnum == kDataId) size = kDataSize;
    if (r.rnum == kForeignId) size = kForeignSize;
    if (size == 0 || r.rtype != UHID_FEATURE_REPORT) {
      e.error = EIO;
    } else if (fail_gets_ > 0) {
      --fail_gets_;
      e.error = EIO;
    }
    std::vector<uint8_t> data;
    if (e.error == 0) {
      data.assign(size, 0);
      data[0] = r.rnum;
      // The foreign report returns its ID and zeros; it neither reads the acknowledgement nor
      // consumes a scripted status.
      if (r.rnum != kForeignId) {
        uint8_t status = pending_.status;
        // A scripted status replaces only the byte sent out. pending_.status stays, so the real
        // status appears once the script is empty.
        if (!scripted_.empty()) {
          status = scripted_.front();
          scripted_.pop_front();
        }
        data[1] = status;
        // Starts at 2 because the ID and status fill bytes 0 and 1. Report 0xA1 carries the answer
        // only up to byte 63, so a full 1024-byte block has to be read through 0xA0. Before the
        // first command the answer is empty and the bytes stay zero.
        for (size_t i = 2; i < size && i < pending_.answer.size(); ++i)
          data[i] = pending_.answer[i];
        // The check uses the status sent out, so scripted statuses other than 1 postpone the
        // restart until a get reports acceptance.
        if (status == kAccepted && (pending_.after_read_enter || pending_.after_read_finish)) {
          // The acknowledgement is out: now the mouse restarts.
          switch_to_ = pending_.after_read_enter
                           ? (no_boot_loader_ ? Mode::kAbsent : Mode::kBootLoader)
                           : (stay_away_ ? Mode::kAbsent : Mode::kApplication);
          switch_due_ = true;
          // The delay lets the reader finish with the node before it disappears. The flags are
          // cleared next so that a second read can't push the deadline back.
          switch_at_ = Clock::now() + std::chrono::milliseconds(100);
          pending_.after_read_enter = pending_.after_read_finish = false;
        }
      }
    }
    ReplyGet(fd, r.id, e.error, data);
    e.bytes = data;
    Log(std::move(e));
  }
  // UHID_START, STOP, OPEN, CLOSE and OUTPUT need no answer.
}

// ---- the firmware ----------------------------------------------------------

void VirtualMouse::Execute(const uint8_t* frame, size_t len) {
  Pending p;
  p.answer.assign(kDataSize, 0);
  // A command starts out refused, and the handlers only ever raise it to accepted, so unknown
  // codes and bad arguments need no handling of their own.
  p.status = kRefused;
  // A forced refusal skips the handlers, so the command changes no settings, blocks or pages.
  if (refuse_ > 0) {
    --refuse_;
  } else if (mode_ == Mode::kBootLoader) {
    ExecuteBootLoader(frame, len, &p);
  } else {
    ExecuteApplication(frame, len, &p);
  }
  // Replaces the previous result even if it was never read, including a restart that was still
  // waiting for its read.
  pending_ = std::move(p);
}

void VirtualMouse::ExecuteApplication(const uint8_t* f, size_t len, Pending* p) {
  const uint8_t code = len > 1 ? f[1] : 0;
  const uint8_t sub = len > 2 ? f[2] : 0;
  const int profile = len > 5 ? f[5] : 0;
  const bool profile_ok = profile >= 1 && profile <= kProfiles;
  uint8_t* answer = p->answer.data();
  auto accept = [&] { p->status = kAccepted; };

  if (f[0] == kCommandId && len == kCommandSize) {
    switch (code) {
      case 0x02:  // version query
        answer[16] = firmware_version_ & 0xFF;
        answer[17] = firmware_version_ >> 8;
        answer[18] = boot_loader_version_ & 0xFF;
        answer[19] = boot_loader_version_ >> 8;
        accept();
        break;
      case 0x0D:  // one parameter of one profile
        if (sub >= 1 && sub <= 4 && profile_ok) {
          parameters_[{profile, sub}] = f[6];
          // A whole-profile read shows what a parameter command stored.
          std::vector<uint8_t>& img = images_[profile - 1];
          if (sub == 1) img[sim::image::kRateCode] = f[6];
          if (sub == 2) img[sim::image::kResponseTime] = f[6];
          if (sub == 4) img[sim::image::kLiftOff] = f[6];
          accept();
        }
        break;
      case 0x2C:  // LEDs
        if (sub == 0x0A || sub == 0x0B) {
          led_on_ = sub == 0x0A;
          accept();
        }
        break;
      case 0x0B:  // profile slots
        switch (sub) {
          case 0x01:  // reset to defaults
          case 0x05:  // add
          case 0x06:  // delete
            if (profile_ok) accept();
            break;
          case 0x02:  // sync
            if (profile >= 1 && profile <= 6) accept();
            break;
          case 0x03:
            answer[16] = current_profile_;
            accept();
            break;
          case 0x04:
            if (profile_ok) {
              current_profile_ = static_cast<uint8_t>(profile);
              accept();
            }
            break;
          case 0x07:  // hand out a profile image
            if (profile_ok) {
              std::copy(images_[profile - 1].begin(), images_[profile - 1].end(),
                        answer + kPayload);
              accept();
            }
            break;
          case 0x09:
            answer[16] = profile_count_;
            accept();
            break;
          case 0x0A: {  // copy
            const int to = f[6];
            if (profile_ok && to >= 1 && to <= kProfiles) {
              images_[to - 1] = images_[profile - 1];
              accept();
            }
            break;
          }
          default: break;
        }
        break;
      case 0x0C:  // lighting, saved
        lighting_saved_.assign(f, f + len);
        accept();
        break;
      case 0x3C:  // lighting, shown only
        lighting_preview_.assign(f, f + len);
        accept();
        break;
      case 0x0E:  // factory reset
        parameters_.clear();
        images_ = FreshImages();
        blocks_.clear();
        current_profile_ = 1;
        accept();
        break;
      case 0x0A:  // one button, or a launch
        if (profile_ok) accept();
        break;
      case 0x25: {  // hand out a button's block
        if (profile_ok) {
          auto it = blocks_.find({profile, sub});
          if (it != blocks_.end())
            std::copy(it->second.begin(), it->second.end(), answer + kPayload);
          accept();
        }
        break;
      }
      case 0x3A:  // restart into the boot loader
        if (std::memcmp(f + 5, kEnterGuard, sizeof kEnterGuard) == 0) {
          p->after_read_enter = true;
          accept();
        }
        break;
      default: break;
    }
    return;
  }
  if (f[0] == kDataId && len == kDataSize) {
    const uint8_t* payload = f + kPayload;
    switch (code) {
      case 0x0B:  // a whole profile image
      case 0x0A:  // all buttons, as a profile image
        if ((code == 0x0B ? sub == 0x17 : sub == 0x1F) && profile_ok) {
          images_[profile - 1].assign(payload, payload + kBlock);
          accept();
        }
        break;
      case 0x0D:  // performance settings, kept in the profile's image
        if (sub == 0x1F && profile_ok) {
          namespace image = sim::image;
          std::vector<uint8_t>& img = images_[profile - 1];
          img[image::kRateCode] = f[16];
          img[image::kResponseTime] = f[17];
          img[image::kLiftOff] = f[19];
          img[image::kStageCount] = f[20];
          img[image::kActiveStage] = f[21];
          for (size_t n = 0; n < 6; ++n) {
            uint8_t* colour = img.data() + image::kStageColour[n];
            std::copy(f + 50 + 5 * n, f + 53 + 5 * n, colour);
            colour[3] = image::kColourMark;
            colour[4] = static_cast<uint8_t>(n + 1);
            uint8_t* resolution = img.data() + image::kStageResolution[n];
            resolution[0] = 0;
            std::copy(f + 22 + 4 * n, f + 26 + 4 * n, resolution + 1);
          }
          accept();
        }
        break;
      case 0x21: {  // a button's block, with its sum
        uint16_t sum = 0;
        for (size_t i = 0; i < kBlock; ++i) sum = static_cast<uint16_t>(sum + payload[i]);
        if (profile_ok && sum == Le16(f + 7)) {
          blocks_[{profile, sub}].assign(payload, payload + kBlock);
          accept();
        }
        break;
      }
      default: break;
    }
  }
}

void VirtualMouse::ExecuteBootLoader(const uint8_t* f, size_t len, Pending* p) {
  // The boot loader takes only full data reports; a 0xA1 command, the version query included,
  // keeps the refused status.
  if (f[0] != kDataId || len != kDataSize) return;
  const uint8_t* payload = f + kPayload;
  switch (f[1]) {
    case 0x03:  // begin: page count and image sum
      bl_pages_expected_ = payload[0];
      bl_sum_expected_ = Le32(payload + 1);
      // A new begin drops pages left from an earlier upload, so an interrupted update can start
      // over.
      bl_image_.clear();
      p->status = kAccepted;
      break;
    case 0x06: {  // one page, numbered from 12, with its sum
      // The number of pages already stored gives the next expected one: with none stored f[2] must
      // be 12, with one stored 13. A skipped or repeated page is refused and nothing is added, so
      // the right page can still follow.
      const size_t k = bl_image_.size() / kBlock;
      uint16_t sum = 0;
      for (size_t i = 0; i < kBlock; ++i) sum = static_cast<uint16_t>(sum + payload[i]);
      // A page count of -1 means no upload is open, so pages sent without a begin are refused.
      if (bl_pages_expected_ >= 0 && static_cast<int>(k) < bl_pages_expected_ && f[2] == 12 + k &&
          sum == Le16(f + 3)) {
        bl_image_.insert(bl_image_.end(), payload, payload + kBlock);
        p->status = kAccepted;
      }
      break;
    }
    case 0x09: {  // finish: every page there and the whole sum right
      uint32_t sum = 0;
      // Unlike the page sums, this one is 32 bits wide and covers the whole image; an upload
      // announced with 2 pages must also hold exactly 2048 bytes.
      for (uint8_t b : bl_image_) sum += b;
      if (bl_pages_expected_ >= 0 &&
          bl_image_.size() == static_cast<size_t>(bl_pages_expected_) * kBlock &&
          sum == bl_sum_expected_) {
        last_update_ = bl_image_;
        ++updates_;
        firmware_version_ = kUpdatedFirmware;
        // The restart waits for the read of this acknowledgement, as with the enter command; the
        // new version is already set by the time the device is recreated.
        p->after_read_finish = true;
        p->status = kAccepted;
      }
      // Closes the upload whether or not the check passed, so further pages or another finish are
      // refused until a new begin.
      bl_pages_expected_ = -1;
      break;
    }
    default: break;
  }
}

}  // namespace orvin::e2e
