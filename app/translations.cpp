#include "app/translations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orvin::app {

bool InstallTranslators(QCoreApplication& app) {
  const QLocale locale;
  // Qt's own (the standard dialogs' buttons), where the system has them.
  auto* qt = new QTranslator(&app);
  if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qt);
  } else {
    delete qt;
  }
  // Ours, built into the program.
  auto* own = new QTranslator(&app);
  if (own->load(locale, QStringLiteral("orvin-config"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
    QCoreApplication::installTranslator(own);
    return true;
  }
  delete own;
  return false;
}

}  // namespace orvin::app
