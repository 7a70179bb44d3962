// Every message box of the program goes through one service, so tests replace it and never
// block on a box.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/ui/nested_loop.h"
#include "port/visibility.h"

namespace port::ui {

class ZV_API MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  // Shows the box and answers IDOK, IDCANCEL, IDYES, IDNO, … (MB_* type flags of winuser.h).
  virtual int Show(HWND owner, const QString& text, const QString& caption, UINT type) = 0;
};

// The answer of a box of `type` closed without a button: its cancel where it has one, else its
// "no" or its only button.
ZV_API int ClosedBoxAnswer(UINT type);

// Installs `service` (not owned); null restores the Qt message box. Returns the previous one.
ZV_API MessageBoxService* SetMessageBoxService(MessageBoxService* service);

}  // namespace port::ui

// Shows a message box through the installed service, a nested loop for `owner` (the window's
// object, when it is one of this layer) and the windows whose handlers run now
// (port/ui/nested_loop.h).
ZV_API port::ui::LoopResult<int> MessageBox(HWND owner, const QString& text, const QString& caption, UINT type);
