// SPDX-License-Identifier: MIT
// The application's translations: Qt's own and ours, for the system's
// locale ($LANG, $LC_ALL, $LANGUAGE), installed before any text is built.
#pragma once

#include <QCoreApplication>

namespace orvin::app {

// Installs the translators of the locale's languages that we have; they
// live as long as the application. Returns whether ours was found (false
// for English, which needs none).
bool InstallTranslators(QCoreApplication& app);

}  // namespace orvin::app
