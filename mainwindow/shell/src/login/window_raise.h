// Brings a top-level window of the user-interface layer to the front and activates it.
#pragma once

#include <QWidget>

#include "port/ui/wnd.h"

namespace homedeck::login {

inline void BringToForeground(CWnd& window) {
  if (QWidget* widget = window.widget()) {
    widget->raise();
    widget->activateWindow();
  }
}

}  // namespace homedeck::login
