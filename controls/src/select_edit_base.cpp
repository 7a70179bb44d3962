#include "widgetry/select_edit_base.h"

#include <QString>

#include "port/ui/after_base.h"

namespace widgetry {

BOOL SelectEditBase::PreTranslateMessage(MSG* msg) {
  // Enter goes to the list here already, so that a dialog among the ancestors cannot take it.
  if (msg && m_keys.PreTranslate(*msg, m_hWnd)) return TRUE;
  return CEdit::PreTranslateMessage(msg);
}

LRESULT SelectEditBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (m_keys.OnKeyDown(*this, UINT(wParam))) return 0;
      return CEdit::WindowProc(message, wParam, lParam);
    case WM_CHAR: {
      if (m_keys.OnChar(UINT(wParam))) return 0;
      return port::ui::AfterBase(CEdit::WindowProc(message, wParam, lParam), [&] { Invalidate(); });
    }
    case WM_MOUSEWHEEL:
      return m_keys.OnWheel(wParam) ? TRUE : FALSE;
    case WM_LBUTTONUP:
      return port::ui::AfterBase(CEdit::WindowProc(message, wParam, lParam), [&] {
        if (GetWindowText().endsWith(u';')) SetSel(0, -1);
      });
    case WM_SETTEXT: {
      // Text set by the program is a change like typed text.
      const QString before = GetWindowText();
      return port::ui::AfterBase(CEdit::WindowProc(message, wParam, lParam), [&] {
        if (GetWindowText() != before) (void)NotifyParent(EN_CHANGE);
      });
    }
    default:
      return CEdit::WindowProc(message, wParam, lParam);
  }
}

}  // namespace widgetry
