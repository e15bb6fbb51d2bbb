// SPDX-License-Identifier: MIT
// Device model of the simulated mouse: what it stores per profile slot.
//
// Per profile it keeps the 1024-byte profile image (written whole with data
// report 0x0B/0x17 or 0x0A/0x1F, one button at a time with command 0x0A)
// and per profile and button index the 1024-byte block written with data
// report 0x21. It answers the image request 0x0B/0x07 and the block request
// 0x25 with what it holds. A block whose sum does not match its bytes is
// refused with status 0 and not stored. A new mouse holds the default
// profile in slots 1 to 3 and no blocks; a block never written reads as
// zeros.
//
// The image is the one record of a profile's settings: the settings model
// patches it for the single-value, performance and stored-lighting
// commands, so every read of the profile shows what was last written by
// any command. Resetting a profile or the whole mouse brings back the
// default image and drops the profile's blocks; copying a profile copies
// its image and its blocks.
//
// Tests may plant any image or block (a hostile event count included) and
// read back what the mouse holds. All access is under the mouse's lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

namespace orvin::sim {

class SimMouse;

class ProfileStore {
 public:
  using Image = std::array<uint8_t, 1024>;
  using Block = std::array<uint8_t, 1024>;

  explicit ProfileStore(SimMouse& mouse);
  // Back to the state of a new mouse.
  void Reset();

  // The image held for a profile (zeros for a slot never filled).
  Image image(uint8_t profile) const;
  // The block held for a button of a profile, and whether one was stored.
  Block block(uint8_t profile, uint8_t buttonIndex) const;
  bool HasBlock(uint8_t profile, uint8_t buttonIndex) const;
  // Number of blocks accepted since the last Reset.
  size_t blocks_stored() const;

  // The firmware's side of the slot commands.
  void ResetProfile(uint8_t profile);
  void CopyProfile(uint8_t from, uint8_t to);
  // Default images in slots 1 to 3, no blocks (test hooks stay).
  void FactoryReset();
  // The image a command patches in place; the caller holds the mouse's
  // lock. A slot never filled starts as zeros.
  Image& MutableImage(uint8_t profile);
  static Image DefaultImage(uint8_t profile);

  // Everything the mouse keeps, for the state file.
  using BlockKey = std::pair<uint8_t, uint8_t>;  // profile, button index
  std::map<uint8_t, Image> images() const;
  std::map<BlockKey, Block> blocks() const;
  void Restore(std::map<uint8_t, Image> images, std::map<BlockKey, Block> blocks);

  // Test hooks: make the mouse hold these bytes, whatever they say.
  void PlantImage(uint8_t profile, const Image& image);
  void PlantBlock(uint8_t profile, uint8_t buttonIndex, const Block& block);
  // The next count block writes for this button index are refused with
  // status 0 (the block is not stored).
  void RefuseBlockWrites(uint8_t buttonIndex, int count);

 private:
  SimMouse& mouse_;
  std::map<uint8_t, Image> images_;
  std::map<BlockKey, Block> blocks_;
  std::map<uint8_t, int> refusals_;
  size_t blocks_stored_ = 0;
};

}  // namespace orvin::sim
