// SPDX-License-Identifier: MIT
#include "app/profiles_page.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "forms/backup_json.h"
#include "forms/file_io.h"
#include "forms/profile_json.h"
#include "hosts/library.h"

namespace orvin::app {
namespace {

// The two reads can fail separately, so each value travels with its own result code from the
// worker to the page.
struct SlotState {
  uint8_t activeResult = 0, countResult = 0;
  // The zeros matter: a count still at 0 after a failed read is shown as not read.
  uint8_t active = 0, count = 0;
};

// What a file operation on the worker reports back.
struct FileOutcome {
  // Stays RESULT_OK when an exception ends the work, so the callbacks must look at error first.
  uint8_t result = RESULT_OK;
  QString error;  // a file or document that cannot be used
};

// The visible text may hold an & for the keyboard shortcut and be short, so the accessible name is
// passed separately as a full phrase. The parent owns the button.
QPushButton* Button(QWidget* parent, const QString& text, const QString& name,
                    const QString& accessible) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setAccessibleName(accessible);
  return b;
}

// Built when used, so that they are translated.
QString JsonFilter() { return QObject::tr("Profile files (*.json);;All files (*)"); }
QString BackupFilter() { return QObject::tr("Backups (*.json);;All files (*)"); }

// Turns a Qt path into the system's file name encoding, as the forms functions take a std::string.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

ProfilesPage::ProfilesPage(AppContext& context, QWidget* parent)
    : Page(context, tr("Profiles"), parent) {
  auto* layout = new QHBoxLayout(body());
  layout->addLayout(buildProfileList());
  Commands c;
  auto* actions = new QVBoxLayout();
  actions->addWidget(buildSlotBox(&c));
  actions->addWidget(buildFilesBox(&c));
  actions->addWidget(buildMouseBox(&c));
  actions->addStretch();
  layout->addLayout(actions, 1);
  result_ = new QLabel(body());
  result_->setObjectName(QStringLiteral("profilesResult"));
  result_->setWordWrap(true);
  actions->insertWidget(actions->count() - 1, result_);
  for (QWidget* w :
       std::initializer_list<QWidget*>{c.activate, c.add, c.remove, c.reset, c.copy, c.exportButton,
                                       c.importButton, c.factory, c.backup, c.restore}) {
    addCommandControl(w);
  }
  connectSlotCommands(c);
  connect(&context.live(), &LiveState::changed, this, &ProfilesPage::showActive);
  connectFileCommands(c);
}

// The three slots, and how many the mouse counts as in use.
QVBoxLayout* ProfilesPage::buildProfileList() {
  auto* left = new QVBoxLayout();
  list_ = new QListWidget(body());
  list_->setObjectName(QStringLiteral("profileList"));
  list_->setAccessibleName(tr("On-board profiles"));
  for (int p = 1; p <= 3; ++p) list_->addItem(tr("Profile %1").arg(p));
  list_->setCurrentRow(0);
  list_->setMaximumWidth(260);
  left->addWidget(list_);
  count_ = new QLabel(body());
  count_->setObjectName(QStringLiteral("profileCount"));
  left->addWidget(count_);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    fillCopyTargets();
    this->context().setProfile(row + 1);
  });
  connect(&context(), &AppContext::profileChanged, this, [this](int p) {
    if (list_->currentRow() != p - 1) list_->setCurrentRow(p - 1);
  });
  return left;
}

// What is done to the selected profile: make it active, add, delete,
// reset, copy to another.
QGroupBox* ProfilesPage::buildSlotBox(Commands* c) {
  auto* slotBox = new QGroupBox(tr("Selected profile"), body());
  auto* grid = new QGridLayout(slotBox);
  c->activate = Button(slotBox, tr("Make &active"), QStringLiteral("activateProfile"),
                       tr("Make the selected profile the active one"));
  c->add =
      Button(slotBox, tr("A&dd"), QStringLiteral("addProfile"), tr("Add the selected profile"));
  c->remove = Button(slotBox, tr("De&lete"), QStringLiteral("deleteProfile"),
                     tr("Delete the selected profile"));
  c->reset = Button(slotBox, tr("&Reset to defaults"), QStringLiteral("resetProfile"),
                    tr("Reset the selected profile to its defaults"));
  copyTarget_ = new QComboBox(slotBox);
  copyTarget_->setObjectName(QStringLiteral("copyTarget"));
  copyTarget_->setAccessibleName(tr("Profile to copy to"));
  fillCopyTargets();
  c->copy = Button(slotBox, tr("&Copy to"), QStringLiteral("copyProfile"),
                   tr("Copy the selected profile to another"));
  grid->addWidget(c->activate, 0, 0);
  grid->addWidget(c->add, 0, 1);
  grid->addWidget(c->remove, 0, 2);
  grid->addWidget(c->reset, 1, 0);
  grid->addWidget(c->copy, 1, 1);
  grid->addWidget(copyTarget_, 1, 2);
  // The mouse has three fixed slots: what Add and Delete mean there.
  auto* slotsNote = new QLabel(
      tr("The mouse has three fixed profile slots, always listed here. Add and Delete change "
         "how many of them the mouse counts as in use (Profiles in the mouse, below the list); "
         "no slot appears or disappears."),
      slotBox);
  slotsNote->setObjectName(QStringLiteral("slotsNote"));
  slotsNote->setWordWrap(true);
  grid->addWidget(slotsNote, 2, 0, 1, 3);
  return slotBox;
}

QGroupBox* ProfilesPage::buildFilesBox(Commands* c) {
  auto* files = new QGroupBox(tr("Files"), body());
  auto* fileRow = new QHBoxLayout(files);
  c->exportButton = Button(files, tr("&Export profile…"), QStringLiteral("exportProfile"),
                           tr("Export the selected profile to a file"));
  c->importButton = Button(files, tr("&Import profile…"), QStringLiteral("importProfile"),
                           tr("Import a profile file into the selected profile"));
  fileRow->addWidget(c->exportButton);
  fileRow->addWidget(c->importButton);
  return files;
}

QGroupBox* ProfilesPage::buildMouseBox(Commands* c) {
  auto* mouse = new QGroupBox(tr("Whole mouse"), body());
  auto* mouseRow = new QHBoxLayout(mouse);
  c->factory = Button(mouse, tr("Factory rese&t…"), QStringLiteral("factoryReset"),
                      tr("Reset the whole mouse to its factory settings"));
  c->backup = Button(mouse, tr("Back &up the mouse…"), QStringLiteral("exportBackup"),
                     tr("Save every profile of the mouse to a backup file"));
  c->restore = Button(mouse, tr("Restore a bac&kup…"), QStringLiteral("importBackup"),
                      tr("Write a backup file back into the mouse"));
  mouseRow->addWidget(c->backup);
  mouseRow->addWidget(c->restore);
  mouseRow->addWidget(c->factory);
  mouseRow->addStretch();
  return mouse;
}

// The slot commands, each on the selected profile; Delete and Reset ask
// first.
void ProfilesPage::connectSlotCommands(const Commands& c) {
  connect(c.activate, &QPushButton::clicked, this, [this] {
    slotCommand(tr("Making the profile active"), tr("Profile %1 is the active one now."),
                orvin::host::Dll().Set_current_profile_id);
  });
  connect(c.add, &QPushButton::clicked, this, [this] {
    slotCommand(tr("Adding the profile"), tr("Profile %1 was added."),
                orvin::host::Dll().Add_profile);
  });
  connect(c.remove, &QPushButton::clicked, this, [this] {
    if (commandRunning() ||
        !dialogs().confirm(this, tr("Delete profile %1").arg(selected()),
                           tr("Delete profile %1 from the profiles the mouse counts as in "
                              "use? Its slot stays listed here.")
                               .arg(selected()),
                           tr("&Delete profile %1").arg(selected()))) {
      return;
    }
    slotCommand(tr("Deleting the profile"), tr("Profile %1 was deleted."),
                orvin::host::Dll().Delete_profile, true);
  });
  connect(c.reset, &QPushButton::clicked, this, [this] {
    if (commandRunning() ||
        !dialogs().confirm(this, tr("Reset profile %1").arg(selected()),
                           tr("Reset profile %1 to its defaults? Its resolution stages, "
                              "lighting, buttons and macros are lost.")
                               .arg(selected()),
                           tr("&Reset profile %1").arg(selected()))) {
      return;
    }
    slotCommand(tr("Resetting the profile"), tr("Profile %1 was reset to its defaults."),
                orvin::host::Dll().Reset_profile_default, true);
  });
}

void ProfilesPage::connectFileCommands(const Commands& c) {
  connect(c.copy, &QPushButton::clicked, this, &ProfilesPage::copyProfile);
  connect(c.factory, &QPushButton::clicked, this, &ProfilesPage::factoryReset);
  connect(c.exportButton, &QPushButton::clicked, this, &ProfilesPage::exportProfile);
  connect(c.importButton, &QPushButton::clicked, this, &ProfilesPage::importProfile);
  connect(c.backup, &QPushButton::clicked, this, &ProfilesPage::exportBackup);
  connect(c.restore, &QPushButton::clicked, this, &ProfilesPage::importBackup);
}

// Profiles count from 1 and rows from 0. With no current row Qt gives -1, so this returns 0.
int ProfilesPage::selected() const { return list_->currentRow() + 1; }

// A profile is copied to one of the others, never onto itself.
void ProfilesPage::fillCopyTargets() {
  if (!copyTarget_) return;
  const int keep = copyTarget_->currentData().toInt();
  copyTarget_->clear();
  for (int p = 1; p <= 3; ++p) {
    if (p != selected()) copyTarget_->addItem(tr("Profile %1").arg(p), p);
  }
  const int index = copyTarget_->findData(keep);
  copyTarget_->setCurrentIndex(index < 0 ? 0 : index);
}

void ProfilesPage::refresh() {
  worker().call(
      this, tr("Reading the profiles"),
      [] {
        SlotState s;
        s.activeResult = orvin::host::Dll().Get_current_profile_id(&s.active);
        s.countResult = orvin::host::Dll().Get_number_of_profiles_in_mouse(&s.count);
        return s;
      },
      [this](const SlotState& s) {
        // What the mouse says is active is the live state's too.
        const int active = s.activeResult == RESULT_OK ? s.active : 0;
        if (active >= 1 && active <= 3 && active != this->context().live().profile()) {
          this->context().live().setProfile(active);
          emit wroteMouse();
        }
        showActive();
        // The mouse may answer a count outside 1 to 5; it is shown as it is.
        if (s.countResult == RESULT_OK) {
          count_->setText(tr("Profiles in the mouse: %1").arg(s.count));
        } else if (s.count != 0) {
          count_->setText(tr("Profiles in the mouse: %1 (outside 1 to 5)").arg(s.count));
        } else {
          count_->setText(tr("Profiles in the mouse: not read"));
        }
      });
}

void ProfilesPage::showActive() {
  const int active = context().live().profile();
  for (int p = 1; p <= 3; ++p) {
    list_->item(p - 1)->setText(p == active ? tr("Profile %1 (active)").arg(p)
                                            : tr("Profile %1").arg(p));
  }
}

void ProfilesPage::said(const QString& text) {
  result_->setText(text);
  context().say(text);
  // A short confirmation on the page, gone after a while.
  QTimer::singleShot(8000, result_, [label = result_, text] {
    if (label->text() == text) label->clear();
  });
}

void ProfilesPage::slotCommand(const QString& what, const QString& done,
                               std::function<uint8_t(uint32_t)> command, bool rewrites) {
  if (!beginCommand()) return;
  const uint32_t profile = static_cast<uint32_t>(selected());
  const bool activates = what == tr("Making the profile active");
  worker().call(
      this, what, [command, profile] { return command(profile); },
      [this, what, done, profile, activates, rewrites](uint8_t result) {
        endCommand();
        if (check(result, what)) {
          if (activates) context().live().setProfile(static_cast<int>(profile));
          if (rewrites) readAgain({static_cast<int>(profile)});
          said(done.arg(profile));
          emit wroteMouse();
        }
        refresh();
      });
}

void ProfilesPage::readAgain(std::vector<int> profiles) {
  ProfileModel& model = context().profiles();
  for (int profile : profiles) {
    if (!model.record(profile)) continue;
    model.read(this, profile, tr("Reading the profiles"), [&model, profile](uint8_t result) {
      if (result != RESULT_OK) model.drop(profile);
    });
  }
}

void ProfilesPage::copyProfile() {
  const uint32_t from = static_cast<uint32_t>(selected());
  const uint32_t to = static_cast<uint32_t>(copyTarget_->currentData().toInt());
  if (commandRunning() ||
      !dialogs().confirm(this, tr("Copy profile %1 to profile %2").arg(from).arg(to),
                         tr("Copy profile %1 over profile %2? What profile %2 holds now is "
                            "lost.")
                             .arg(from)
                             .arg(to),
                         tr("&Copy over profile %1").arg(to)) ||
      !beginCommand()) {
    return;
  }
  worker().call(
      this, tr("Copying the profile"),
      [from, to] { return orvin::host::Dll().Copy_profile_data(from, to); },
      [this, from, to](uint8_t result) {
        endCommand();
        if (check(result, tr("Copying the profile"))) {
          readAgain({static_cast<int>(to)});
          said(tr("Profile %1 was copied to profile %2.").arg(from).arg(to));
        }
      });
}

void ProfilesPage::factoryReset() {
  if (commandRunning() ||
      !dialogs().confirm(this, tr("Factory reset"),
                         tr("Reset the whole mouse to its factory settings? Every profile, "
                            "button and macro is lost."),
                         tr("&Reset the whole mouse")) ||
      !beginCommand()) {
    return;
  }
  worker().call(
      this, tr("Resetting the mouse"), [] { return orvin::host::Dll().Reset_factory_default(); },
      [this](uint8_t result) {
        endCommand();
        if (check(result, tr("The factory reset"))) {
          readAgain({1, 2, 3});
          said(tr("The mouse was reset to its factory settings."));
          emit wroteMouse();
        }
        refresh();
      });
}

void ProfilesPage::exportProfile() {
  if (commandRunning()) return;
  const QString path = dialogs().saveFile(this, tr("Export profile"), JsonFilter(),
                                          QStringLiteral("orvin-profile-%1.json").arg(selected()));
  if (path.isEmpty() || !beginCommand()) return;
  const uint32_t profile = static_cast<uint32_t>(selected());
  worker().call(
      this, tr("Exporting profile %1").arg(profile),
      [profile, path] {
        FileOutcome out;
        forms::Json doc;
        out.result = forms::ExportProfile(profile, doc);
        if (out.result != RESULT_OK) return out;
        try {
          forms::WriteTextFile(LocalPath(path), forms::WithFormatVersion(doc).dump(2) + "\n");
        } catch (const std::exception& e) {
          out.error = QString::fromStdString(e.what());
        }
        return out;
      },
      [this, profile, path](const FileOutcome& out) {
        endCommand();
        if (!out.error.isEmpty()) {
          dialogs().warn(this, tr("Export profile"), out.error);
        } else if (check(out.result, tr("Reading the profile"))) {
          said(tr("Profile %1 was exported to %2.").arg(profile).arg(path));
        }
      });
}

namespace {

// A profile file read and judged on the worker (the file may be slow or a
// pipe), before the user is asked.
struct ImportRead {
  std::shared_ptr<forms::ProfileDocument> doc;
  QString error;
  bool leftClick = false;
};

}  // namespace

void ProfilesPage::importProfile() {
  if (commandRunning()) return;
  const QString path = dialogs().openFile(this, tr("Import profile"), JsonFilter());
  if (path.isEmpty() || !beginCommand()) return;
  const uint32_t profile = static_cast<uint32_t>(selected());
  worker().call(
      this, tr("Reading %1").arg(QFileInfo(path).fileName()),
      [path] {
        ImportRead r;
        try {
          // The whole file is checked before anything is sent.
          r.doc = std::make_shared<forms::ProfileDocument>(
              forms::ProfileFromJson(forms::ReadJsonFile(LocalPath(path))));
        } catch (const std::exception& e) {
          r.error = QString::fromStdString(e.what());
          return r;
        }
        // No empty macro is stored; the left click goes only when asked for.
        for (int b = 1; b <= ORVIN_BUTTON_COUNT; ++b) {
          const ButtonSetting& button = r.doc->data->buttons[b - 1];
          if (button.actionType == ACTION_MACRO && button.eventCount == 0) {
            r.error = QObject::tr(
                          "button %1 holds a macro of no events, which does nothing "
                          "when pressed")
                          .arg(b);
            return r;
          }
          r.leftClick =
              r.leftClick || (button.actionType == ACTION_MOUSE && button.actionByte == 1);
        }
        return r;
      },
      [this, path, profile](const ImportRead& r) {
        endCommand();
        if (!r.error.isEmpty()) {
          dialogs().warn(this, tr("Import profile"),
                         tr("The file was not imported: %1").arg(r.error));
          return;
        }
        importRead(profile, path, r.doc, r.leftClick);
      });
}

void ProfilesPage::importRead(uint32_t profile, const QString& path,
                              std::shared_ptr<forms::ProfileDocument> doc, bool leftClick) {
  QString question =
      tr("Replace profile %1 with the profile in this file?\n%2").arg(profile).arg(path);
  if (!leftClick) {
    question += QStringLiteral("\n\n") +
                tr("No button of this profile makes a left click: while it is active you cannot "
                   "click with this mouse.");
  }
  if (!dialogs().confirm(this, tr("Import into profile %1").arg(profile), question,
                         leftClick ? tr("&Import into profile %1").arg(profile)
                                   : tr("&Import without a left click")) ||
      !beginCommand()) {
    return;
  }
  worker().call(
      this, tr("Importing into profile %1").arg(profile),
      [profile, doc] { return forms::ImportProfile(profile, *doc); },
      [this, profile](uint8_t result) {
        endCommand();
        if (check(result, tr("Writing the profile"))) {
          readAgain({static_cast<int>(profile)});
          said(tr("The file was imported into profile %1.").arg(profile));
          emit wroteMouse();
        }
      });
}

void ProfilesPage::exportBackup() {
  if (commandRunning()) return;
  const QString path = dialogs().saveFile(
      this, tr("Back up the mouse"), BackupFilter(),
      QStringLiteral("orvin-backup-%1.json").arg(QDate::currentDate().toString(Qt::ISODate)));
  if (path.isEmpty() || !beginCommand()) return;
  worker().call(
      this, tr("Backing up the mouse"),
      [path] {
        FileOutcome out;
        forms::Json doc;
        const forms::DeviceStep step = forms::BackupMouse(doc);
        if (!step.ok()) {
          out.result = step.result;
          out.error =
              QObject::tr("%1: %2").arg(QString::fromStdString(step.step), ResultText(step.result));
          return out;
        }
        try {
          forms::WriteTextFile(LocalPath(path), doc.dump(2) + "\n");
        } catch (const std::exception& e) {
          out.error = QString::fromStdString(e.what());
        }
        return out;
      },
      [this, path](const FileOutcome& out) {
        endCommand();
        if (!out.error.isEmpty()) {
          dialogs().warn(this, tr("Back up the mouse"), out.error);
        } else {
          said(tr("The mouse was backed up to %1.").arg(path));
        }
      });
}

void ProfilesPage::importBackup() {
  if (commandRunning()) return;
  const QString path = dialogs().openFile(this, tr("Restore a backup"), BackupFilter());
  if (path.isEmpty()) return;
  // The path on a line of its own, so that it is not broken in the middle.
  if (!dialogs().confirm(this, tr("Restore a backup"),
                         tr("Replace every profile of the mouse with the backup in this "
                            "file?\n%1")
                             .arg(path),
                         tr("&Restore the backup")) ||
      !beginCommand()) {
    return;
  }
  worker().call(
      this, tr("Restoring the backup"),
      [path] {
        FileOutcome out;
        try {
          // The whole file is checked before anything is sent.
          const forms::Json doc = forms::ReadJsonFileCapped(LocalPath(path));
          const std::vector<std::string> missing = forms::UnreportedFields(doc);
          if (!missing.empty()) {
            out.error = QObject::tr(
                            "The backup was not restored: it lacks fields the mouse does "
                            "not report, such as %1.")
                            .arg(QString::fromStdString(missing.front()));
            return out;
          }
          const forms::RestoreResult restored = forms::RestoreBackup(forms::BackupFromJson(doc));
          if (!restored.step.ok()) {
            out.result = restored.step.result;
            out.error = QObject::tr("The restore stopped while %1: %2.")
                            .arg(QString::fromStdString(restored.step.step),
                                 ResultText(restored.step.result));
          } else if (!restored.remaining.empty()) {
            out.error = QObject::tr(
                            "The backup was written, but %n field(s) read back "
                            "differently, the first: %1.",
                            nullptr, static_cast<int>(restored.remaining.size()))
                            .arg(QString::fromStdString(restored.remaining.front().field));
          }
        } catch (const std::exception& e) {
          out.error =
              QObject::tr("The backup was not restored: %1").arg(QString::fromStdString(e.what()));
        }
        return out;
      },
      [this](const FileOutcome& out) {
        endCommand();
        // A restore that stopped part way may have written some profiles:
        // every record is read again either way.
        readAgain({1, 2, 3});
        if (!out.error.isEmpty()) {
          dialogs().warn(this, tr("Restore a backup"), out.error);
        } else {
          said(tr("The backup was restored."));
        }
        emit wroteMouse();
        refresh();
      });
}

}  // namespace orvin::app
