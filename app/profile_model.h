// SPDX-License-Identifier: MIT
// The profiles as the window knows them: one record per profile, as last
// read from the mouse, shared by every page that edits a profile. A page
// shows the fields it needs from the record, and its edit is a change to
// those fields only: what it writes is the record read with that change
// put in, never a record rebuilt from the page's controls or from
// defaults. A write that succeeds puts the change into the record held,
// so the next edit of any page starts from what the mouse holds now.
//
// The records follow the mouse: every read updates them, a page's own and
// the window's read of the active profile after the mouse's events and
// after another program's change, so an edit waiting on a page is written
// over the newest record, keeping what others changed meanwhile. A write
// of the window that changes whole profiles (copy, reset, import, restore)
// reads the records it touched again. Every new record is announced
// (changed), so a page without unsaved edits shows it; a page with unsaved
// edits keeps them. The model also knows which pages hold edits not yet
// written.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "app/worker.h"
#include "orvin_dll.h"

namespace orvin::app {

class ProfileModel : public QObject {
  Q_OBJECT

 public:
  static constexpr int kProfiles = 3;
  // A change of a page: it sets the fields its user touched, nothing else.
  using Change = std::function<void(ProfileData&)>;

  explicit ProfileModel(DeviceWorker& worker) : worker_(worker) {}

  // Reads profile (1 to 3) from the mouse on the worker and holds the
  // record; then done(result) on the application's thread, unless context
  // is gone by then. label says what runs ("Reading profile 2").
  void read(QObject* context, int profile, const QString& label,
            std::function<void(uint8_t result)> done);
  // Holds a record read elsewhere (the window's read of the active profile).
  void hold(int profile, const ProfileData& record);

  // The record last read of profile; null when none is held.
  std::shared_ptr<const ProfileData> record(int profile) const;
  // The record held with change put in: what a page writes. Nothing when
  // no record is held: a page writes only over a record it read.
  std::optional<ProfileData> edited(int profile, const Change& change) const;
  // The page's write of change succeeded: the record held takes it.
  void wrote(int profile, const Change& change);
  // Forgets the record of profile: it is no longer known (a read of it
  // after a write failed), so it is read again before the next edit.
  void drop(int profile);

  // The pages with edits not yet written to the mouse.
  void setUnsaved(const QObject* page, bool unsaved);
  bool unsaved(const QObject* page) const { return unsaved_.count(page) != 0; }
  bool anyUnsaved() const { return !unsaved_.empty(); }

 signals:
  // The record of profile is new (held, written or dropped).
  void changed(int profile);

 private:
  using Held = std::shared_ptr<const ProfileData>;
  Held* slot(int profile);
  const Held* slot(int profile) const;

  DeviceWorker& worker_;
  std::array<Held, kProfiles> held_{};  // profile k at k - 1
  std::set<const QObject*> unsaved_;
};

}  // namespace orvin::app
