// SPDX-License-Identifier: MIT
// orvin-config: the desktop configuration application of the orvin mouse.
//
//   orvin-config [--simulate]
//
// --simulate runs against the built-in simulated mouse, at the pace of a
// real one, instead of a connected mouse.
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <memory>

#include "app/main_window.h"
#include "app/simulation.h"
#include "sim/sim_mouse.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orvin-config"));
  QApplication::setApplicationDisplayName(QObject::tr("Orvin mouse configuration"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("orvin-config")));

  QCommandLineParser parser;
  parser.setApplicationDescription(QObject::tr("Configures the orvin gaming mouse."));
  parser.addHelpOption();
  const QCommandLineOption simulate(QStringLiteral("simulate"),
                                    QObject::tr("Use the built-in simulated mouse."));
  parser.addOption(simulate);
  parser.process(app);

  std::unique_ptr<orvin::app::Simulation> simulation;
  std::function<void(bool)> plug;
  if (parser.isSet(simulate)) {
    simulation = std::make_unique<orvin::app::Simulation>(1.0);
    orvin::sim::SimMouse* mouse = &simulation->mouse();
    plug = [mouse](bool in) {
      if (in) {
        mouse->Plug(orvin::sim::SimMouse::Mode::kApplication);
      } else {
        mouse->Unplug();
      }
    };
  }

  int code = 0;
  {
    orvin::app::DeviceWorker worker;
    orvin::app::MainWindow window(worker, orvin::app::Dialogs::Standard(), plug);
    window.resize(1024, 700);
    window.show();
    window.start();
    code = QApplication::exec();
  }
  return code;
}
