// SPDX-License-Identifier: MIT
#include "device/hid_select.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/protocol.h"

namespace orvin::test {
namespace {

// A listing handed out by the fake enumerate below; what was opened and
// freed is recorded.
struct Listing {
  std::vector<hid_device_info> entries;
  std::vector<std::string> opened;
  int enumerations = 0;
  int frees = 0;
};
// OpenFirstCollection takes plain function pointers, which cannot capture, so the fakes find the
// current case's listing here. It must be set before the call, since the fakes dereference it
// unchecked.
Listing* g_listing = nullptr;
// A marker compared by address only; nothing here dereferences it.
hid_device* const kOpened = reinterpret_cast<hid_device*>(0x1);

// Ignores the vendor and product asked for and hands back every entry, so the code under test has
// to filter for itself. Nodes are the vector's own elements, linked on each call; resizing the
// vector afterwards would leave the links dangling. Writing i + 1 < size() keeps an empty vector
// from wrapping below zero.
hid_device_info* Enumerate(unsigned short, unsigned short) {
  ++g_listing->enumerations;
  auto& e = g_listing->entries;
  for (size_t i = 0; i + 1 < e.size(); ++i) e[i].next = &e[i + 1];
  if (!e.empty()) e.back().next = nullptr;
  return e.empty() ? nullptr : &e[0];
}
void Free(hid_device_info*) { ++g_listing->frees; }
// The path is recorded before the outcome is decided, so a failed attempt shows up in opened as
// well.
hid_device* OpenPath(const char* path) {
  g_listing->opened.push_back(path);
  return std::string(path) == "missing" ? nullptr : kOpened;
}

hid_device_info Entry(const char* path, uint16_t vid, uint16_t pid, uint16_t page, uint16_t usage,
                      const wchar_t* serial = nullptr) {
  hid_device_info info{};
  info.path = const_cast<char*>(path);
  info.vendor_id = vid;
  info.product_id = pid;
  info.usage_page = page;
  info.usage = usage;
  info.serial_number = const_cast<wchar_t*>(serial);
  return info;
}

constexpr uint16_t kVid = protocol::kVendorId;
constexpr uint16_t kPid = protocol::kProductApplication;
constexpr uint16_t kEvent = protocol::kEventUsagePage;

TEST(HidOpenSelectionTest, OpensTheFirstEventCollectionOfTheGivenDevice) {
  struct Case {
    const char* what;
    std::vector<hid_device_info> entries;
    const wchar_t* serial;
    std::vector<std::string> expect_opened;
  };
  // expect_opened lists every attempt, in order. In the last case "missing" fails and "event" must
  // not be tried after it; in the serial case "a" (S1) is passed over, "b" (S2) is opened and "c",
  // which has no serial, is not reached.
  const Case cases[] = {
      {"event collection after others",
       {Entry("cfg", kVid, kPid, protocol::kConfigUsagePage, protocol::kConfigUsage),
        Entry("other", kVid, kPid, kEvent, 2), Entry("event", kVid, kPid, kEvent, 1),
        Entry("second", kVid, kPid, kEvent, 1)},
       nullptr,
       {"event"}},
      {"another product's event collection is not taken",
       {Entry("boot", kVid, protocol::kProductBootLoader, kEvent, 1),
        Entry("event", kVid, kPid, kEvent, 1)},
       nullptr,
       {"event"}},
      {"serial number must match",
       {Entry("a", kVid, kPid, kEvent, 1, L"S1"), Entry("b", kVid, kPid, kEvent, 1, L"S2"),
        Entry("c", kVid, kPid, kEvent, 1)},
       L"S2",
       {"b"}},
      {"no entry with that serial", {Entry("a", kVid, kPid, kEvent, 1)}, L"S1", {}},
      {"no event collection",
       {Entry("cfg", kVid, kPid, protocol::kConfigUsagePage, 2)},
       nullptr,
       {}},
      {"nothing listed", {}, nullptr, {}},
      {"first match cannot be opened",
       {Entry("missing", kVid, kPid, kEvent, 1), Entry("event", kVid, kPid, kEvent, 1)},
       nullptr,
       {"missing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Listing listing;
    listing.entries = c.entries;
    g_listing = &listing;
    const device::HidEnumerationCalls calls{Enumerate, Free, OpenPath};
    hid_device* dev = device::OpenFirstCollection(calls, kVid, kPid, c.serial, kEvent, 1);
    EXPECT_EQ(listing.opened, c.expect_opened);
    // An attempt on "missing" counts as opened yet yields no device, so both conditions are
    // needed.
    const bool expect_device = !c.expect_opened.empty() && c.expect_opened[0] != "missing";
    EXPECT_EQ(dev, expect_device ? kOpened : nullptr);
    EXPECT_EQ(listing.enumerations, 1);
    // The list is freed exactly once, even when nothing matched or the open failed; a null list is
    // not passed to Free at all.
    EXPECT_EQ(listing.frees, c.entries.empty() ? 0 : 1);
    g_listing = nullptr;
  }
}

}  // namespace
}  // namespace orvin::test
