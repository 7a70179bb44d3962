// The X11 windows of the desktop, for picking one to capture: the application window under
// the mouse pointer and where a window lies on the screen. Off X11 there are none.
#pragma once

#include <QRect>
#include <QtGui/qwindowdefs.h>

#include "port/visibility.h"

namespace port::ui {

// The top-level application window under the pointer (the client window inside a window
// manager's frame), whichever program owns it; 0 over the bare desktop or off X11.
ZV_API WId TopLevelWindowUnderPointer();
// The window's area in Qt's screen coordinates; empty when it is no window (or off X11).
ZV_API QRect WindowScreenRect(WId window);

}  // namespace port::ui
