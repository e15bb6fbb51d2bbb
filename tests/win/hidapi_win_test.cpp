// SPDX-License-Identifier: MIT
// The hidapi entry points of the Windows build against the HID devices of
// the system they run on (under wine: its virtual mouse and keyboard).
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "device/hid_api.h"
#include "device/protocol.h"

namespace orvin::test {
namespace {

// Copies the text at once, since a later hidapi call may replace it, and lets == compare contents
// instead of pointers. A null device asks for the last error not tied to an open device.
std::wstring ErrorText(hid_device* dev) { return hid_error(dev); }

class WindowsHidapiTest : public ::testing::Test {
 protected:
  // Devices and lists obtained in a test must be released in its body, before TearDown ends
  // hidapi.
  void SetUp() override { ASSERT_EQ(hid_init(), 0); }
  void TearDown() override { EXPECT_EQ(hid_exit(), 0); }
};

TEST_F(WindowsHidapiTest, EnumerationDescribesEveryCollectionAndFilters) {
  // Zero for both ids matches any device.
  hid_device_info* all = hid_enumerate(0, 0);
  ASSERT_NE(all, nullptr) << "the system presents no HID device";
  for (const hid_device_info* d = all; d != nullptr; d = d->next) {
    ASSERT_NE(d->path, nullptr);
    EXPECT_NE(std::string(d->path), "");
    EXPECT_NE(d->vendor_id, 0) << d->path;
    EXPECT_NE(d->usage_page, 0) << d->path;
    EXPECT_NE(d->manufacturer_string, nullptr) << d->path;
    EXPECT_NE(d->product_string, nullptr) << d->path;
    EXPECT_NE(d->serial_number, nullptr) << d->path;
  }
  // A vendor and product filter keeps exactly that device's collections.
  const unsigned short vid = all->vendor_id, pid = all->product_id;
  // The unfiltered list gives the expected count: if its ids run A, A, B, filtering by A must
  // return two entries, neither dropping a collection nor adding B.
  int expected = 0;
  for (const hid_device_info* d = all; d != nullptr; d = d->next) {
    if (d->vendor_id == vid && d->product_id == pid) ++expected;
  }
  hid_device_info* one = hid_enumerate(vid, pid);
  int got = 0;
  for (const hid_device_info* d = one; d != nullptr; d = d->next, ++got) {
    EXPECT_EQ(d->vendor_id, vid);
    EXPECT_EQ(d->product_id, pid);
  }
  EXPECT_EQ(got, expected);
  hid_free_enumeration(one);
  hid_free_enumeration(all);

  // An empty result is a null list and also leaves an error text. This holds only while the mouse
  // is not attached.
  EXPECT_EQ(hid_enumerate(protocol::kVendorId, protocol::kProductApplication), nullptr);
  EXPECT_NE(ErrorText(nullptr), L"Success");
}

TEST_F(WindowsHidapiTest, OpenedDeviceAnswersStringsAndTimedReads) {
  hid_device_info* all = hid_enumerate(0, 0);
  ASSERT_NE(all, nullptr);
  hid_device* dev = hid_open_path(all->path);
  ASSERT_NE(dev, nullptr) << all->path;
  wchar_t text[128];
  // Lengths are counted in wide characters, not bytes.
  EXPECT_EQ(hid_get_product_string(dev, text, 128), 0);
  EXPECT_EQ(std::wstring(text), std::wstring(all->product_string));
  EXPECT_EQ(hid_get_manufacturer_string(dev, text, 128), 0);
  EXPECT_EQ(std::wstring(text), std::wstring(all->manufacturer_string));
  // A short buffer is filled and terminated within its length.
  wchar_t two[2] = {L'x', L'x'};
  EXPECT_EQ(hid_get_product_string(dev, two, 2), 0);
  EXPECT_EQ(two[1], L'\0');
  // With length 0 there is no room even for the terminator, so the call fails.
  EXPECT_EQ(hid_get_product_string(dev, text, 0), -1);

  unsigned char report[64] = {};
  // A timeout returns 0, and an error would return -1.
  EXPECT_EQ(hid_read_timeout(dev, report, sizeof report, 10), 0) << "no input is pending";
  // Must come before hid_read, which otherwise waits without limit for input.
  EXPECT_EQ(hid_set_nonblocking(dev, 1), 0);
  EXPECT_EQ(hid_read(dev, report, sizeof report), 0);
  // The calls that succeeded since have replaced the error of the zero-length request.
  EXPECT_EQ(ErrorText(dev), L"Success");
  hid_close(dev);
  hid_free_enumeration(all);
}

TEST_F(WindowsHidapiTest, FailuresAreReportedWithTheirText) {
  EXPECT_EQ(hid_open_path("\\\\?\\HID#VID_0000&PID_0000#no-such-device"), nullptr);
  // No device was opened, so the text is read through null, before the next failing call can
  // replace it.
  EXPECT_NE(ErrorText(nullptr).find(L"CreateFile"), std::wstring::npos);
  EXPECT_EQ(hid_open_path(nullptr), nullptr);
  // The exported hid_open picks only the mouse's event collection, which
  // no device here has.
  hid_device_info* all = hid_enumerate(0, 0);
  ASSERT_NE(all, nullptr);
  // These ids belong to a device that is present, so null here comes from the choice of collection
  // and not from an unknown id.
  EXPECT_EQ(hid_open(all->vendor_id, all->product_id, nullptr), nullptr);
  EXPECT_EQ(hid_open(protocol::kVendorId, protocol::kProductApplication, nullptr), nullptr);
  hid_free_enumeration(all);
  EXPECT_EQ(hid_read(nullptr, nullptr, 0), -1);
  hid_close(nullptr);
}

}  // namespace
}  // namespace orvin::test
