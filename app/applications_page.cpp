// SPDX-License-Identifier: MIT
#include "app/applications_page.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "autoprofile/focus_source.h"
#include "autoprofile/rules.h"
#include "forms/file_io.h"

namespace orvin::app {
namespace {

enum Column { kMatch, kPattern, kProfile, kStage, kColumns };

const char* const kMatches[] = {"executable", "class", "title", "process"};

QString MatchLabel(int index) {
  switch (index) {
    case 0: return QObject::tr("Program in front");
    case 1: return QObject::tr("Window class");
    case 2: return QObject::tr("Window title");
    default: return QObject::tr("Program running");
  }
}

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The programs that run now, by file name (from /proc: the user's own
// processes show their program).
QStringList RunningPrograms() {
  std::set<QString> names;
  const QDir proc(QStringLiteral("/proc"));
  for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    entry.toLongLong(&number);
    if (!number) continue;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget();
    if (!exe.isEmpty()) names.insert(QFileInfo(exe).fileName());
  }
  return QStringList(names.begin(), names.end());
}

bool ServiceAlive(const nlohmann::ordered_json& status) {
  if (!status.is_object() || !status.contains("pid") || !status["pid"].is_number_integer()) {
    return false;
  }
  const auto pid = status["pid"].get<int64_t>();
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Whether the systemd user instance runs for this user.
bool HasSystemdUser() {
  return !QStandardPaths::findExecutable(QStringLiteral("systemctl")).isEmpty() &&
         QFileInfo::exists(QStringLiteral("/run/user/%1/systemd").arg(::getuid()));
}

QString AutostartEntry() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/autostart/org.orvin.AutoProfile.desktop");
}

}  // namespace

ApplicationsPage::ApplicationsPage(AppContext& context, QWidget* parent)
    : Page(context, tr("Applications"), parent),
      rulesPath_(QFile::decodeName(orvin::autoprofile::DefaultRulesPath().c_str())),
      statusPath_(QFile::decodeName(orvin::autoprofile::StatusPath().c_str())) {
  // Nothing here needs the mouse: the controls sit beside body(), which
  // the window disables while the mouse is away, and which stays empty.
  body()->hide();
  column()->addWidget(buildServiceBox());
  connect(service_, &QCheckBox::clicked, this, &ApplicationsPage::setServiceRunning);
  column()->addWidget(buildRulesBox(), 1);
  watchFiles();
  readFile();
  showStatus();
}

// Whether the service runs, where, and what it did last.
QGroupBox* ApplicationsPage::buildServiceBox() {
  auto* serviceBox = new QGroupBox(tr("Profile by application"), this);
  auto* serviceColumn = new QVBoxLayout(serviceBox);
  service_ =
      new QCheckBox(tr("Swit&ch profiles by application (start now and at login)"), serviceBox);
  service_->setObjectName(QStringLiteral("autoprofileService"));
  service_->setAccessibleName(tr("Run orvin-autoprofile now and at login"));
  serviceColumn->addWidget(service_);
  hereLabel_ = new QLabel(serviceBox);
  hereLabel_->setObjectName(QStringLiteral("autoprofileHere"));
  hereLabel_->setWordWrap(true);
  serviceColumn->addWidget(hereLabel_);
  nowLabel_ = new QLabel(serviceBox);
  nowLabel_->setObjectName(QStringLiteral("autoprofileNow"));
  nowLabel_->setWordWrap(true);
  nowLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  serviceColumn->addWidget(nowLabel_);
  return serviceBox;
}

// The rules in a table, the buttons that add, move and remove them, the
// default profile, the settle time, and Revert and Apply.
QGroupBox* ApplicationsPage::buildRulesBox() {
  auto* rulesBox = new QGroupBox(tr("Rules, in order: the first that matches applies"), this);
  auto* rulesColumn = new QVBoxLayout(rulesBox);
  table_ = new QTableWidget(0, kColumns, rulesBox);
  table_->setObjectName(QStringLiteral("rulesTable"));
  table_->setAccessibleName(tr("Rules"));
  table_->setHorizontalHeaderLabels({tr("Matches"), tr("Pattern"), tr("Profile"), tr("Stage")});
  table_->horizontalHeader()->setSectionResizeMode(kMatch, QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setSectionResizeMode(kPattern, QHeaderView::Stretch);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setMinimumHeight(200);
  // The table with the buttons that move and remove the selected rule
  // beside it; the buttons that add one below.
  auto* tableRow = new QHBoxLayout();
  tableRow->addWidget(table_, 1);
  auto* side = new QVBoxLayout();
  tableRow->addLayout(side);
  rulesColumn->addLayout(tableRow);
  rulesColumn->addLayout(buildRuleButtons(rulesBox, side));
  rulesColumn->addLayout(buildRuleSettings(rulesBox));
  fileNote_ = new QLabel(rulesBox);
  fileNote_->setObjectName(QStringLiteral("rulesFileNote"));
  fileNote_->setWordWrap(true);
  fileNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  rulesColumn->addWidget(fileNote_);
  rulesColumn->addLayout(buildEditRow(rulesBox));
  return rulesBox;
}

// The buttons that add a rule (returned, for the row below the table) and
// those that move and remove the selected one (in side, beside it).
QHBoxLayout* ApplicationsPage::buildRuleButtons(QGroupBox* rulesBox, QVBoxLayout* side) {
  const auto button = [rulesBox](const QString& text, const QString& name,
                                 const QString& accessible) {
    auto* b = new QPushButton(text, rulesBox);
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    return b;
  };
  auto* addRunning = button(tr("Add a &running program…"), QStringLiteral("addRunning"),
                            tr("Add a rule for a program that runs now"));
  addWindow_ = button(tr("Add the &window in front"), QStringLiteral("addWindow"),
                      tr("Add a rule for the window the service saw in front last"));
  auto* openWindow = button(tr("Add an open w&indow…"), QStringLiteral("addOpenWindow"),
                            tr("Add a rule for one of the open windows"));
  auto* browse = button(tr("&Browse for a program…"), QStringLiteral("browseRuleProgram"),
                        tr("Add a rule for a program file"));
  auto* up = button(tr("Move &up"), QStringLiteral("ruleUp"), tr("Move the rule up"));
  auto* down = button(tr("Move d&own"), QStringLiteral("ruleDown"), tr("Move the rule down"));
  auto* remove =
      button(tr("Re&move"), QStringLiteral("ruleRemove"), tr("Remove the selected rule"));
  auto* row = new QHBoxLayout();
  for (QPushButton* b : {addRunning, openWindow, addWindow_, browse}) row->addWidget(b);
  row->addStretch();
  for (QPushButton* b : {up, down, remove}) side->addWidget(b);
  side->addStretch();
  connect(addRunning, &QPushButton::clicked, this, &ApplicationsPage::addRunningProgram);
  connect(addWindow_, &QPushButton::clicked, this, &ApplicationsPage::addFrontWindow);
  connect(browse, &QPushButton::clicked, this, &ApplicationsPage::browseProgram);
  connect(openWindow, &QPushButton::clicked, this, &ApplicationsPage::addOpenWindow);
  // The open windows are known on X11 only (the window manager's list).
  std::string here;
  openWindow->setEnabled(orvin::autoprofile::AutoSource(&here) == "x11");
  connect(up, &QPushButton::clicked, this, [this] { moveRow(-1); });
  connect(down, &QPushButton::clicked, this, [this] { moveRow(1); });
  connect(remove, &QPushButton::clicked, this, [this] {
    const int r = table_->currentRow();
    if (r < 0) return;
    table_->removeRow(r);
    edited();
  });
  return row;
}

// The profile when no rule matches, and the settle time.
QFormLayout* ApplicationsPage::buildRuleSettings(QGroupBox* rulesBox) {
  auto* form = new QFormLayout();
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  defaultProfile_ = new QSpinBox(rulesBox);
  defaultProfile_->setObjectName(QStringLiteral("defaultProfile"));
  defaultProfile_->setRange(1, 3);
  defaultProfile_->setAccessibleName(tr("Profile when no rule matches"));
  settle_ = new QSpinBox(rulesBox);
  settle_->setObjectName(QStringLiteral("settleMs"));
  settle_->setRange(0, orvin::autoprofile::kMaxSettleMs);
  settle_->setSingleStep(50);
  settle_->setSuffix(tr(" ms"));
  settle_->setAccessibleName(tr("How long a window must stay in front before the mouse follows"));
  form->addRow(tr("&Default profile (no rule matches):"), defaultProfile_);
  form->addRow(tr("S&ettle time:"), settle_);
  connect(defaultProfile_, qOverload<int>(&QSpinBox::valueChanged), this,
          &ApplicationsPage::edited);
  connect(settle_, qOverload<int>(&QSpinBox::valueChanged), this, &ApplicationsPage::edited);
  return form;
}

// Revert and Apply, right-aligned.
QHBoxLayout* ApplicationsPage::buildEditRow(QGroupBox* rulesBox) {
  auto* edits = new QHBoxLayout();
  auto* revert = new QPushButton(tr("Re&vert"), rulesBox);
  revert->setObjectName(QStringLiteral("revertRules"));
  revert->setAccessibleName(tr("Read the rules file again"));
  auto* apply = new QPushButton(tr("&Apply"), rulesBox);
  apply->setObjectName(QStringLiteral("applyRules"));
  apply->setAccessibleName(tr("Write the rules file"));
  edits->addStretch();
  edits->addWidget(revert);
  edits->addWidget(apply);
  connect(revert, &QPushButton::clicked, this, &ApplicationsPage::discardEdits);
  connect(apply, &QPushButton::clicked, this, &ApplicationsPage::applyEdits);
  setEditButtons(apply, revert);
  return edits;
}

void ApplicationsPage::watchFiles() {
  // The rules file and the service's status, followed as they change (the
  // folders are watched: both files are replaced, not written in place);
  // the timer notices a service that ended without a word.
  // A folder that does not exist yet is not made here: the page then
  // reads the file again each time it is shown.
  for (const QString& file : {rulesPath_, statusPath_}) {
    const QString folder = QFileInfo(file).absolutePath();
    if (QFileInfo(folder).isDir()) watcher_.addPath(folder);
  }
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& dir) {
    if (dir == QFileInfo(statusPath_).absolutePath()) showStatus();
    if (dir == QFileInfo(rulesPath_).absolutePath() && !unsaved()) readFile();
  });
  poll_.setInterval(2000);
  connect(&poll_, &QTimer::timeout, this, &ApplicationsPage::showStatus);
  poll_.start();
}

void ApplicationsPage::refresh() {
  if (!unsaved()) readFile();
  showStatus();
}

void ApplicationsPage::fillRow(int row, const QString& match, const QString& pattern, int profile,
                               int stage) {
  auto* kind = new QComboBox(table_);
  for (int i = 0; i < 4; ++i) kind->addItem(MatchLabel(i), QString::fromLatin1(kMatches[i]));
  kind->setCurrentIndex(std::max(0, kind->findData(match)));
  kind->setAccessibleName(tr("What rule %1 matches").arg(row + 1));
  table_->setCellWidget(row, kMatch, kind);
  auto* item = new QTableWidgetItem(pattern);
  item->setToolTip(tr("A pattern: * any run of characters, ? one, [abc] one of them"));
  table_->setItem(row, kPattern, item);
  auto* p = new QSpinBox(table_);
  p->setRange(1, 3);
  p->setValue(profile);
  p->setAccessibleName(tr("Profile of rule %1").arg(row + 1));
  table_->setCellWidget(row, kProfile, p);
  auto* s = new QSpinBox(table_);
  s->setRange(0, 6);
  s->setSpecialValueText(tr("as it is"));
  s->setValue(stage);
  s->setAccessibleName(tr("Stage of rule %1").arg(row + 1));
  table_->setCellWidget(row, kStage, s);
  connect(kind, qOverload<int>(&QComboBox::currentIndexChanged), this, &ApplicationsPage::edited);
  connect(p, qOverload<int>(&QSpinBox::valueChanged), this, &ApplicationsPage::edited);
  connect(s, qOverload<int>(&QSpinBox::valueChanged), this, &ApplicationsPage::edited);
}

void ApplicationsPage::readFile() {
  filling_ = true;
  try {
    read_ = orvin::autoprofile::ReadRulesDocument(rulesPath_.toStdString());
    const orvin::autoprofile::Rules rules = orvin::autoprofile::RulesFromJson(read_);
    table_->setRowCount(0);
    for (const orvin::autoprofile::Rule& r : rules.rules) {
      const int row = table_->rowCount();
      table_->insertRow(row);
      fillRow(row, QString::fromLatin1(orvin::autoprofile::MatchKindName(r.kind)),
              QString::fromStdString(r.pattern), r.profile, r.stage);
    }
    defaultProfile_->setValue(rules.default_profile);
    settle_->setValue(rules.settle_ms);
    fileNote_->setText(tr("Kept in %1, which orvinctl rules edits too.").arg(rulesPath_));
    setUnsaved(false);
  } catch (const std::exception& e) {
    // A file that cannot be used is shown, never overwritten unasked.
    fileNote_->setText(
        tr("The rules file cannot be used: %1").arg(QString::fromStdString(e.what())));
  }
  filling_ = false;
}

nlohmann::ordered_json ApplicationsPage::document() const {
  // The document as read, with the fields this page shows replaced.
  nlohmann::ordered_json doc =
      read_.is_object() ? read_ : orvin::autoprofile::RulesToJson(orvin::autoprofile::Rules{});
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int r = 0; r < table_->rowCount(); ++r) {
    orvin::autoprofile::Rule rule;
    const auto* kind = static_cast<QComboBox*>(table_->cellWidget(r, kMatch));
    orvin::autoprofile::MatchKindFromName(kind->currentData().toString().toStdString(), &rule.kind);
    rule.pattern = table_->item(r, kPattern) ? table_->item(r, kPattern)->text().toStdString() : "";
    rule.profile = static_cast<QSpinBox*>(table_->cellWidget(r, kProfile))->value();
    rule.stage = static_cast<QSpinBox*>(table_->cellWidget(r, kStage))->value();
    list.push_back(orvin::autoprofile::RuleToJson(rule));
  }
  doc["defaultProfile"] = defaultProfile_->value();
  doc["settleMs"] = settle_->value();
  doc["rules"] = list;
  return doc;
}

void ApplicationsPage::applyEdits() {
  const nlohmann::ordered_json doc = document();
  try {
    orvin::autoprofile::WriteRulesDocument(rulesPath_.toStdString(), doc);
    read_ = doc;
    setUnsaved(false);
    fileNote_->setText(tr("Written to %1; the service follows it at once.").arg(rulesPath_));
  } catch (const std::exception& e) {
    dialogs().inform(this, title(),
                     tr("The rules were not written: %1").arg(QString::fromStdString(e.what())));
  }
}

void ApplicationsPage::discardEdits() {
  setUnsaved(false);
  readFile();
}

void ApplicationsPage::edited() {
  if (!filling_) setUnsaved(true);
}

void ApplicationsPage::addRule(const QString& match, const QString& pattern, int profile) {
  const int row = table_->rowCount();
  table_->insertRow(row);
  fillRow(row, match, pattern, profile, 0);
  table_->setCurrentCell(row, kPattern);
  edited();
}

void ApplicationsPage::moveRow(int by) {
  const int from = table_->currentRow();
  const int to = from + by;
  if (from < 0 || to < 0 || to >= table_->rowCount()) return;
  // The rows' values swap; the widgets stay where they are.
  const nlohmann::ordered_json doc = document();
  const auto& a = doc["rules"][static_cast<size_t>(from)];
  const auto& b = doc["rules"][static_cast<size_t>(to)];
  const auto fill = [this](int row, const nlohmann::ordered_json& r) {
    fillRow(row, QString::fromStdString(r["match"].get<std::string>()),
            QString::fromStdString(r["pattern"].get<std::string>()), r["profile"].get<int>(),
            r.value("stage", 0));
  };
  fill(from, b);
  fill(to, a);
  table_->setCurrentCell(to, kPattern);
  edited();
}

void ApplicationsPage::addRunningProgram() {
  QDialog dialog(this);
  dialog.setWindowTitle(tr("Add a running program"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* filter = new QLineEdit(&dialog);
  filter->setPlaceholderText(tr("Filter"));
  filter->setAccessibleName(tr("Filter the programs"));
  auto* list = new QListWidget(&dialog);
  list->setObjectName(QStringLiteral("runningPrograms"));
  list->addItems(RunningPrograms());
  auto* focusRule = new QCheckBox(tr("Only while it is in front (else: while it runs)"), &dialog);
  focusRule->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(filter);
  layout->addWidget(list);
  layout->addWidget(focusRule);
  layout->addWidget(buttons);
  connect(filter, &QLineEdit::textChanged, list, [list](const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
      list->item(i)->setHidden(!list->item(i)->text().contains(text, Qt::CaseInsensitive));
    }
  });
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  if (dialog.exec() != QDialog::Accepted || list->currentItem() == nullptr) return;
  addRule(focusRule->isChecked() ? QStringLiteral("executable") : QStringLiteral("process"),
          list->currentItem()->text());
}

void ApplicationsPage::addFrontWindow() {
  if (!status_.is_object() || !status_["window"].is_object()) return;
  const std::string cls = status_["window"].value("class", "");
  if (!cls.empty()) addRule(QStringLiteral("class"), QString::fromStdString(cls));
}

void ApplicationsPage::addOpenWindow() {
  QDialog dialog(this);
  dialog.setWindowTitle(tr("Add an open window"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  list->setObjectName(QStringLiteral("openWindows"));
  list->setAccessibleName(tr("Open windows"));
  for (const orvin::autoprofile::Window& w : orvin::autoprofile::ListX11Windows(nullptr)) {
    if (w.window_class.empty()) continue;
    auto* item = new QListWidgetItem(
        tr("%1 (%2)").arg(QString::fromStdString(w.title), QString::fromStdString(w.window_class)),
        list);
    item->setData(Qt::UserRole, QString::fromStdString(w.window_class));
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(list);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  if (dialog.exec() != QDialog::Accepted || list->currentItem() == nullptr) return;
  addRule(QStringLiteral("class"), list->currentItem()->data(Qt::UserRole).toString());
}

void ApplicationsPage::browseProgram() {
  const QString path = dialogs().openFile(this, tr("Program"), tr("All files (*)"));
  if (path.isEmpty()) return;
  addRule(QStringLiteral("executable"), RememberFolder(path));
}

void ApplicationsPage::showStatus() {
  std::string note;
  orvin::autoprofile::AutoSource(&note);
  try {
    status_ = forms::ReadJsonFileCapped(Local(statusPath_));
  } catch (const std::exception&) {
    status_ = nullptr;
  }
  const bool alive = ServiceAlive(status_);
  if (!service_->isDown()) service_->setChecked(alive);
  addWindow_->setEnabled(alive && status_["window"].is_object() &&
                         !status_["window"].value("class", "").empty());
  if (alive && !status_.value("sourceNote", "").empty()) note = status_.value("sourceNote", "");
  hereLabel_->setText(tr("Here: %1.").arg(QString::fromStdString(note)));
  if (!alive) {
    nowLabel_->setText(tr("The service is not running: the mouse keeps the profile it has."));
    return;
  }
  QString now;
  const auto& w = status_["window"];
  if (w.is_object()) {
    now = tr("In front: %1 (%2). ")
              .arg(QString::fromStdString(w.value("title", "")),
                   QString::fromStdString(w.value("class", "")));
  }
  const int profile = status_.value("profile", 0);
  if (status_["rule"].is_number_integer()) {
    now += tr("In force: rule %1, profile %2.").arg(status_["rule"].get<int>()).arg(profile);
  } else {
    now += tr("In force: no rule, the default profile %1.").arg(profile);
  }
  if (status_.value("ownerChose", false)) {
    now += QLatin1Char(' ') +
           tr("A profile chosen on the mouse stands until another window comes to the front.");
  }
  if (status_.value("mouse", "") != "present") now += QLatin1Char(' ') + tr("No mouse connected.");
  if (status_["rulesError"].is_string()) {
    now += QLatin1Char(' ') +
           tr("The service refused the rules file: %1")
               .arg(QString::fromStdString(status_["rulesError"].get<std::string>()));
  }
  nowLabel_->setText(now);
}

void ApplicationsPage::setServiceRunning(bool on) {
  const QString unit = QStringLiteral("orvin-autoprofile.service");
  if (HasSystemdUser()) {
    const int code = QProcess::execute(
        QStringLiteral("systemctl"),
        {QStringLiteral("--user"), on ? QStringLiteral("enable") : QStringLiteral("disable"),
         QStringLiteral("--now"), unit});
    if (code != 0) {
      dialogs().inform(this, title(),
                       tr("systemctl could not %1 %2 (exit %3).")
                           .arg(on ? tr("enable") : tr("disable"), unit)
                           .arg(code));
    }
  } else if (on) {
    // No systemd user instance: the desktop's autostart starts it at login.
    const QString installed =
        QStringLiteral("/usr/share/orvin-autoprofile/org.orvin.AutoProfile.desktop");
    QDir().mkpath(QFileInfo(AutostartEntry()).absolutePath());
    QFile::remove(AutostartEntry());
    if (!QFile::copy(installed, AutostartEntry())) {
      dialogs().inform(this, title(),
                       tr("The autostart entry %1 could not be written.").arg(AutostartEntry()));
    }
    if (!QProcess::startDetached(QStringLiteral("orvin-autoprofile"), {})) {
      dialogs().inform(this, title(), tr("orvin-autoprofile could not be started."));
    }
  } else {
    QFile::remove(AutostartEntry());
    if (ServiceAlive(status_)) ::kill(static_cast<pid_t>(status_["pid"].get<int64_t>()), SIGTERM);
  }
  QTimer::singleShot(500, this, &ApplicationsPage::showStatus);
}

}  // namespace orvin::app
