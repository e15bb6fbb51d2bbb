// SPDX-License-Identifier: MIT
// A virtual orvin mouse on the kernel's uhid driver.
//
// The kernel enumerates it like a USB mouse: hid-generic binds it, hidraw
// gives it nodes, udev announces them. It answers the feature reports the
// library sends with a small firmware of its own: every written frame
// prepares an acknowledgement (status in byte 1, answers from byte 16) that
// the next get-feature of either report hands out, and the state behind
// the answers (settings, three profile images, macro blocks, the boot
// loader's pages) is kept so that what is written can be read back.
//
// Layouts: the whole mouse on one hidraw node, or split over several
// nodes as a USB device with one HID interface per collection presents it,
// with a foreign vendor collection of the same mouse on a node of its own
// that the search must skip. The boot loader is one node, product 0x2A16.
//
// One thread serves every node. A test drives faults through the hooks
// below and reads the wire log: every frame as the kernel delivered it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvin::e2e {

enum class Layout {
  kSingleNode,  // mouse, event, foreign and configuration collections on one node
  kSplit,       // a foreign node, an event node, then the configuration node
};

enum class Mode { kAbsent, kApplication, kBootLoader };

// One transfer as the mouse saw it.
struct WireEntry {
  enum class Kind { kSet, kGet, kInput };
  Kind kind = Kind::kSet;
  int node = 0;  // index of the node in the current mode's list
  uint8_t report_id = 0;
  std::vector<uint8_t> bytes;  // set: the frame as delivered; get: what was answered
  int error = 0;               // non-zero: the mouse failed the transfer
  double ms = 0;               // since the mouse started
};

class VirtualMouse {
 public:
  static constexpr uint16_t kVendor = 0x3F1C;
  static constexpr uint16_t kApplicationProduct = 0x2A17;
  static constexpr uint16_t kBootLoaderProduct = 0x2A16;
  // The guard the firmware wants in bytes 5 to 7 before it leaves
  // application mode.
  static constexpr uint8_t kEnterGuard[3] = {0x5A, 0xA5, 0x3C};

  explicit VirtualMouse(Layout layout = Layout::kSingleNode);
  ~VirtualMouse();
  VirtualMouse(const VirtualMouse&) = delete;
  VirtualMouse& operator=(const VirtualMouse&) = delete;

  // ---- presence ------------------------------------------------------------
  // Creates the nodes of the mode and waits until their hidraw nodes exist
  // (and, with a udev daemon running, until it has handled them). false
  // when the kernel did not enumerate them within 10 s.
  bool Plug(Mode mode = Mode::kApplication);
  // Destroys every node and waits until the hidraw nodes are gone.
  bool Unplug();
  Mode mode() const;
  // The /dev/hidrawN nodes of the current mode, in node order.
  std::vector<std::string> DeviceNodes() const;
  // Waits until mode() is mode and its nodes are ready; false on timeout.
  bool WaitForMode(Mode mode, int timeout_ms);

  // ---- the mouse's own events ---------------------------------------------
  // Sends one 9-byte input report (ID 3, code, value) on the event collection.
  bool SendEvent(uint8_t code, uint8_t value);

  // ---- fault hooks ---------------------------------------------------------
  // The next n set-feature (get-feature) calls fail: the kernel returns EIO.
  void FailSets(int n);
  void FailGets(int n);
  // The next n get-feature calls get no answer at all (the kernel gives up).
  void IgnoreGets(int n);
  // The next acknowledgements report these statuses, one per get-feature
  // ({3, 3}: busy twice, then the real answer).
  void ScriptStatuses(std::vector<uint8_t> statuses);
  // The next n commands are refused (status 7).
  void Refuse(int n);
  // After the firmware write the mouse stays away instead of coming back.
  void StayAwayAfterUpdate(bool on);
  // The boot loader stays away after the enter command.
  void NoBootLoader(bool on);

  // ---- observation ---------------------------------------------------------
  std::vector<WireEntry> Wire() const;
  std::vector<std::vector<uint8_t>> Sets() const;  // frames written, in order
  void ClearWire();

  // ---- state ---------------------------------------------------------------
  uint16_t firmware_version() const;
  std::vector<uint8_t> ProfileImage(int profile) const;       // 1024 bytes
  std::vector<uint8_t> Block(int profile, int button) const;  // 1024 bytes, empty if none
  std::vector<uint8_t> FirmwareImage() const;                 // the pages of the last update
  int updates() const;  // firmware writes finished with a good sum

 private:
  struct Node {
    int fd = -1;
    std::string uniq;
    std::vector<uint8_t> descriptor;
    std::string phys;
    uint16_t product = 0;
    bool has_event = false;
  };
  struct Pending {
    uint8_t status = 0;
    std::vector<uint8_t> answer;     // 1041 bytes, bytes 0 and 1 unused
    bool after_read_enter = false;   // enter the boot loader once read
    bool after_read_finish = false;  // restart into application mode once read
  };

  bool CreateNodes(Mode mode);
  void DestroyNodesLocked();
  bool WaitForNodes(bool present, int timeout_ms);
  void Serve();
  void HandleNodeEvent(int node_index, int fd);
  void ReplySet(int fd, uint32_t id, int err);
  void ReplyGet(int fd, uint32_t id, int err, const std::vector<uint8_t>& data);
  void Execute(const uint8_t* frame, size_t len);
  void ExecuteApplication(const uint8_t* frame, size_t len, Pending* p);
  void ExecuteBootLoader(const uint8_t* frame, size_t len, Pending* p);
  void Log(WireEntry entry);
  double Now() const;

  const Layout layout_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Mode mode_ = Mode::kAbsent;
  std::vector<Node> nodes_;
  std::vector<int> retired_fds_;  // destroyed nodes' fds, closed by the thread
  int serial_ = 0;
  Pending pending_;
  // Deferred re-enumeration, done by the serving thread.
  Mode switch_to_ = Mode::kAbsent;
  bool switch_due_ = false;
  std::chrono::steady_clock::time_point switch_at_{};

  int fail_sets_ = 0, fail_gets_ = 0, ignore_gets_ = 0, refuse_ = 0;
  std::deque<uint8_t> scripted_;
  bool stay_away_ = false, no_boot_loader_ = false;
  std::vector<WireEntry> wire_;

  // The mouse's state.
  uint16_t firmware_version_ = 0x0105;
  uint16_t boot_loader_version_ = 0x0102;
  uint8_t current_profile_ = 1;
  uint8_t profile_count_ = 3;
  bool led_on_ = true;
  std::map<std::pair<int, int>, uint8_t> parameters_;           // (profile, value id) -> value
  std::vector<std::vector<uint8_t>> images_;                    // profiles 1 to 3
  std::map<std::pair<int, int>, std::vector<uint8_t>> blocks_;  // (profile, button)
  std::vector<uint8_t> lighting_saved_, lighting_preview_;
  // Boot loader.
  int bl_pages_expected_ = -1;
  uint32_t bl_sum_expected_ = 0;
  std::vector<uint8_t> bl_image_;
  std::vector<uint8_t> last_update_;
  int updates_ = 0;

  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace orvin::e2e
