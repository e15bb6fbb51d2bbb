// SPDX-License-Identifier: MIT
#include "sim/profile_store.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

#include "device/frames.h"
#include "device/protocol.h"
#include "sim/factory_image.h"
#include "sim/image_layout.h"
#include "sim/sim_mouse.h"

namespace orvin::sim {

namespace {

namespace protocol = orvin::protocol;

// A data-report answer carrying 1024 bytes of payload.
Reply PayloadReply(const std::array<uint8_t, 1024>& payload) {
  Reply reply;
  // Bytes outside the payload stay zero. The vector gets its full size first because the copy
  // below writes into it and does not grow it.
  reply.body.assign(protocol::kDataReportSize, 0);
  std::copy(payload.begin(), payload.end(), reply.body.begin() + protocol::kPayloadOffset);
  return reply;
}

Reply Refusal() {
  Reply reply;
  reply.status = kStatusRefused;
  return reply;
}

// Copies 1024 bytes with no length check of its own, so callers compare the frame's length with
// the data report's size first.
std::array<uint8_t, 1024> Payload(const uint8_t* frame) {
  std::array<uint8_t, 1024> payload;
  std::copy_n(frame + protocol::kPayloadOffset, payload.size(), payload.begin());
  return payload;
}

}  // namespace

ProfileStore::Image ProfileStore::DefaultImage(uint8_t profile) { return FactoryImage(profile); }

ProfileStore::ProfileStore(SimMouse& mouse) : mouse_(mouse) {
  // Fills the slots before any handler exists. The lambdas below capture this, so the store must
  // stay at its address for as long as the mouse may call them.
  Reset();
  const auto store_image = [this](const uint8_t* frame, size_t len) {
    if (len < protocol::kDataReportSize) return Refusal();
    // Replaces the whole slot, so earlier one-button and settings patches to this image are gone.
    images_[frame[protocol::kProfileOffset]] = Payload(frame);
    return Reply{};
  };
  mouse_.SetSubHandler(protocol::kDataReportId, protocol::cmd::kProfileSlot,
                       protocol::sub::kWriteImage, store_image);
  mouse_.SetSubHandler(protocol::kDataReportId, protocol::cmd::kButton, protocol::sub::kAllButtons,
                       store_image);

  mouse_.SetSubHandler(protocol::kCommandReportId, protocol::cmd::kProfileSlot,
                       protocol::sub::kRequestImage, [this](const uint8_t* frame, size_t) {
                         // Looks up with find because operator[] would create a zero image for an
                         // unknown slot. Such a request is refused, while image() returns zeros
                         // for it.
                         auto it = images_.find(frame[protocol::kProfileOffset]);
                         return it == images_.end() ? Refusal() : PayloadReply(it->second);
                       });

  // One button's code (also the launch form): stored at the button's place
  // in the image, so the next image request shows it.
  mouse_.SetHandler(protocol::kCommandReportId, protocol::cmd::kButton,
                    [this](const uint8_t* frame, size_t) {
                      const uint8_t index = frame[protocol::kButtonIndexOffset];
                      auto it = images_.find(frame[protocol::kProfileOffset]);
                      // Button indexes start at 1. Both checks come before the copy, which needs a
                      // valid position and an existing image.
                      if (index < 1 || index > image::kButtons || it == images_.end()) {
                        return Refusal();
                      }
                      std::copy_n(frame + protocol::kButtonCodeOffset, image::kButtonCodeSize,
                                  it->second.begin() + image::ButtonPosition(index));
                      return Reply{};
                    });

  mouse_.SetHandler(protocol::kDataReportId, protocol::cmd::kWriteMacroBlock,
                    [this](const uint8_t* frame, size_t len) {
                      if (len < protocol::kDataReportSize) return Refusal();
                      const uint8_t index = frame[protocol::kBlockButtonOffset];
                      // A reference, so the countdown is kept between frames. A planned refusal is
                      // used up before the sum is checked: with a count of 2, two writes are
                      // refused whatever their sums, and the third is judged by its bytes.
                      int& refusals = refusals_[index];
                      if (refusals > 0) {
                        --refusals;
                        return Refusal();
                      }
                      const Block block = Payload(frame);
                      // The sum is kept modulo 65536. A block of 1024 bytes of 0xFF adds up to
                      // 261120, which leaves 64512 (0xFC00) to match.
                      uint16_t sum = 0;
                      for (uint8_t b : block) sum = static_cast<uint16_t>(sum + b);
                      if (sum != device::GetLe16(frame + protocol::kBlockSumOffset)) {
                        return Refusal();
                      }
                      blocks_[{frame[protocol::kProfileOffset], index}] = block;
                      // Counts accepted writes, not distinct blocks: writing the same button twice
                      // adds two.
                      ++blocks_stored_;
                      return Reply{};
                    });

  mouse_.SetHandler(protocol::kCommandReportId, protocol::cmd::kReadMacroBlock,
                    [this](const uint8_t* frame, size_t) {
                      auto it = blocks_.find(
                          {frame[protocol::kProfileOffset], frame[protocol::kBlockButtonOffset]});
                      return PayloadReply(it == blocks_.end() ? Block{} : it->second);
                    });
}

// Goes further than FactoryReset by also dropping planned refusals and the write count. The nested
// call locks again, which the recursive mutex allows.
void ProfileStore::Reset() {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  FactoryReset();
  refusals_.clear();
  blocks_stored_ = 0;
}

void ProfileStore::FactoryReset() {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  images_.clear();
  for (uint8_t p = 1; p <= 3; ++p) images_[p] = DefaultImage(p);
  blocks_.clear();
}

void ProfileStore::ResetProfile(uint8_t profile) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  images_[profile] = DefaultImage(profile);
  for (auto it = blocks_.begin(); it != blocks_.end();) {
    // Erasing from a map invalidates just the erased iterator, so the loop goes on from the one
    // erase returns.
    it = it->first.first == profile ? blocks_.erase(it) : std::next(it);
  }
}

// The target slot takes the source's image, under its own number, and
// exactly the source's blocks.
void ProfileStore::CopyProfile(uint8_t from, uint8_t to) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  if (from == to) return;
  Image copy = MutableImage(from);
  copy[image::kProfileId] = to;
  images_[to] = copy;
  // Built aside so the loop does not walk entries it adds. Copying 1 to 2 with blocks (1,4), (2,4)
  // and (2,5) leaves (1,4) and a (2,4) holding profile 1's bytes; (2,5) is gone.
  std::map<BlockKey, Block> kept;
  for (const auto& [key, block] : blocks_) {
    if (key.first != to) kept[key] = block;
    if (key.first == from) kept[{to, key.second}] = block;
  }
  blocks_ = std::move(kept);
}

ProfileStore::Image& ProfileStore::MutableImage(uint8_t profile) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  // An existing image is returned untouched. The reference survives the adding of other slots, but
  // not FactoryReset or Restore, which discard the map's entries.
  return images_.try_emplace(profile).first->second;
}

// Returns a copy. A caller that needs images and blocks from the same moment must hold the mouse's
// lock across both calls.
std::map<uint8_t, ProfileStore::Image> ProfileStore::images() const {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  return images_;
}

std::map<ProfileStore::BlockKey, ProfileStore::Block> ProfileStore::blocks() const {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  return blocks_;
}

// Replaces both maps whole; planned refusals and the write count stay as they were.
void ProfileStore::Restore(std::map<uint8_t, Image> images, std::map<BlockKey, Block> blocks) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  images_ = std::move(images);
  blocks_ = std::move(blocks);
}

ProfileStore::Image ProfileStore::image(uint8_t profile) const {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  auto it = images_.find(profile);
  return it == images_.end() ? Image{} : it->second;
}

ProfileStore::Block ProfileStore::block(uint8_t profile, uint8_t buttonIndex) const {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  auto it = blocks_.find({profile, buttonIndex});
  return it == blocks_.end() ? Block{} : it->second;
}

bool ProfileStore::HasBlock(uint8_t profile, uint8_t buttonIndex) const {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  // Tells a stored block of zeros from one that was never stored, which block() cannot.
  return blocks_.count({profile, buttonIndex}) != 0;
}

size_t ProfileStore::blocks_stored() const {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  return blocks_stored_;
}

void ProfileStore::PlantImage(uint8_t profile, const Image& image) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  images_[profile] = image;
}

// Skips the sum check, the planned refusals and the write count.
void ProfileStore::PlantBlock(uint8_t profile, uint8_t buttonIndex, const Block& block) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  blocks_[{profile, buttonIndex}] = block;
}

// Counts per button index across all profiles. A new count replaces what was left of the old one.
void ProfileStore::RefuseBlockWrites(uint8_t buttonIndex, int count) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  refusals_[buttonIndex] = count;
}

}  // namespace orvin::sim
