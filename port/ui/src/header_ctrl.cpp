/*
 * A column header control driven by window messages: WindowProc passes each one to the methods
 * that edit, paint or track the items. m_items holds the items by index, and m_order lists those
 * indexes from left to right, so it must stay a permutation of them through every insert, delete
 * and reorder. Mouse input moves between two states, m_tracking for a divider drag and m_pressed
 * for a possible click, each -1 when idle. Changes made with the mouse are reported to the parent
 * through Notify, whose answer can refuse a resize.
 */
#include "port/ui/header_ctrl.h"

#include <algorithm>
#include <utility>

#include "index_shift.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "text_buffer.h"

namespace {

// Pixels on either side of an item's right edge that count as its divider.
constexpr int kDividerReach = 4;

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, QStringLiteral("SysHeader32"), {}, style, rect, parent, id);
}

QString CHeaderCtrl::ItemText(int index) const {
  return index >= 0 && index < int(m_items.size()) ? m_items[std::size_t(index)].text : QString();
}

// Adds up widths in display order until the item is reached, so the position depends on m_order
// and not on the index. An index that is not in the order gives an empty rectangle.
RECT CHeaderCtrl::RectOf(int index) const {
  RECT client;
  GetClientRect(&client);
  int x = 0;
  for (const int i : m_order) {
    const int w = m_items[std::size_t(i)].width;
    if (i == index) return RECT{x, 0, x + w, client.bottom};
    x += w;
  }
  return RECT{};
}

// Walks the items from left to right, looking only at x. The divider test comes before the header
// test, so a divider's reach extends into the next item: with widths 50 and 60, x from 46 to 54 is
// the first item's divider and 55 is already the second item's header. Returns -1 with HHT_NOWHERE
// when nothing is hit.
int CHeaderCtrl::ItemAt(POINT point, UINT* flags) const {
  *flags = HHT_NOWHERE;
  int x = 0;
  for (std::size_t pos = 0; pos < m_order.size(); ++pos) {
    const int index = m_order[pos];
    const int right = x + m_items[std::size_t(index)].width;
    if (std::abs(point.x - right) <= kDividerReach) {
      *flags = HHT_ONDIVIDER;
      return index;
    }
    if (point.x >= x && point.x < right) {
      *flags = HHT_ONHEADER;
      return index;
    }
    x = right;
  }
  return -1;
}

// Returns the parent's answer, which callers read as a refusal when it is not zero. Without a
// parent the result is 0, so nothing is refused. The record is passed by pointer, so the parent
// can change it.
LRESULT CHeaderCtrl::Notify(UINT code, int item, HDITEMW* record) {
  CWnd* parent = GetParent();
  if (!parent) return 0;
  NMHEADERW nm;
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
  nm.hdr.code = code;
  nm.iItem = item;
  nm.pitem = record;
  return parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

// r is the room still free: the image and the sort triangle each take their share from it, and the
// text gets what is left.
void CHeaderCtrl::PaintItem(CDC* dc, int index, const RECT& rect) {
  const Item& item = m_items[std::size_t(index)];
  CRect r = rect;
  dc->Draw3dRect(r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  r.DeflateRect(6, 0);
  if ((item.format & HDF_IMAGE) && m_images && item.image >= 0) {
    const CSize size = m_images->GetImageSize();
    const int y = rect.top + (CRect(rect).Height() - size.cy) / 2;
    if (item.format & HDF_BITMAP_ON_RIGHT) {
      m_images->Draw(dc, item.image, POINT{r.right - size.cx, y});
      // Takes off the image width plus a gap of 4 pixels.
      r.right -= size.cx + 4;
    } else {
      m_images->Draw(dc, item.image, POINT{r.left, y});
      r.left += size.cx + 4;
    }
  }
  if (item.format & (HDF_SORTUP | HDF_SORTDOWN)) {
    // A small triangle at the right: up for ascending, down for descending.
    const int cx = r.right - 5;
    const int cy = (rect.top + rect.bottom) / 2;
    CBrush brush(GetSysColor(COLOR_BTNSHADOW));
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    const POINT up[3] = {{cx - 4, cy + 2}, {cx + 4, cy + 2}, {cx, cy - 2}};
    const POINT down[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    dc->Polygon((item.format & HDF_SORTUP) ? up : down, 3);
    // The brush and pen are locals, so the old objects must be selected back before these two are
    // destroyed.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    // With r.right at 100 the triangle spans x 91 to 99 and the text ends at 88.
    r.right -= 12;
  }
  // Text is also drawn when no content flag is set at all, so an item with neither string, image
  // nor bitmap flag still shows its text.
  if (item.format & HDF_STRING || !(item.format & (HDF_IMAGE | HDF_BITMAP))) {
    UINT align = DT_LEFT;
    if ((item.format & HDF_JUSTIFYMASK) == HDF_RIGHT) align = DT_RIGHT;
    if ((item.format & HDF_JUSTIFYMASK) == HDF_CENTER) align = DT_CENTER;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc->DrawText(item.text, &r, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
}

void CHeaderCtrl::Paint(CDC* dc) {
  RECT client;
  GetClientRect(&client);
  dc->FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
  // Without a font of its own the control paints with whatever the DC has selected, and there is
  // nothing to restore.
  CFont* old = GetFont() ? dc->SelectObject(GetFont()) : nullptr;
  for (const int index : m_order) {
    const RECT r = RectOf(index);
    // Owner-drawn items skip PaintItem altogether, including the border; DrawItem gets the item's
    // rectangle and its data value.
    if (m_items[std::size_t(index)].format & HDF_OWNERDRAW) {
      DRAWITEMSTRUCT draw;
      draw.CtlType = 100;  // ODT_HEADER
      draw.CtlID = UINT(GetDlgCtrlID());
      draw.itemID = UINT(index);
      draw.itemAction = ODA_DRAWENTIRE;
      draw.hwndItem = m_hWnd;
      draw.hDC = dc;
      draw.rcItem = r;
      draw.itemData = std::uintptr_t(m_items[std::size_t(index)].data);
      DrawItem(&draw);
    } else {
      PaintItem(dc, index, r);
    }
  }
  if (old) dc->SelectObject(old);
}

LRESULT CHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case HDM_GETITEMCOUNT:
      return LRESULT(m_items.size());
    case HDM_INSERTITEMW:
      return OnInsertItem(int(wParam), reinterpret_cast<const HDITEMW*>(lParam));
    case HDM_DELETEITEM:
      return OnDeleteItem(int(wParam));
    case HDM_GETITEMW:
      return ReadItem(int(wParam), reinterpret_cast<HDITEMW*>(lParam));
    case HDM_SETITEMW:
      return WriteItem(int(wParam), reinterpret_cast<const HDITEMW*>(lParam));
    case HDM_GETITEMRECT: {
      const int index = int(wParam);
      if (!lParam || !ValidItem(index)) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = RectOf(index);
      return TRUE;
    }
    case HDM_ORDERTOINDEX:
      // A position outside the order is returned unchanged.
      return int(wParam) >= 0 && int(wParam) < int(m_order.size()) ? m_order[wParam] : LRESULT(wParam);
    case HDM_GETORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lParam);
      // The count must match exactly, because that many indexes are written to the caller's array.
      if (!out || int(wParam) != int(m_order.size())) return FALSE;
      std::copy(m_order.begin(), m_order.end(), out);
      return TRUE;
    }
    case HDM_SETORDERARRAY:
      return WriteOrder(int(wParam), reinterpret_cast<const int*>(lParam));
    // The list is only referenced here; the previous pointer goes back to the caller.
    case HDM_SETIMAGELIST: {
      CImageList* old = std::exchange(m_images, reinterpret_cast<CImageList*>(lParam));
      Invalidate();
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(m_images);
    case HDM_HITTEST: {
      auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
      if (!info) return -1;
      info->iItem = ItemAt(info->pt, &info->flags);
      return info->iItem;
    }
    case HDM_LAYOUT:
      return LayOut(reinterpret_cast<HDLAYOUT*>(lParam));
    // Reports the background as erased, since Paint fills the whole client area itself.
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      // wParam carries the CDC to paint on.
      Paint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown(PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      if (m_tracking >= 0) TrackTo(PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(PointOf(lParam));
      return 0;
    case WM_LBUTTONDBLCLK: {
      UINT flags = 0;
      const int index = ItemAt(PointOf(lParam), &flags);
      if (flags == HHT_ONDIVIDER) Notify(HDN_DIVIDERDBLCLICKW, index);
      return 0;
    }
    case WM_CONTEXTMENU:
      if (GetParent()) return GetParent()->SendMessage(message, wParam, lParam);
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

LRESULT CHeaderCtrl::OnInsertItem(int at, const HDITEMW* record) {
  if (!record) return -1;
  // Positions past the end append and negative ones insert at the front.
  const int index = std::clamp(at, 0, int(m_items.size()));
  Item item;
  if (record->mask & HDI_WIDTH) item.width = std::max(0, record->cxy);
  if (record->mask & HDI_FORMAT) item.format = record->fmt;
  if ((record->mask & HDI_TEXT) && record->pszText)
    item.text = QString::fromUtf16(reinterpret_cast<const char16_t*>(record->pszText));
  if (record->mask & HDI_IMAGE) item.image = record->iImage;
  if (record->mask & HDI_LPARAM) item.data = record->lParam;
  if (record->mask & HDI_BITMAP) item.bitmap = record->hbm;
  m_items.insert(m_items.begin() + index, item);
  // Indexes at or after the new item move up by one before it joins the order. With order {1, 0},
  // inserting at 1 without HDI_ORDER first gives {2, 0}, then {2, 1, 0}.
  for (int& i : m_order)
    if (i >= index) ++i;
  int order = (record->mask & HDI_ORDER) ? record->iOrder : index;
  order = std::clamp(order, 0, int(m_order.size()));
  m_order.insert(m_order.begin() + order, index);
  // A press or a divider drag stays with its item.
  m_tracking = port::ui::IndexAfterInsert(m_tracking, index);
  m_pressed = port::ui::IndexAfterInsert(m_pressed, index);
  Invalidate();
  return index;
}

LRESULT CHeaderCtrl::OnDeleteItem(int index) {
  if (!ValidItem(index)) return FALSE;
  m_items.erase(m_items.begin() + index);
  // The entry has to go before the renumbering below, while index still names the deleted item.
  // Deleting 0 from {2, 0, 1} leaves {2, 1}, which becomes {1, 0}.
  m_order.erase(std::find(m_order.begin(), m_order.end(), index));
  for (int& i : m_order)
    if (i > index) --i;
  m_tracking = port::ui::IndexAfterRemove(m_tracking, index);
  m_pressed = port::ui::IndexAfterRemove(m_pressed, index);
  Invalidate();
  return TRUE;
}

// Fills only the fields the caller asked for in the mask. The order reported is the item's place
// in m_order, counted from the left.
LRESULT CHeaderCtrl::ReadItem(int index, HDITEMW* record) const {
  if (!record || !ValidItem(index)) return FALSE;
  const Item& item = m_items[std::size_t(index)];
  if (record->mask & HDI_WIDTH) record->cxy = item.width;
  if (record->mask & HDI_FORMAT) record->fmt = item.format;
  if (record->mask & HDI_TEXT) port::ui::CopyToBuffer(item.text, record->pszText, record->cchTextMax);
  if (record->mask & HDI_IMAGE) record->iImage = item.image;
  if (record->mask & HDI_LPARAM) record->lParam = item.data;
  if (record->mask & HDI_BITMAP) record->hbm = item.bitmap;
  if (record->mask & HDI_ORDER)
    record->iOrder = int(std::find(m_order.begin(), m_order.end(), index) - m_order.begin());
  return TRUE;
}

LRESULT CHeaderCtrl::WriteItem(int index, const HDITEMW* record) {
  if (!record || !ValidItem(index)) return FALSE;
  Item& item = m_items[std::size_t(index)];
  if (record->mask & HDI_WIDTH) item.width = std::max(0, record->cxy);
  if (record->mask & HDI_FORMAT) item.format = record->fmt;
  // A null text clears the item here, unlike a record without HDI_TEXT, which keeps the old text.
  if (record->mask & HDI_TEXT)
    item.text = record->pszText ? QString::fromUtf16(reinterpret_cast<const char16_t*>(record->pszText)) : QString();
  if (record->mask & HDI_IMAGE) item.image = record->iImage;
  if (record->mask & HDI_LPARAM) item.data = record->lParam;
  if (record->mask & HDI_BITMAP) item.bitmap = record->hbm;
  if (record->mask & HDI_ORDER) {
    // The item is taken out first, so iOrder counts places among the others: moving item 0 of {0,
    // 1, 2} to 2 gives {1, 2}, then {1, 2, 0}.
    m_order.erase(std::find(m_order.begin(), m_order.end(), index));
    m_order.insert(m_order.begin() + std::clamp(record->iOrder, 0, int(m_order.size())), index);
  }
  Invalidate();
  return TRUE;
}

// Only a permutation of the items' indexes is taken.
LRESULT CHeaderCtrl::WriteOrder(int count, const int* in) {
  if (!in || count != int(m_order.size())) return FALSE;
  std::vector<int> order(in, in + count);
  std::vector<int> sorted = order;
  // Once sorted, a permutation reads 0, 1, 2 and so on. {2, 0, 2} sorts to {0, 2, 2} and fails at
  // position 1, so duplicates and gaps are both refused with the old order kept.
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i)
    if (sorted[i] != int(i)) return FALSE;
  m_order = std::move(order);
  Invalidate();
  return TRUE;
}

// Takes a strip 20 pixels high off the top of the caller's rectangle. The header's own place must
// be written before top moves: a rectangle from 0 to 100 puts the header at 0 to 20 and leaves 20
// to 100.
LRESULT CHeaderCtrl::LayOut(HDLAYOUT* layout) const {
  if (!layout || !layout->prc) return FALSE;
  const int height = 20;
  if (layout->pwpos)
    *layout->pwpos = RECT{layout->prc->left, layout->prc->top, layout->prc->right, layout->prc->top + height};
  layout->prc->top += height;
  return TRUE;
}

// A press on a divider starts resizing its item unless the parent refuses; on an item it
// becomes a click when released there.
void CHeaderCtrl::OnButtonDown(POINT point) {
  UINT flags = 0;
  const int index = ItemAt(point, &flags);
  // The parent is asked only for a press on a divider. If it refuses, neither state is set, as the
  // flags do not say header either.
  if (flags == HHT_ONDIVIDER && Notify(HDN_BEGINTRACKW, index) == 0)
    m_tracking = index;
  else if (flags == HHT_ONHEADER)
    m_pressed = index;
}

// The item being resized takes the width up to the pointer unless the parent refuses it.
void CHeaderCtrl::TrackTo(POINT point) {
  const RECT r = RectOf(m_tracking);
  HDITEMW record;
  record.mask = HDI_WIDTH;
  // The left edge stays put: with it at 50, a pointer at 130 gives width 80, and a pointer left of
  // 50 gives 0.
  record.cxy = std::max(0, int(point.x - r.left));
  if (Notify(HDN_ITEMCHANGINGW, m_tracking, &record)) return;
  // Read back from the record, so a width the parent changed during the notification is the one
  // used.
  m_items[std::size_t(m_tracking)].width = record.cxy;
  Invalidate();
  Notify(HDN_ITEMCHANGEDW, m_tracking, &record);
}

void CHeaderCtrl::OnButtonUp(POINT point) {
  // A drag in progress takes the release for itself, and no click is reported.
  if (m_tracking >= 0) {
    HDITEMW record;
    record.mask = HDI_WIDTH;
    record.cxy = m_items[std::size_t(m_tracking)].width;
    // m_tracking is already -1 when the parent receives this, so the drag is over by the time its
    // handler runs.
    Notify(HDN_ENDTRACKW, std::exchange(m_tracking, -1), &record);
    return;
  }
  UINT flags = 0;
  const int index = ItemAt(point, &flags);
  // A click needs the release on the header part of the item that was pressed; a release on a
  // divider or another item drops it.
  if (m_pressed >= 0 && index == m_pressed && flags == HHT_ONHEADER) Notify(HDN_ITEMCLICKW, index);
  m_pressed = -1;
}
