// A text line of the hover cards: plain text in its colour and font on the card's background,
// transparent to the mouse so that the card itself sees moves and clicks over it.
#pragma once

#include <QString>

#include "port/ui/wnd.h"

class CFont;

namespace homedeck::cards {

class CardLabel : public CWnd {
 public:
  BOOL Create(const RECT& rect, CWnd* parent, UINT id, COLORREF colour, UINT format);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  COLORREF m_colour = 0;
  UINT m_format = 0;
};

}  // namespace homedeck::cards
