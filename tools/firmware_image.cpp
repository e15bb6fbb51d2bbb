/*
 * Copies the stream into a vector through buffer iterators, which skip no whitespace; empty input
 * gives an empty vector, not nullopt.
 */
#include "tools/firmware_image.h"

#include <iterator>

namespace orvin::tools {

std::optional<std::vector<uint8_t>> ReadFirmwareImage(std::istream& in) {
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return image;
}

}  // namespace orvin::tools
