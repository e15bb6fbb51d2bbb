#include "sim/profile_store.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "device/frames.h"
#include "device/protocol.h"
#include "profile/profile_image.h"
#include "profile/profile_record.h"
#include "sim/sim_mouse.h"

namespace orvin::sim {

namespace {

namespace protocol = orvin::protocol;

constexpr uint8_t kRefused = 0;
constexpr size_t kWireCode = 7;
constexpr uint8_t kButtons = 18;

// Where the image keeps button k's seven code bytes (k = 1 to 18).
size_t ButtonPosition(uint8_t k) {
  return k <= 9 ? 55 + kWireCode * (k - 1) : 300 + kWireCode * (k - 10);
}

ProfileStore::Image DefaultImage(uint8_t profile) {
  orvin::profile::DeviceProfile p;
  orvin::profile::FillDefaultProfile(p);
  p.profileId = profile;
  ProfileStore::Image image{};
  orvin::profile::EncodeProfileImage(p, image);
  return image;
}

// A data-report answer carrying 1024 bytes of payload.
Reply PayloadReply(const std::array<uint8_t, 1024>& payload) {
  Reply reply;
  reply.body.assign(protocol::kDataReportSize, 0);
  std::copy(payload.begin(), payload.end(), reply.body.begin() + protocol::kPayloadOffset);
  return reply;
}

Reply Refusal() {
  Reply reply;
  reply.status = kRefused;
  return reply;
}

std::array<uint8_t, 1024> Payload(const uint8_t* frame) {
  std::array<uint8_t, 1024> payload;
  std::copy_n(frame + protocol::kPayloadOffset, payload.size(), payload.begin());
  return payload;
}

}  // namespace

ProfileStore::ProfileStore(SimMouse& mouse) : mouse_(mouse) {
  Reset();
  const auto store_image = [this](const uint8_t* frame, size_t len) {
    if (len < protocol::kDataReportSize) return Refusal();
    images_[frame[protocol::kProfileOffset]] = Payload(frame);
    return Reply{};
  };
  mouse_.SetSubHandler(protocol::kDataReportId, protocol::cmd::kProfileSlot,
                       protocol::sub::kWriteImage, store_image);
  mouse_.SetSubHandler(protocol::kDataReportId, protocol::cmd::kButton, protocol::sub::kAllButtons,
                       store_image);

  mouse_.SetSubHandler(protocol::kCommandReportId, protocol::cmd::kProfileSlot,
                       protocol::sub::kRequestImage, [this](const uint8_t* frame, size_t) {
                         auto it = images_.find(frame[protocol::kProfileOffset]);
                         return it == images_.end() ? Refusal() : PayloadReply(it->second);
                       });

  // One button's code (also the launch form): stored at the button's place
  // in the image, so the next image request shows it.
  mouse_.SetHandler(protocol::kCommandReportId, protocol::cmd::kButton,
                    [this](const uint8_t* frame, size_t) {
                      const uint8_t index = frame[protocol::kButtonIndexOffset];
                      auto it = images_.find(frame[protocol::kProfileOffset]);
                      if (index < 1 || index > kButtons || it == images_.end()) return Refusal();
                      std::copy_n(frame + protocol::kButtonCodeOffset, kWireCode,
                                  it->second.begin() + ButtonPosition(index));
                      return Reply{};
                    });

  mouse_.SetHandler(protocol::kDataReportId, protocol::cmd::kWriteMacroBlock,
                    [this](const uint8_t* frame, size_t len) {
                      if (len < protocol::kDataReportSize) return Refusal();
                      const uint8_t index = frame[protocol::kBlockButtonOffset];
                      int& refusals = refusals_[index];
                      if (refusals > 0) {
                        --refusals;
                        return Refusal();
                      }
                      const Block block = Payload(frame);
                      uint16_t sum = 0;
                      for (uint8_t b : block) sum = static_cast<uint16_t>(sum + b);
                      if (sum != device::GetLe16(frame + protocol::kBlockSumOffset)) {
                        return Refusal();
                      }
                      blocks_[{frame[protocol::kProfileOffset], index}] = block;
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

void ProfileStore::Reset() {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  images_.clear();
  for (uint8_t p = 1; p <= 3; ++p) images_[p] = DefaultImage(p);
  blocks_.clear();
  refusals_.clear();
  blocks_stored_ = 0;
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

void ProfileStore::PlantBlock(uint8_t profile, uint8_t buttonIndex, const Block& block) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  blocks_[{profile, buttonIndex}] = block;
}

void ProfileStore::RefuseBlockWrites(uint8_t buttonIndex, int count) {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  refusals_[buttonIndex] = count;
}

}  // namespace orvin::sim
