// orvin-config: the desktop configuration application of the orvin mouse.
//
//   orvin-config [--simulate]
//
// The library is loaded at run time through the host loader; --simulate
// loads the simulated library instead of the one that drives a connected
// mouse ($ORVIN_DLL names another file for either).
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <functional>
#include <string>

#include "app/main_window.h"
#include "hosts/library.h"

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

  const bool simulated = parser.isSet(simulate);
  std::string error;
  if (!orvin::host::Load(
          simulated ? orvin::host::Flavour::kSimulated : orvin::host::Flavour::kDevice, &error)) {
    std::fprintf(stderr, "orvin-config: %s\n", error.c_str());
    QMessageBox::critical(nullptr, QObject::tr("Orvin mouse configuration"),
                          QString::fromStdString(error));
    return 3;
  }
  std::function<void(bool)> plug;
  if (simulated) {
    // The simulated mouse answers at a real mouse's pace here.
    orvin::host::Dll().Sim_set_pace(1.0);
    plug = [](bool in) {
      if (in) {
        orvin::host::Dll().Sim_plug(MODE_APPLICATION);
      } else {
        orvin::host::Dll().Sim_unplug();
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
