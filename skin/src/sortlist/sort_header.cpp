/*
 * Paints a list header with its own colours, captions and sort arrow, and keeps the column widths
 * in a byte record. WM_PAINT is taken over entirely and needs the CDC to paint on in wParam; other
 * messages go to the base class.
 */
#include <QtEndian>

#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "lookkit/sort_list.h"
#include "port/ui/gdi.h"

namespace {

constexpr COLORREF kHeaderBackground = RGB(189, 222, 239);
constexpr COLORREF kSeparator = RGB(136, 178, 197);

}  // namespace

void CSortHeaderCtrl::SetSortArrow(int column, BOOL ascending) {
  m_sortColumn = column;
  m_ascending = ascending;
  if (column != -1) Invalidate();
}

// The record is the count and then one width per column, 4 bytes each and little-endian, so three
// columns take 16. On loading, another count or a record too short leaves the widths alone; extra
// bytes at the end are ignored.
void CSortHeaderCtrl::Serialize(QByteArray& record, bool storing) {
  const int count = GetItemCount();
  if (storing) {
    record.clear();
    auto put = [&record](qint32 value) {
      char bytes[4];
      qToLittleEndian(value, bytes);
      record.append(bytes, 4);
    };
    put(count);
    for (int i = 0; i < count; ++i) {
      HDITEMW item;
      item.mask = HDI_WIDTH;
      GetItem(i, &item);
      put(item.cxy);
    }
    return;
  }
  if (record.size() < 4) return;
  const qint32 stored = qFromLittleEndian<qint32>(record.constData());
  if (stored != count || record.size() < 4 + qsizetype(count) * 4) return;
  for (int i = 0; i < count; ++i) {
    HDITEMW item;
    item.mask = HDI_WIDTH;
    item.cxy = qFromLittleEndian<qint32>(record.constData() + 4 + i * 4);
    SetItem(i, &item);
  }
}

void CSortHeaderCtrl::PaintHeader(CDC* dc) {
  CFont font;
  font.CreateFont(14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, QStringLiteral("宋体"));
  CFont* old = dc->SelectObject(&font);
  for (int index = 0; index < GetItemCount(); ++index) {
    CRect r;
    GetItemRect(index, &r);
    // Shifted right by one to cover the separator's pixel: an item from 0 to 80 fills pixels 1 to
    // 80 and has its line at 80, which the next item's fill, from 81, leaves alone.
    dc->FillSolidRect(r.left + 1, r.top, r.Width(), r.Height(), kHeaderBackground);
    CPen pen(PS_SOLID, 1, kSeparator);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->MoveTo(r.right, r.top + 1);
    dc->LineTo(r.right, r.bottom - 2);
    dc->SelectObject(oldPen);
    DRAWITEMSTRUCT draw;
    draw.CtlType = 100;
    draw.itemID = UINT(index);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.hDC = dc;
    draw.rcItem = r;
    // Called before the caption and arrow are drawn, so those end up on top.
    DrawItem(&draw);
    CRect text = r;
    text.DeflateRect(2, 2);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    dc->DrawText(ItemText(index).left(255), &text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (index == m_sortColumn) {
      const QString arrow =
          m_ascending ? QStringLiteral("public\\listbk\\sortup.bmp") : QStringLiteral("public\\listbk\\sortdown.bmp");
      // For an item of 80 by 20 at the origin, text spans 2 to 78 and 2 to 18, which puts the
      // arrow at 70, 8.
      DrawTransparentBmp(lookkit::SkinPath(arrow), dc, text.right - 8, text.Height() / 2, 7, 4);
    }
  }
  dc->SelectObject(old);
}

LRESULT CSortHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintHeader(reinterpret_cast<CDC*>(wParam));
    return 0;
  }
  return CHeaderCtrl::WindowProc(message, wParam, lParam);
}
