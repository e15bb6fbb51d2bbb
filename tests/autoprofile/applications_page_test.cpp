// SPDX-License-Identifier: MIT
// orvin-config's Applications page and orvinctl rules edit one file: the
// page shows what was written with the rules' own functions (as orvinctl
// writes it), writes back what its user changed, in order, and shows the
// rule in force as the running service reports it. A broken file is shown
// and left as it is.
#include <unistd.h>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/applications_page.h"
#include "autoprofile/rules.h"
#include "forms/file_io.h"

namespace ap = orvin::autoprofile;

class ApplicationsPageTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    rules_ = dir_.filePath(QStringLiteral("orvin/rules.json")).toStdString();
    status_ = dir_.filePath(QStringLiteral("autoprofile.json")).toStdString();
    qputenv("ORVIN_RULES", rules_.c_str());
    qputenv("ORVIN_AUTOPROFILE_STATUS", status_.c_str());
    ap::Rules rules;
    rules.default_profile = 3;
    rules.rules = {{ap::MatchKind::kWindowClass, "steam_app_*", 2, 4},
                   {ap::MatchKind::kExecutable, "blender", 1, 0}};
    ap::WriteRulesDocument(rules_, ap::RulesToJson(rules));
  }

  void editsTheFileOrvinctlEdits() {
    orvin::app::AppContext context(worker_, Dialogs());
    orvin::app::ApplicationsPage page(context);
    QCOMPARE(page.rulesPath().toStdString(), rules_);
    auto* table = page.findChild<QTableWidget*>(QStringLiteral("rulesTable"));
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("steam_app_*"));
    QVERIFY(!page.unsaved());

    // A rule added at the end, moved to the top, written back.
    page.addRule(QStringLiteral("process"), QStringLiteral("obs"), 3);
    QVERIFY(page.unsaved());
    for (int i = 0; i < 2; ++i) page.findChild<QPushButton*>(QStringLiteral("ruleUp"))->click();
    page.applyEdits();
    QVERIFY(!page.unsaved());
    const ap::Rules back = ap::RulesFromJson(ap::ReadRulesDocument(rules_));
    QCOMPARE(back.rules.size(), size_t{3});
    QCOMPARE(back.rules[0].kind, ap::MatchKind::kProcess);
    QCOMPARE(back.rules[0].profile, 3);
    QCOMPARE(back.rules[1].pattern, std::string("steam_app_*"));
    QCOMPARE(back.rules[1].stage, 4);
    QCOMPARE(back.default_profile, 3);

    // Removing the selected rule.
    table->setCurrentCell(2, 1);
    page.findChild<QPushButton*>(QStringLiteral("ruleRemove"))->click();
    page.applyEdits();
    QCOMPARE(ap::RulesFromJson(ap::ReadRulesDocument(rules_)).rules.size(), size_t{2});
  }

  void showsTheRuleInForceAndABrokenFile() {
    orvin::app::AppContext context(worker_, Dialogs());
    orvin::app::ApplicationsPage page(context);
    auto* now = page.findChild<QLabel*>(QStringLiteral("autoprofileNow"));
    QVERIFY(now->text().contains(QStringLiteral("not running")));
    // The service's status, as it writes it (this process stands in for it).
    orvin::forms::Json status = {{"formatVersion", 1},
                                 {"pid", static_cast<int64_t>(getpid())},
                                 {"source", "x11"},
                                 {"sourceNote", "X11: the window manager's active window"},
                                 {"window", {{"class", "steam_app_10"}, {"title", "A game"}}},
                                 {"rule", 1},
                                 {"profile", 2},
                                 {"mouse", "present"},
                                 {"ownerChose", false},
                                 {"rulesError", nullptr}};
    orvin::forms::WriteTextFile(status_, status.dump());
    page.refresh();
    QVERIFY2(now->text().contains(QStringLiteral("rule 1, profile 2")), qPrintable(now->text()));
    QVERIFY(page.findChild<QCheckBox*>(QStringLiteral("autoprofileService"))->isChecked());
    QVERIFY(page.findChild<QPushButton*>(QStringLiteral("addWindow"))->isEnabled());

    const std::string broken = "{\n  \"rules\": [\n    {\"match\": \"class\"}\n  ]\n}\n";
    orvin::forms::WriteTextFile(rules_, broken);
    page.refresh();
    auto* note = page.findChild<QLabel*>(QStringLiteral("rulesFileNote"));
    QVERIFY2(note->text().contains(QStringLiteral("line 3")), qPrintable(note->text()));
    const auto bytes = orvin::forms::ReadFileCapped(rules_, 4096);
    QCOMPARE(std::string(bytes.begin(), bytes.end()), broken);
  }

 private:
  static orvin::app::Dialogs Dialogs() {
    orvin::app::Dialogs d = orvin::app::Dialogs::Standard();
    d.inform = [](QWidget*, const QString&, const QString& text) {
      QFAIL(qPrintable(QStringLiteral("unexpected message: ") + text));
    };
    return d;
  }

  QTemporaryDir dir_;
  std::string rules_, status_;
  orvin::app::DeviceWorker worker_;
};

QTEST_MAIN(ApplicationsPageTest)
#include "applications_page_test.moc"
