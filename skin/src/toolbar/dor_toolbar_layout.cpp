// Button sizes, the layout with overflow into the extend button, and the tooltips.
#include <algorithm>

#include <QImage>

#include "lookkit/dor_toolbar_ctrl.h"
#include "lookkit/drawing.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "port/ui/tooltip.h"

// Sizes are needed outside painting, so text is measured on a one-pixel scratch image with the
// font PaintButtons uses. Only axes flagged DTBB_AUTOWIDTH or DTBB_AUTOHEIGHT are rewritten;
// others keep their values.
void CDORToolBarCtrl::CalcButtonSize() {
  QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
  CDC dc(&scratch);
  dc.SelectObject(g_DefaultFont.GetFont());
  int iw = 0;
  int ih = 0;
  if (m_imageLists[0] && m_imageLists[0]->GetImageCount() > 0) {
    const CSize size = m_imageLists[0]->GetImageSize();
    iw = size.cx;
    ih = size.cy;
  }
  CRect client;
  GetClientRect(&client);
  for (auto& b : m_buttons) {
    const DWORD f = b->dwFlags;
    int tw = 0;
    int th = 0;
    if ((f & DTBB_ALWAYSTEXT) || !(m_dwStyle & DTBS_NOTEXT)) {
      QString text;
      if (b->nStringIndex >= 0 && b->nStringIndex < m_strings.size()) text = m_strings[b->nStringIndex];
      if (!text.isEmpty()) {
        const CSize extent = dc.GetTextExtent(text);
        tw = extent.cx;
        th = extent.cy;
      }
    }
    if (f & DTBB_SEPARATOR) {
      if (isVertical()) {
        if (f & DTBB_AUTOWIDTH) b->nWidth = client.Width() - 6;
        if (f & DTBB_AUTOHEIGHT) b->nHeight = 6;
      } else {
        if (f & DTBB_AUTOWIDTH) b->nWidth = 6;
        if (f & DTBB_AUTOHEIGHT) b->nHeight = client.Height() - 6;
      }
      continue;
    }
    if (m_dwStyle & DTBS_TEXTRIGHT) {
      // A 16-pixel image with 30 pixels of text gives 30 + 16 + 12 = 58; without text the extra is
      // only 4.
      if (f & DTBB_AUTOWIDTH) b->nWidth = tw + iw + (tw > 0 ? 12 : 4);
      if (f & DTBB_AUTOHEIGHT) b->nHeight = std::max(th, ih) + 4;
    } else {
      if (f & DTBB_AUTOWIDTH) b->nWidth = std::max(tw, iw) + 4;
      if (f & DTBB_AUTOHEIGHT) b->nHeight = th + ih + 4 + (th > 0 ? 4 : 0);
    }
    // Added only to a width just computed above; adding to a fixed one would widen the button on
    // every layout.
    if (f & DTBB_AUTOWIDTH) {
      if (f & DTBB_DROPDOWN)
        b->nWidth += 10;
      else if (f & DTBB_SPLIT)
        b->nWidth += m_nDropWidth;
    }
  }
}

int CDORToolBarCtrl::GetAllButtonsWidth() {
  int width = m_nMarginX;
  if ((m_dwStyle & DTBS_GRIPPER) && !isVertical()) width += m_nMarginX + 4;
  for (const auto& b : m_buttons)
    if (!(b->dwFlags & (DTBB_HIDDEN | DTBB_EXCLUDED))) width += b->nWidth;
  return width;
}

void CDORToolBarCtrl::CalcButtonRect() {
  CRect client;
  GetClientRect(&client);
  int x = m_nMarginX;
  int y = m_nMarginY;
  if (m_dwStyle & DTBS_GRIPPER) {
    if (isVertical())
      y = 2 * m_nMarginY + 4;
    else
      x = 2 * m_nMarginX + 4;
  }
  // The DTBS_NOTEXT bit is a result here, not an input: text is tried first, and the bit is set
  // again only if the bar is too narrow. Each change needs a new CalcButtonSize, since the bit
  // decides whether text counts.
  if (m_dwStyle & DTBS_AUTOHIDETEXT) {
    m_dwStyle &= ~DTBS_NOTEXT;
    CalcButtonSize();
    if (client.Width() < GetAllButtonsWidth()) {
      m_dwStyle |= DTBS_NOTEXT;
      CalcButtonSize();
    }
  } else {
    CalcButtonSize();
  }

  tagDORButtonInfo& extend = extendButton();
  // On the extend button this bit has the opposite sense: set means nothing overflows. The first
  // button that passes the edge clears it.
  extend.dwFlags |= DTBB_OVERFLOWED;
  const bool overflow = (m_dwStyle & DTBS_OVERFLOW) != 0;
  for (auto& b : m_buttons) {
    if (b->dwFlags & (DTBB_HIDDEN | DTBB_EXCLUDED)) continue;
    b->rect = RECT{x, y, x + b->nWidth, y + b->nHeight};
    const bool passes = isVertical() ? b->rect.bottom > client.bottom : b->rect.right > client.right;
    if (overflow && passes) {
      b->dwFlags |= DTBB_OVERFLOWED;
      extend.dwFlags &= ~DTBB_OVERFLOWED;
    } else {
      b->dwFlags &= ~DTBB_OVERFLOWED;
    }
    if (isVertical())
      y = b->rect.bottom + m_nIntervalY;
    else
      x = b->rect.right + m_nIntervalX;
  }

  if (overflow && !(extend.dwFlags & DTBB_OVERFLOWED)) {
    if (isVertical())
      extend.rect = RECT{client.left + 2, client.bottom - 14, client.right - 2, client.bottom - 2};
    else
      extend.rect = RECT{client.right - 14, client.top + 2, client.right - 2, client.bottom - 2};
    for (auto& b : m_buttons) {
      if (b->dwFlags & (DTBB_HIDDEN | DTBB_EXCLUDED)) continue;
      // Buttons that fit the client area can still lie under the extend button. With a client
      // width of 200 its left edge is 186, so a button ending at 190 overflows only in this pass.
      const bool reaches = isVertical() ? b->rect.bottom > extend.rect.top : b->rect.right > extend.rect.left;
      if (reaches) b->dwFlags |= DTBB_OVERFLOWED;
    }
  }
  // Comes last, because the tools depend on the final rectangles and overflow bits.
  UpdateToolTip();
}

BOOL CDORToolBarCtrl::GetGripperRect(RECT* rect) {
  // A horizontal bar adds the incoming rect->top, so the caller must pass an initialised
  // rectangle.
  if (!(m_dwStyle & DTBS_GRIPPER) || !rect) return 0;
  CRect client;
  GetClientRect(&client);
  if (isVertical())
    *rect = RECT{client.left + 1, m_nMarginY, client.right - 1, m_nMarginY + 4};
  else
    *rect = RECT{m_nMarginX, rect->top + client.top + 1, m_nMarginX + 4, client.bottom - 1};
  return 1;
}

// The arrow part is the right m_nDropWidth pixels of the button. Without a split the rectangle is
// emptied, so a caller that ignores the result holds no stale area.
BOOL CDORToolBarCtrl::GetDropDownSubButtonRect(int index, RECT* rect) {
  if (!rect) return 0;
  const tagDORButtonInfo* button = GetButton(index);
  if (!button || !(button->dwFlags & DTBB_SPLIT)) {
    *rect = RECT{};
    return 0;
  }
  *rect = RECT{button->rect.right - m_nDropWidth, button->rect.top, button->rect.right, button->rect.bottom};
  return 1;
}

void CDORToolBarCtrl::UpdateToolTip() {
  if (!m_hWnd) return;
  if (!m_toolTip) {
    m_toolTip = std::make_unique<CToolTipCtrl>();
    if (!m_toolTip->Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) {
      m_toolTip.reset();
      return;
    }
    m_toolTip->SetDelayTime(TTDT_AUTOMATIC, 500);
    m_toolTip->SetMaxTipWidth(300);
  }
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    const tagDORButtonInfo& b = *m_buttons[i];
    // Removing the tool first drops outdated rectangles and the tips of buttons now hidden; tool
    // IDs are the index plus one.
    m_toolTip->DelTool(this, i + 1);
    if (!b.strTip.isEmpty() && !IsButtonHided(&b)) m_toolTip->AddTool(this, b.strTip, &b.rect, i + 1);
  }
}
