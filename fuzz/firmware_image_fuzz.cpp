// SPDX-License-Identifier: MIT
// A firmware image file as orvinctl reads it (capped at 100 pages), then
// laid out in pages the way Update_firmware copies it for the update
// thread, with the sums the boot loader is sent.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "firmware/boot_loader.h"
#include "firmware/update.h"
#include "forms/file_io.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_file.h"

using namespace orvin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFile file(data, size);
  FUZZ_CHECK(file.ok());
  std::vector<uint8_t> bytes;
  try {
    bytes = forms::ReadFileCapped(file.path(), forms::kFirmwareFileCap);
  } catch (const forms::FileError& e) {
    // Only an image over the cap is refused.
    FUZZ_CHECK(e.kind() == forms::FileError::Kind::kTooLarge && size > forms::kFirmwareFileCap);
    return 0;
  }
  FUZZ_CHECK(bytes.size() == size);
  FUZZ_CHECK(size == 0 || std::memcmp(bytes.data(), data, size) == 0);

  const uint32_t n = static_cast<uint32_t>(size);
  std::unique_ptr<firmware::FirmwareImage> image = firmware::MakeFirmwareImage(n, bytes.data());
  FUZZ_CHECK(image != nullptr);
  const size_t pages = firmware::PageCountFor(n);
  FUZZ_CHECK(image->page_count() == pages && pages <= firmware::kMaxPages);
  FUZZ_CHECK(size == 0 || std::memcmp(image->page(0), data, size) == 0);
  // A last page that the file does not fill is zero-filled.
  for (size_t i = size; i < pages * firmware::kPageSize; ++i) FUZZ_CHECK(image->page(0)[i] == 0);
  firmware::ImageChecksum(image->page(0), pages);
  for (size_t k = 0; k < pages; ++k) firmware::PageChecksum(image->page(k));
  return 0;
}
