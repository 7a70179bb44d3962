#include "search/search_edit.h"

#include <QLineEdit>
#include <QPalette>

#include "port/ui/gdi.h"

BOOL CSearchEdit::PreTranslateMessage(MSG* msg) {
  // Enter goes to the list here already, so that a dialog among the ancestors cannot take it.
  if (msg && m_keys.PreTranslate(*msg, m_hWnd)) return TRUE;
  return CEdit::PreTranslateMessage(msg);
}

void CSearchEdit::ApplyParentColours(CDC* dc) {
  (void)PaintParentColours(dc, CTLCOLOR_EDIT);
  if (!lineEdit() || (m_colourSet && m_textColour == dc->GetTextColor())) return;
  m_textColour = dc->GetTextColor();
  m_colourSet = true;
  QPalette palette = lineEdit()->palette();
  palette.setColor(QPalette::Text, QColor(GetRValue(m_textColour), GetGValue(m_textColour), GetBValue(m_textColour)));
  lineEdit()->setPalette(palette);
}

LRESULT CSearchEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
      if (GetWindowText() == m_placeholder) SetWindowText(QString());
      return CEdit::WindowProc(message, wParam, lParam);
    case WM_KILLFOCUS: {
      const LRESULT done = CEdit::WindowProc(message, wParam, lParam);
      (void)NotifyParent(EN_KILLFOCUS);
      if (GetWindowText().isEmpty()) SetWindowText(m_placeholder);
      return done;
    }
    case WM_SETTEXT: {
      // Text set by the program is a change like typed text.
      const QString before = GetWindowText();
      const LRESULT done = CEdit::WindowProc(message, wParam, lParam);
      if (GetWindowText() != before) (void)NotifyParent(EN_CHANGE);
      return done;
    }
    case WM_LBUTTONUP: {
      const LRESULT done = CEdit::WindowProc(message, wParam, lParam);
      if (GetWindowText().endsWith(u';')) SetSel(0, -1);
      return done;
    }
    case WM_KEYDOWN:
      if (m_keys.OnKeyDown(*this, UINT(wParam))) return 0;
      return CEdit::WindowProc(message, wParam, lParam);
    case WM_CHAR: {
      if (m_keys.OnChar(UINT(wParam))) return 0;
      const LRESULT done = CEdit::WindowProc(message, wParam, lParam);
      Invalidate();
      return done;
    }
    case WM_MOUSEWHEEL:
      return m_keys.OnWheel(wParam) ? TRUE : FALSE;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) ApplyParentColours(dc);
      return 0;
    default:
      return CEdit::WindowProc(message, wParam, lParam);
  }
}
