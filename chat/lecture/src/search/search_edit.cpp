/*
 * Adds a placeholder held as ordinary text and the parent's text colour to the base edit; other
 * messages go to the base class.
 */
#include "search/search_edit.h"

#include <QLineEdit>
#include <QPalette>

#include "port/ui/after_base.h"
#include "port/ui/gdi.h"

void CSearchEdit::ApplyParentColours(CDC* dc) {
  (void)PaintParentColours(dc, CTLCOLOR_EDIT);
  // The palette is rewritten only when the colour changes. m_colourSet is needed because the
  // initial 0 is itself a colour, black.
  if (!GetLineEdit() || (m_colourSet && m_textColour == dc->GetTextColor())) return;
  m_textColour = dc->GetTextColor();
  m_colourSet = true;
  QPalette palette = GetLineEdit()->palette();
  palette.setColor(QPalette::Text, QColor(GetRValue(m_textColour), GetGValue(m_textColour), GetBValue(m_textColour)));
  GetLineEdit()->setPalette(palette);
}

LRESULT CSearchEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
      if (GetWindowText() == m_placeholder) SetWindowText(QString());
      return SelectEditBase::WindowProc(message, wParam, lParam);
    case WM_KILLFOCUS:
      return port::ui::AfterBase(SelectEditBase::WindowProc(message, wParam, lParam), [&] {
        (void)NotifyParent(EN_KILLFOCUS);
        // Comes after EN_KILLFOCUS, so the parent is told while the edit still holds what the user
        // left.
        if (GetWindowText().isEmpty()) SetWindowText(m_placeholder);
      });
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) ApplyParentColours(dc);
      return 0;
    default:
      return SelectEditBase::WindowProc(message, wParam, lParam);
  }
}
