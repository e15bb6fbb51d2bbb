// SPDX-License-Identifier: MIT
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
  // Ours, built into the program; English (the source texts with their
  // plural forms) where we have none of the locale's languages.
  auto* own = new QTranslator(&app);
  const bool found = own->load(locale, QStringLiteral("orvin-config"), QStringLiteral("_"),
                               QStringLiteral(":/i18n"));
  if (found || own->load(QStringLiteral(":/i18n/orvin-config_en.qm"))) {
    QCoreApplication::installTranslator(own);
  } else {
    delete own;
  }
  return found && own->language() != QLatin1String("en");
}

}  // namespace orvin::app
