// SPDX-License-Identifier: MIT
// The application's own pictures, drawn in code: the application icon at
// any size (the installed PNGs are rendered from it) and the page icons
// used where the desktop theme has none.
#pragma once

#include <QIcon>
#include <QImage>

namespace orvin::app {

// The application icon, size x size pixels, transparent around it.
QImage DrawAppIcon(int size);
// The bundled icon of page index (the window's page order).
QIcon DrawPageIcon(int index);

}  // namespace orvin::app
