// Keeping the windows a user opens in front and reachable.
#pragma once

#include "port/visibility.h"

class QWidget;
class CWnd;

namespace port::ui {

// A top-level window opened while a modal dialog runs belongs to that dialog: it stacks above
// the dialog and takes input, which the dialog would otherwise hold back from it.
void BelongToRunningModal(QWidget* window);

// Raises a shown top-level window and gives it the keyboard. A window that would open behind a
// window kept on top of the others (the main window set "always on top") becomes that window's
// own, so it stays above it.
void BringToFront(QWidget* window);
ZV_API void BringToFront(CWnd& window);

}  // namespace port::ui
