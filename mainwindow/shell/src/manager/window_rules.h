// Rules of the manager that need no window: where a widened main window goes, and which
// native window the command line asks the main window to live in.
#pragma once

#include <QStringList>

#include "port/types.h"
#include "port/visibility.h"

namespace homedeck {

// The main window's rectangle after moving its right edge out by `pixels` on a screen
// `screenWidth` wide: left, top and height kept, unless the window would come near or past
// the screen's right edge, where it shifts left to stay on the screen.
ZV_TEST_API RECT WidenedWindowRect(const RECT& window, LONG pixels, LONG screenWidth);

// The window handle given after the first "/handle" (any case) of a command line whose first
// entry is the program; 0 when there is none. The number is decimal, leading blanks and
// zeros skipped, with an optional '+'.
ZV_TEST_API quintptr HandleArgument(const QStringList& arguments);

}  // namespace homedeck
