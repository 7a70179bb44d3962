// Keeping the windows a user opens in front and reachable.
#pragma once

#include "port/visibility.h"

class QWidget;
class CWnd;

namespace port::ui {

// Before a top-level window of the layer shows. One opened while a modal dialog runs belongs
// to that dialog: it takes input, which the dialog would otherwise hold back from it. One that
// belongs to a shown window (the window it was made for, the one it was given, or the active
// window kept on top it is opened from) stays above that owner under any window manager: it
// becomes a window of the kind the desktop keeps above the window it is transient for (a
// dialog of it).
void KeepAboveOwner(QWidget* window);

// A shown window just made to stay on top of the others at the user's wish (the main window
// set "always on top") takes the window the user works in (the active one) as its own, so that
// it does not cover it. Windows kept on top by their kind (cards, tips, pop-up dialogs) leave
// it alone: they would take it away from its own owner and activate it anew.
ZV_API void KeepActiveWindowAbove(QWidget* keptOnTop);

// Raises a shown top-level window and gives it the keyboard. A window that would open behind a
// window kept on top of the others (the main window set "always on top") becomes that window's
// own, so it stays above it.
void BringToFront(QWidget* window);
ZV_API void BringToFront(CWnd& window);

}  // namespace port::ui
