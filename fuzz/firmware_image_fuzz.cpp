// A firmware image file as orvinctl reads it, then laid out in pages the
// way Update_firmware copies it for the update thread, with the sums the
// boot loader is sent.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "firmware/boot_loader.h"
#include "firmware/update.h"
#include "fuzz/fuzz_check.h"
#include "tools/firmware_image.h"

using namespace orvin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
  const std::optional<std::vector<uint8_t>> bytes = tools::ReadFirmwareImage(file);
  FUZZ_CHECK(bytes && bytes->size() == size);
  FUZZ_CHECK(size == 0 || std::memcmp(bytes->data(), data, size) == 0);
  if (size > firmware::kMaxImageBytes) return 0;  // refused with 2 before anything is sent

  const uint32_t n = static_cast<uint32_t>(size);
  std::unique_ptr<firmware::FirmwareImage> image = firmware::MakeFirmwareImage(n, bytes->data());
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
