/*
 * Draws a list's column header from two skin pictures and system colours, and fixes its height.
 * WM_PAINT goes to Paint, which fills the clip area, lays the background and then, column by
 * column in display order, calls DrawItem, writes the caption and adds a splitter. Where a picture
 * is null its step is skipped, leaving the plain face colour and the captions.
 */
#include "search_header_ctrl.h"

#include "lookkit/drawing.h"
#include "port/ui/after_base.h"

using namespace Qt::StringLiterals;

CSearchHeaderCtrl::CSearchHeaderCtrl() : m_face(GetSysColor(COLOR_BTNFACE)), m_text(GetSysColor(COLOR_BTNTEXT)) {
  (void)m_background.LoadFromFile(lookkit::SkinPath(u"Stock\\Search\\SearchHeaderCtrl_Background.bmp"_s));
  (void)m_splitter.LoadFromFile(lookkit::SkinPath(u"Stock\\Search\\SearchHeaderCtrl_Splider.bmp"_s));
}

void CSearchHeaderCtrl::DrawItem(DRAWITEMSTRUCT* item) {
  if (!item || !item->hDC || m_background.IsNull()) return;
  item->hDC->DrawBitmap(item->rcItem, m_background);
}

LRESULT CSearchHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case HDM_LAYOUT:
      return port::ui::AfterBase(CHeaderCtrl::WindowProc(message, wParam, lParam), [&] {
        auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        if (layout && layout->prc && layout->pwpos) {
          // The base call has finished by now, so these values replace its own: the header takes
          // kHeight from its top, and the area left for the rows starts right below it.
          layout->pwpos->bottom = layout->pwpos->top + kHeight;
          layout->prc->top = layout->pwpos->top + kHeight;
        }
      });
    case WM_SETCURSOR:
      ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return TRUE;
    case WM_LBUTTONDBLCLK:
    case WM_ERASEBKGND:
      return TRUE;
    default:
      return CHeaderCtrl::WindowProc(message, wParam, lParam);
  }
}

void CSearchHeaderCtrl::Paint(CDC* dc) {
  if (!dc) return;
  RECT clip;
  dc->GetClipBox(&clip);
  dc->FillSolidRect(clip, m_face);
  if (GetFont()) dc->SelectObject(GetFont());
  dc->SetBkColor(m_face);
  dc->SetTextColor(m_text);
  CRect client;
  GetClientRect(&client);
  if (!m_background.IsNull()) dc->DrawBitmap(client, m_background);
  const int count = GetItemCount();
  for (int order = 0; order < count; ++order) {
    // Order is the place on screen, index the column's identity; they differ once columns are
    // rearranged, and the last-column test below needs the order.
    const int index = OrderToIndex(order);
    HDITEMW item;
    item.mask = HDI_FORMAT;
    (void)GetItem(index, &item);
    const QString text = ItemText(index).left(160);
    CRect rect;
    (void)GetItemRect(index, &rect);
    DRAWITEMSTRUCT draw;
    draw.CtlType = 100;  // ODT_HEADER
    draw.itemID = UINT(index);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.hwndItem = m_hWnd;
    draw.hDC = dc;
    draw.rcItem = rect;
    DrawItem(&draw);
    if (!text.isEmpty() && (item.fmt & HDF_STRING)) {
      dc->SetBkMode(TRANSPARENT);
      dc->SetTextColor(RGB(9, 22, 47));
      dc->DrawText(text, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    // The splitter covers the last two pixels of each column but the final one. The source height
    // is capped at the picture's: a 25-pixel header with a 20-pixel picture reads 20 rows.
    if (order < count - 1 && !m_splitter.IsNull())
      dc->DrawBitmap(CRect(rect.right - 2, rect.top, rect.right, rect.bottom), m_splitter,
                     CRect(0, 0, 2, std::min(int(rect.Height()), m_splitter.Height())));
  }
}
