/*
 * Creates a child static window and paints its text itself, over what the card has already drawn
 * beneath it.
 */
#include "cards/card_label.h"

#include <QWidget>

#include "port/ui/gdi.h"

using namespace Qt::StringLiterals;

namespace homedeck::cards {

BOOL CardLabel::Create(const RECT& rect, CWnd* parent, UINT id, COLORREF colour, UINT format) {
  m_colour = colour;
  // DT_NOPREFIX keeps an ampersand in a name visible instead of turning it into an underline.
  m_format = format | DT_NOPREFIX;
  if (!CreateEx(0, u"Static"_s, {}, WS_CHILD | WS_VISIBLE, rect, parent, id)) return FALSE;
  Widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
  return TRUE;
}

LRESULT CardLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Claiming the erase as done leaves the card's background showing around the letters.
      return TRUE;
    case WM_PAINT: {
      // The device context arrives in wParam; without one nothing is drawn.
      auto* dc = reinterpret_cast<CDC*>(wParam);
      if (!dc) return 0;
      CRect client;
      GetClientRect(&client);
      CFont* previous = GetFont() ? dc->SelectObject(GetFont()) : nullptr;
      dc->SetTextColor(m_colour);
      dc->SetBkMode(TRANSPARENT);
      dc->DrawText(GetWindowText(), client, m_format);
      if (previous) dc->SelectObject(previous);
      return 0;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

}  // namespace homedeck::cards
