// SPDX-License-Identifier: MIT
#include "app/profile_model.h"

#include <utility>

#include "hosts/library.h"

namespace orvin::app {
namespace {

struct ModelReadBack {
  uint8_t result = 0;
  std::shared_ptr<ProfileData> record;
};

}  // namespace

ProfileModel::Held* ProfileModel::slot(int profile) {
  if (profile < 1 || profile > kProfiles) return nullptr;
  return &held_[static_cast<size_t>(profile - 1)];
}

const ProfileModel::Held* ProfileModel::slot(int profile) const {
  if (profile < 1 || profile > kProfiles) return nullptr;
  return &held_[static_cast<size_t>(profile - 1)];
}

void ProfileModel::read(QObject* context, int profile, const QString& label,
                        std::function<void(uint8_t)> done) {
  const auto number = static_cast<uint32_t>(profile);
  worker_.call(
      context, label,
      [number] {
        ModelReadBack r;
        r.record = std::make_shared<ProfileData>();
        r.result = orvin::host::Dll().Read_profile_data(number, r.record.get());
        return r;
      },
      [this, profile, done = std::move(done)](const ModelReadBack& r) {
        if (r.result == RESULT_OK) hold(profile, *r.record);
        done(r.result);
      });
}

void ProfileModel::hold(int profile, const ProfileData& record) {
  Held* h = slot(profile);
  if (!h) return;
  *h = std::make_shared<const ProfileData>(record);
  emit changed(profile);
}

std::shared_ptr<const ProfileData> ProfileModel::record(int profile) const {
  const Held* h = slot(profile);
  return h ? *h : nullptr;
}

std::optional<ProfileData> ProfileModel::edited(int profile, const Change& change) const {
  const Held* h = slot(profile);
  if (!h || !*h) return std::nullopt;
  ProfileData data = **h;
  if (change) change(data);
  return data;
}

void ProfileModel::wrote(int profile, const Change& change) {
  Held* h = slot(profile);
  if (!h || !*h) return;
  auto data = std::make_shared<ProfileData>(**h);
  if (change) change(*data);
  *h = std::move(data);
  emit changed(profile);
}

void ProfileModel::drop(int profile) {
  Held* h = slot(profile);
  if (!h || !*h) return;
  h->reset();
  emit changed(profile);
}

void ProfileModel::setUnsaved(const QObject* page, bool unsaved) {
  if (unsaved)
    unsaved_.insert(page);
  else
    unsaved_.erase(page);
}

}  // namespace orvin::app
