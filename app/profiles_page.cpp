/*
 * Builds the profile page and carries out its buttons' actions. A click runs on the UI side first:
 * it reads the selected row, asks for a file name or a confirmation where one is needed, and
 * copies those values into a lambda. worker().call takes that lambda for the library and file
 * work, and a second one that gets the result and updates widgets or shows a message. The selected
 * row decides which profile a slot command or file action works on, while active_ holds what the
 * mouse last reported as active. Slot commands, the factory reset and a restore end in refresh(),
 * which reads the mouse again.
 */
#include "app/profiles_page.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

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

// Qt splits a filter at the double semicolon, so each string gives the dialog two choices.
const QString kJsonFilter = QObject::tr("Profile files (*.json);;All files (*)");
const QString kBackupFilter = QObject::tr("Backups (*.json);;All files (*)");

// Turns a Qt path into the system's file name encoding, as the forms functions take a std::string.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

// Builds the three groups of buttons, then connects them. Widgets get a parent as they are made,
// so Qt deletes them with the page.
ProfilesPage::ProfilesPage(AppContext& context, QWidget* parent)
    : Page(context, tr("Profiles"), parent) {
  auto* layout = new QHBoxLayout(body());

  auto* left = new QVBoxLayout();
  list_ = new QListWidget(body());
  list_->setObjectName(QStringLiteral("profileList"));
  list_->setAccessibleName(tr("On-board profiles"));
  // Row p - 1 stands for profile p; selected(), refresh() and the context connections all rely on
  // this order.
  for (int p = 1; p <= 3; ++p) list_->addItem(tr("Profile %1").arg(p));
  // Done before the row signal is connected, so building the page does not change the context's
  // profile.
  list_->setCurrentRow(0);
  list_->setMaximumWidth(260);
  left->addWidget(list_);
  count_ = new QLabel(body());
  count_->setObjectName(QStringLiteral("profileCount"));
  left->addWidget(count_);
  layout->addLayout(left);
  connect(list_, &QListWidget::currentRowChanged, this,
          [this](int row) { this->context().setProfile(row + 1); });
  // Follows a profile change made elsewhere. The comparison ends the loop between the two
  // connections: a click on row 2 sets profile 3, and a signal for 3 then finds row 2 already
  // current.
  connect(&context, &AppContext::profileChanged, this, [this](int p) {
    if (list_->currentRow() != p - 1) list_->setCurrentRow(p - 1);
  });

  auto* actions = new QVBoxLayout();
  auto* slotBox = new QGroupBox(tr("Selected profile"), body());
  auto* grid = new QGridLayout(slotBox);
  auto* activate = Button(slotBox, tr("Make &active"), QStringLiteral("activateProfile"),
                          tr("Make the selected profile the active one"));
  auto* add =
      Button(slotBox, tr("A&dd"), QStringLiteral("addProfile"), tr("Add the selected profile"));
  auto* remove = Button(slotBox, tr("De&lete"), QStringLiteral("deleteProfile"),
                        tr("Delete the selected profile"));
  auto* reset = Button(slotBox, tr("&Reset to defaults"), QStringLiteral("resetProfile"),
                       tr("Reset the selected profile to its defaults"));
  copyTarget_ = new QComboBox(slotBox);
  copyTarget_->setObjectName(QStringLiteral("copyTarget"));
  copyTarget_->setAccessibleName(tr("Profile to copy to"));
  // The profile number is stored as item data, so copyProfile() does not depend on the translated
  // text or the index.
  for (int p = 1; p <= 3; ++p) copyTarget_->addItem(tr("Profile %1").arg(p), p);
  auto* copy = Button(slotBox, tr("&Copy to"), QStringLiteral("copyProfile"),
                      tr("Copy the selected profile to another"));
  grid->addWidget(activate, 0, 0);
  grid->addWidget(add, 0, 1);
  grid->addWidget(remove, 0, 2);
  grid->addWidget(reset, 1, 0);
  grid->addWidget(copy, 1, 1);
  grid->addWidget(copyTarget_, 1, 2);
  actions->addWidget(slotBox);

  auto* files = new QGroupBox(tr("Files"), body());
  auto* fileRow = new QHBoxLayout(files);
  auto* exportButton = Button(files, tr("&Export profile…"), QStringLiteral("exportProfile"),
                              tr("Export the selected profile to a file"));
  auto* importButton = Button(files, tr("&Import profile…"), QStringLiteral("importProfile"),
                              tr("Import a profile file into the selected profile"));
  fileRow->addWidget(exportButton);
  fileRow->addWidget(importButton);
  actions->addWidget(files);

  auto* mouse = new QGroupBox(tr("Whole mouse"), body());
  auto* mouseRow = new QHBoxLayout(mouse);
  auto* factory = Button(mouse, tr("Factory rese&t…"), QStringLiteral("factoryReset"),
                         tr("Reset the whole mouse to its factory settings"));
  auto* backup = Button(mouse, tr("Back &up the mouse…"), QStringLiteral("exportBackup"),
                        tr("Save every profile of the mouse to a backup file"));
  auto* restore = Button(mouse, tr("Re&store a backup…"), QStringLiteral("importBackup"),
                         tr("Write a backup file back into the mouse"));
  mouseRow->addWidget(backup);
  mouseRow->addWidget(restore);
  mouseRow->addWidget(factory);
  mouseRow->addStretch();
  actions->addWidget(mouse);
  actions->addStretch();
  // The stretch of 1 gives spare width to the actions, while the list stays within its maximum.
  layout->addLayout(actions, 1);

  connect(activate, &QPushButton::clicked, this, [this] {
    slotCommand(tr("Making the profile active"), orvin::host::Dll().Set_current_profile_id);
  });
  connect(add, &QPushButton::clicked, this,
          [this] { slotCommand(tr("Adding the profile"), orvin::host::Dll().Add_profile); });
  // Nothing is queued until the user agrees; answering no leaves the mouse untouched.
  connect(remove, &QPushButton::clicked, this, [this] {
    if (!dialogs().confirm(this, tr("Delete profile"),
                           tr("Delete profile %1 from the mouse?").arg(selected()))) {
      return;
    }
    slotCommand(tr("Deleting the profile"), orvin::host::Dll().Delete_profile);
  });
  connect(reset, &QPushButton::clicked, this, [this] {
    if (!dialogs().confirm(this, tr("Reset profile"),
                           tr("Reset profile %1 to its defaults?").arg(selected()))) {
      return;
    }
    slotCommand(tr("Resetting the profile"), orvin::host::Dll().Reset_profile_default);
  });
  connect(copy, &QPushButton::clicked, this, &ProfilesPage::copyProfile);
  connect(factory, &QPushButton::clicked, this, &ProfilesPage::factoryReset);
  connect(exportButton, &QPushButton::clicked, this, &ProfilesPage::exportProfile);
  connect(importButton, &QPushButton::clicked, this, &ProfilesPage::importProfile);
  connect(backup, &QPushButton::clicked, this, &ProfilesPage::exportBackup);
  connect(restore, &QPushButton::clicked, this, &ProfilesPage::importBackup);
}

// Profiles count from 1 and rows from 0. With no current row Qt gives -1, so this returns 0.
int ProfilesPage::selected() const { return list_->currentRow() + 1; }

// Reads the active profile and the count in one worker task, then relabels the list and the count
// from that single answer.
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
        // 0 matches no row, so a failed read removes the active mark instead of leaving an old
        // one.
        active_ = s.activeResult == RESULT_OK ? s.active : 0;
        // All three labels are rewritten, so the mark moves: with active_ at 2, only row 1 reads
        // "Profile 2 (active)".
        for (int p = 1; p <= 3; ++p) {
          list_->item(p - 1)->setText(p == active_ ? tr("Profile %1 (active)").arg(p)
                                                   : tr("Profile %1").arg(p));
        }
        // The mouse may answer a count outside 1 to 5; it is shown as it is.
        if (s.countResult == RESULT_OK) {
          count_->setText(tr("Profiles in the mouse: %1").arg(s.count));
        } else if (s.count != 0) {
          // A failed result can still come with a number. A failure with count 7 shows "7 (outside
          // 1 to 5)", while a failure with count 0 falls to the last branch.
          count_->setText(tr("Profiles in the mouse: %1 (outside 1 to 5)").arg(s.count));
        } else {
          count_->setText(tr("Profiles in the mouse: not read"));
        }
      });
}

void ProfilesPage::slotCommand(const QString& what, std::function<uint8_t(uint32_t)> command) {
  // Fixed before the work is queued, so selecting another row meanwhile does not redirect the
  // command.
  const uint32_t profile = static_cast<uint32_t>(selected());
  worker().call(
      this, what, [command, profile] { return command(profile); },
      [this, what](uint8_t result) {
        check(result, what);
        // Runs after a failure too, so the list shows what the mouse holds and not what was asked
        // for.
        refresh();
      });
}

// Both numbers are taken before the dialog, so the question and the command name the same
// profiles. Row 0 with "Profile 3" chosen calls Copy_profile_data(1, 3), source first.
void ProfilesPage::copyProfile() {
  const uint32_t from = static_cast<uint32_t>(selected());
  const uint32_t to = static_cast<uint32_t>(copyTarget_->currentData().toInt());
  if (!dialogs().confirm(this, tr("Copy profile"),
                         tr("Copy profile %1 over profile %2?").arg(from).arg(to))) {
    return;
  }
  worker().call(
      this, tr("Copying the profile"),
      [from, to] { return orvin::host::Dll().Copy_profile_data(from, to); },
      [this](uint8_t result) { check(result, tr("Copying the profile")); });
}

void ProfilesPage::factoryReset() {
  if (!dialogs().confirm(this, tr("Factory reset"),
                         tr("Reset the whole mouse to its factory settings? Every profile, "
                            "button and macro is lost."))) {
    return;
  }
  worker().call(
      this, tr("Resetting the mouse"), [] { return orvin::host::Dll().Reset_factory_default(); },
      [this](uint8_t result) {
        check(result, tr("The factory reset"));
        refresh();
      });
}

void ProfilesPage::exportProfile() {
  const QString path = dialogs().saveFile(this, tr("Export profile"), kJsonFilter);
  // An empty path means the dialog was cancelled.
  if (path.isEmpty()) return;
  const uint32_t profile = static_cast<uint32_t>(selected());
  worker().call(
      this, tr("Exporting profile %1").arg(profile),
      [profile, path] {
        FileOutcome out;
        forms::Json doc;
        out.result = forms::ExportProfile(profile, doc);
        // Leaves before the file is opened for writing, so a failed read of the mouse does not
        // replace an existing file.
        if (out.result != RESULT_OK) return out;
        try {
          forms::WriteTextFile(LocalPath(path), forms::WithFormatVersion(doc).dump(2) + "\n");
        } catch (const std::exception& e) {
          out.error = QString::fromStdString(e.what());
        }
        return out;
      },
      [this](const FileOutcome& out) {
        // A failed write leaves result at RESULT_OK, so testing result first would hide it.
        if (!out.error.isEmpty()) {
          dialogs().inform(this, tr("Export profile"), out.error);
        } else {
          check(out.result, tr("Reading the profile"));
        }
      });
}

void ProfilesPage::importProfile() {
  const QString path = dialogs().openFile(this, tr("Import profile"), kJsonFilter);
  if (path.isEmpty()) return;
  const uint32_t profile = static_cast<uint32_t>(selected());
  worker().call(
      this, tr("Importing into profile %1").arg(profile),
      [profile, path] {
        FileOutcome out;
        try {
          // The whole file is checked before anything is sent.
          const forms::ProfileDocument doc =
              forms::ProfileFromJson(forms::ReadJsonFile(LocalPath(path)));
          // Reached only once the file has been read and parsed; an exception from either step
          // skips the import and lands in the catch below.
          out.result = forms::ImportProfile(profile, doc);
        } catch (const std::exception& e) {
          out.error = QString::fromStdString(e.what());
        }
        return out;
      },
      [this](const FileOutcome& out) {
        if (!out.error.isEmpty()) {
          dialogs().inform(this, tr("Import profile"),
                           tr("The file was not imported: %1").arg(out.error));
        } else {
          check(out.result, tr("Writing the profile"));
        }
      });
}

void ProfilesPage::exportBackup() {
  const QString path = dialogs().saveFile(this, tr("Back up the mouse"), kBackupFilter);
  if (path.isEmpty()) return;
  worker().call(
      this, tr("Backing up the mouse"),
      [path] {
        FileOutcome out;
        forms::Json doc;
        const forms::DeviceStep step = forms::BackupMouse(doc);
        if (!step.ok()) {
          out.result = step.result;
          // The step name is joined to the result text here, since the code alone would not tell
          // which part of the backup failed. Passing both strings to one arg() call keeps a %
          // marker inside the first from being replaced by the second.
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
      [this](const FileOutcome& out) {
        if (!out.error.isEmpty()) dialogs().inform(this, tr("Back up the mouse"), out.error);
      });
}

// The file is chosen before the confirmation so that the question can name it.
void ProfilesPage::importBackup() {
  const QString path = dialogs().openFile(this, tr("Restore a backup"), kBackupFilter);
  if (path.isEmpty()) return;
  if (!dialogs().confirm(
          this, tr("Restore a backup"),
          tr("Replace every profile of the mouse with the backup in %1?").arg(path))) {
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
          // Stops before RestoreBackup is called, so a backup lacking such fields changes nothing.
          // Only the first one is named.
          if (!missing.empty()) {
            out.error = QObject::tr(
                            "The backup was not restored: it lacks fields the mouse does "
                            "not report, such as %1.")
                            .arg(QString::fromStdString(missing.front()));
            return out;
          }
          const forms::RestoreResult restored = forms::RestoreBackup(forms::BackupFromJson(doc));
          // A step that failed is reported ahead of differences found on reading back, which are
          // looked at only when the steps succeeded.
          if (!restored.step.ok()) {
            out.result = restored.step.result;
            out.error = QObject::tr("The restore stopped while %1: %2.")
                            .arg(QString::fromStdString(restored.step.step),
                                 ResultText(restored.step.result));
          } else if (!restored.remaining.empty()) {
            // result stays RESULT_OK here, so the text alone carries the warning. With three
            // differences, %1 becomes 3 and %2 the first field's name.
            out.error = QObject::tr(
                            "The backup was written, but %1 fields read back "
                            "differently, the first: %2.")
                            .arg(restored.remaining.size())
                            .arg(QString::fromStdString(restored.remaining.front().field));
          }
        } catch (const std::exception& e) {
          out.error =
              QObject::tr("The backup was not restored: %1").arg(QString::fromStdString(e.what()));
        }
        return out;
      },
      [this](const FileOutcome& out) {
        if (!out.error.isEmpty()) dialogs().inform(this, tr("Restore a backup"), out.error);
        // Needed after an error as well, as a restore that stopped part way may already have
        // changed the mouse.
        refresh();
      });
}

}  // namespace orvin::app
