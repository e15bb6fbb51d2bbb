// SPDX-License-Identifier: MIT
// orvin-config: the desktop configuration application of the orvin mouse.
//
//   orvin-config [--minimized] [--simulate [--simulate-state FILE]] | --help | --version
//
// The library is loaded at run time through the host loader; --simulate
// loads the simulated library instead of the one that drives a connected
// mouse ($ORVIN_DLL names another file for either).
#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/translations.h"
#include "hosts/library.h"
#include "hosts/sim_state.h"
#include "orvin_sim.h"

#ifndef ORVIN_APP_VERSION
#define ORVIN_APP_VERSION "0.50"
#endif

namespace {

// The faults of the Simulation menu, the same as orvinctl's sim commands.
std::vector<orvin::app::MainWindow::SimulationAction> SimulationFaults() {
  const orvin::host::Api& dll = orvin::host::Dll();
  return {
      {QObject::tr("&Refuse the next command"), [&dll] { dll.Sim_refuse_commands(1); }},
      {QObject::tr("Refuse the next &5 commands"), [&dll] { dll.Sim_refuse_commands(5); }},
      {QObject::tr("&Stop answering (until plugged in again)"),
       [&dll] { dll.Sim_set_unresponsive(1); }},
      {QObject::tr("Fail the next transfer, &retryable"),
       [&dll] { dll.Sim_fail_transfers(1, SIM_FAIL_RETRYABLE); }},
      {QObject::tr("Fail the next &4 transfers, retryable"),
       [&dll] { dll.Sim_fail_transfers(4, SIM_FAIL_RETRYABLE); }},
      {QObject::tr("Fail the next transfer, &final"),
       [&dll] { dll.Sim_fail_transfers(1, SIM_FAIL_FINAL); }},
      {QObject::tr("Come back in the &boot loader (interrupted update)"),
       [&dll] { dll.Sim_plug(MODE_BOOT_LOADER); }},
      {QObject::tr("Send an &event (code 1, value 2)"), [&dll] { dll.Sim_inject_event(1, 2); }},
      // Plugged in again after the reset, so the window reads it afresh.
      {QObject::tr("Start &fresh from the factory"),
       [&dll] {
         dll.Sim_reset();
         dll.Sim_unplug();
         dll.Sim_plug(MODE_APPLICATION);
       }},
  };
}

// The command line, defined once for the window and for --help/--version.
struct CommandLine {
  QCommandLineParser parser;
  QCommandLineOption simulate{QStringLiteral("simulate"),
                              QObject::tr("Use the built-in simulated mouse.")};
  QCommandLineOption simulateState{
      QStringLiteral("simulate-state"),
      QObject::tr("With --simulate: keep the simulated mouse's state in this file."),
      QObject::tr("file")};
  QCommandLineOption minimized{
      QStringLiteral("minimized"),
      QObject::tr("Start minimised (to the tray icon where one is shown), as at login.")};
  CommandLine() {
    parser.setApplicationDescription(QObject::tr("Configures the orvin gaming mouse."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(simulate);
    parser.addOption(simulateState);
    parser.addOption(minimized);
  }
};

void SetNames() {
  QCoreApplication::setOrganizationName(QStringLiteral("orvin"));
  QCoreApplication::setApplicationName(QStringLiteral("orvin-config"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ORVIN_APP_VERSION));
}

// Whether the command line asks only for the help or the version, which
// need no display: they are answered before a window system is opened.
bool AsksForHelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") return false;
    if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all" || arg == "-v" ||
        arg == "--version") {
      return true;
    }
  }
  return false;
}

// The window's look before any of it is built: the translations of the
// system's locale, the names and the icon.
void SetUpApplication(QApplication& app) {
  orvin::app::InstallTranslators(app);
  SetNames();
  QApplication::setApplicationDisplayName(QObject::tr("Orvin mouse configuration"));
  // The desktop file's name: Wayland compositors find the icon by it.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(orvin::app::kAppId));
  QApplication::setWindowIcon(orvin::app::AppIcon());
}

// Loads the library (or the simulated one); false with the reason shown.
bool LoadTheLibrary(bool simulated) {
  std::string error;
  if (orvin::host::Load(
          simulated ? orvin::host::Flavour::kSimulated : orvin::host::Flavour::kDevice, &error))
    return true;
  std::fprintf(stderr, "orvin-config: %s\n", error.c_str());
  QMessageBox::critical(nullptr, QObject::tr("Orvin mouse configuration"),
                        QString::fromStdString(error));
  return false;
}

// What the Simulation menu does with the simulated mouse.
struct Simulation {
  std::function<void(bool)> plug;
  std::vector<orvin::app::MainWindow::SimulationAction> faults;
};

Simulation SetUpSimulation(const QString& statePath) {
  // The simulated mouse keeps its state between runs, as orvinctl's does.
  const std::string note = orvin::host::FollowSimState(statePath.toStdString());
  if (!note.empty()) std::fprintf(stderr, "orvin-config: note: %s\n", note.c_str());
  // The simulated mouse answers at a real mouse's pace here.
  orvin::host::Dll().Sim_set_pace(1.0);
  Simulation simulation;
  simulation.plug = [](bool in) {
    if (in) {
      orvin::host::Dll().Sim_plug(MODE_APPLICATION);
    } else {
      orvin::host::Dll().Sim_unplug();
    }
  };
  simulation.faults = SimulationFaults();
  return simulation;
}

}  // namespace

int main(int argc, char** argv) {
  if (AsksForHelpOrVersion(argc, argv)) {
    QCoreApplication core(argc, argv);
    orvin::app::InstallTranslators(core);
    SetNames();
    CommandLine line;
    line.parser.process(core);  // prints the help or the version and exits with 0
    return 0;
  }
  QApplication app(argc, argv);
  // Before any text is built.
  SetUpApplication(app);

  CommandLine line;
  line.parser.process(app);
  const bool simulated = line.parser.isSet(line.simulate);
  if (!LoadTheLibrary(simulated)) return 3;
  Simulation simulation;
  if (simulated) simulation = SetUpSimulation(line.parser.value(line.simulateState));

  int code = 0;
  {
    orvin::app::DeviceWorker worker;
    orvin::app::MainWindow window(worker, orvin::app::Dialogs::Standard(), simulation.plug,
                                  simulation.faults);
    window.restoreSession();
    window.showStarted(line.parser.isSet(line.minimized));
    window.start();
    code = QApplication::exec();
  }
  return code;
}
