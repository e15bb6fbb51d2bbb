// Reading a firmware image file for `orvinctl firmware update`: its bytes
// as they stand. The size limit is the library's (Update_firmware answers 2
// for an image over 100 pages), so nothing here judges the contents.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <vector>

namespace orvin::tools {

// Every byte of the stream; nullopt when reading fails part-way.
std::optional<std::vector<uint8_t>> ReadFirmwareImage(std::istream& in);

}  // namespace orvin::tools
