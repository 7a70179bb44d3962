// The key handling the select edits share: Enter, Up and Down and the wheel go to a notify
// window (the search result window) as 1133 and 1134 instead of the edit; Backspace first
// empties a text that ends with ";" (a picked name); the ";" key types nothing. Nothing is
// sent while no notify window is set.
#pragma once

#include <QString>

#include "port/types.h"

class CEdit;
struct MSG;

namespace widgetry {

class SelectEditKeys {
 public:
  void SetNotifyWnd(HWND window) { m_notify = window; }
  HWND NotifyWnd() const { return m_notify; }

  // WM_KEYDOWN of the edit: true when the key is used up here and the edit must not see it.
  bool OnKeyDown(CEdit& edit, UINT key);
  // WM_CHAR of the edit: true when the character must not be typed.
  bool OnChar(UINT character) const;
  // Pre-translation: a key-down of Enter addressed to the edit is forwarded; true when it
  // was, so that the edit's own key handling does not forward it a second time.
  bool PreTranslate(const MSG& msg, HWND edit);
  // The wheel over the edit; always handled.
  bool OnWheel(WPARAM wParam);

 private:
  void Forward(UINT message, WPARAM wParam) const;
  HWND m_notify = nullptr;
};

}  // namespace widgetry
