// Start-up of a program with windows: Qt's own texts (the edits' context menus, stock
// buttons and dialogs) in Chinese from Qt's translations, and the Chinese faces of fonts.h.
// Call once after the QApplication exists.
#pragma once

#include "port/visibility.h"

namespace port::ui {

ZV_API void SetUpDesktop();

// Whether the desktop has a notification area for tray icons. Without one a window hidden to
// the tray could never be brought back.
ZV_API bool DesktopHasTray();

}  // namespace port::ui
