#include "lists/self_stk_header.h"

#include <utility>

#include <QWidget>

#include "interfaces/homedeck.h"
#include "interfaces/storage_registry.h"
#include "lookkit/menu_xp.h"
#include "shared/base_data.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace homedeck::stock {

namespace {
constexpr int kFewestColumns = 3;
constexpr COLORREF kCaptionColour = RGB(100, 22, 22);
constexpr COLORREF kIndexNameColour = RGB(30, 82, 233);
constexpr UINT kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr UINT kIndexFormat = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr BYTE kEastEuropeCharset = 238;
constexpr COLORREF kOverlayKey = RGB(255, 0, 255);

COLORREF IndexColour(LONG change) {
  if (change > 0) return RGB(246, 0, 0);
  if (change < 0) return RGB(60, 169, 26);
  return RGB(0, 0, 0);
}
}  // namespace

CSelfStkHeader::CSelfStkHeader(ServiceSource services) : m_services(std::move(services)) {
  const QString folder = PathUtil::GetSkinDir() + u"main/"_s;
  m_background.LoadFromFile(folder + u"stkheader.bmp"_s, std::nullopt);
  m_highlight.LoadFromFile(folder + u"stkheader_h.bmp"_s);
  m_arrowUp.LoadFromFile(folder + u"stkheader_arrup.bmp"_s);
  m_arrowDown.LoadFromFile(folder + u"stkheader_arrdown.bmp"_s);
  m_overflow.LoadFromFile(folder + u"stkheader_overflow.bmp"_s);
  m_overflowHighlight.LoadFromFile(folder + u"stkheader_overflow_h.bmp"_s);
  m_captionFont.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  m_indexNameFont.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  m_indexValueFont.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, kEastEuropeCharset, 0, 0, 0, 0, u"Arial"_s);
}

void CSelfStkHeader::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  if (m_background.IsNull())
    dc->FillSolidRect(client, RGB(240, 244, 250));
  else
    dc->DrawBitmap(client, m_background);
  dc->SetBkMode(TRANSPARENT);
  if (m_hot >= 0 && m_columns.IsColumnVisible(m_hot) && !m_highlight.IsNull())
    dc->DrawBitmapKeyed(CRect(CPoint(m_columns.GetColumnRect(m_hot).left, 0), m_highlight.GetSize()), m_highlight, {},
                        kOverlayKey);
  const int sorted = m_columns.GetSortColumn();
  const CBitmap& arrow = m_sortState == kSortUp ? m_arrowUp : m_arrowDown;
  if (sorted >= 0 && m_sortState != kCustomOrder && m_columns.IsColumnVisible(sorted) && !arrow.IsNull()) {
    const CRect column = m_columns.GetColumnRect(sorted);
    dc->DrawBitmap(CRect(CPoint(column.left + 62, 18), arrow.GetSize()), arrow);
  }
  const CBitmap& overflow = m_overflowHot && !m_overflowHighlight.IsNull() ? m_overflowHighlight : m_overflow;
  if (m_columns.HasOverflow() && !overflow.IsNull())
    dc->DrawBitmap(CRect(CPoint(client.right - 20, 3), overflow.GetSize()), overflow);
  dc->SelectObject(&m_captionFont);
  dc->SetTextColor(kCaptionColour);
  for (int i = 0; i < m_columns.GetColumnCount(); ++i) {
    if (!m_columns.IsColumnVisible(i)) continue;
    const CRect column = m_columns.GetColumnRect(i);
    dc->DrawText(m_columns.GetColumn(i).strTxt, CRect(column.left, client.top, column.right, client.top + 32),
                 kCaptionFormat);
  }
  const int middle = (client.bottom + kColumnRowHeight) / 2;
  PaintIndexRow(dc, CRect(client.left, 34, client.right, middle), 0x1100, u"1A0001"_s, u"上证指数"_s);
  PaintIndexRow(dc, CRect(client.left, middle, client.right, client.bottom - 2), 0x1200, u"2A01"_s, u"深证成指"_s);
}

void CSelfStkHeader::PaintIndexRow(CDC* dc, const CRect& row, DWORD market, const QString& code, const QString& name) {
  if (!formatIndexQuote || m_columns.GetColumnCount() < 3) return;
  const IndexQuote quote = formatIndexQuote(market, code, name);
  const CRect first = m_columns.GetColumnRect(0), second = m_columns.GetColumnRect(1),
              third = m_columns.GetColumnRect(2);
  dc->SelectObject(&m_indexNameFont);
  dc->SetTextColor(kIndexNameColour);
  dc->DrawText(quote.name + u"："_s, CRect(first.left + 8, row.top, first.right, row.bottom), kIndexFormat);
  dc->SelectObject(&m_indexValueFont);
  dc->SetTextColor(IndexColour(quote.changeValue));
  // The price ends where a centred sample price would end.
  const int sample = dc->GetTextExtent(u"1234.00"_s).cx;
  const int priceRight = static_cast<int>((second.left + second.right + sample) * 0.5);
  dc->DrawText(quote.price, CRect(second.left, row.top, priceRight, row.bottom), kIndexFormat | DT_RIGHT);
  dc->DrawText(quote.change, CRect(third.left, row.top, third.right, row.bottom), kIndexFormat | DT_CENTER);
}

void CSelfStkHeader::LoadColInfo() {
  const auto stored = OpenStoredColumns(FindService<IIMRegistry>(m_services).get());
  if (!m_columns.LoadColInfo(stored.get())) m_columns.ShowCatalogue();
  Relayout();
}

bool CSelfStkHeader::SaveColInfo() {
  const auto stored = OpenStoredColumns(FindService<IIMRegistry>(m_services).get());
  return m_columns.SaveColInfo(stored.get());
}

void CSelfStkHeader::Relayout() {
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  m_columns.LayoutColumns(client);
}

void CSelfStkHeader::ClickColumn(int index) {
  if (index < 0 || index >= m_columns.GetColumnCount()) return;
  m_sortState = m_columns.GetSortColumn() == index ? (m_sortState + 1) % 3 : kSortDown;
  if (m_columns.GetColumn(index).wColKey == kNameColumnKey) {
    m_sortState = kCustomOrder;
    m_columns.SetSortColumn(SelfStkColumnSet::FindColumnByKey(m_columns.Shown(), kNameColumnKey));
  } else {
    m_columns.SetSortColumn(index);
  }
  if (resortPages) resortPages();
  if (GetSafeHwnd()) Invalidate();
}

bool CSelfStkHeader::ToggleColumn(int item) {
  const auto& catalogue = m_columns.Catalogue();
  if (item < 0 || item >= static_cast<int>(catalogue.size()) || !catalogue[item].bCanDel) return false;
  const int shown = SelfStkColumnSet::FindColumnByKey(m_columns.Shown(), catalogue[item].wColKey);
  bool changed = false;
  if (shown < 0) {
    changed = m_columns.AddColumn(catalogue[item]);
  } else if (m_columns.GetColumnCount() > kFewestColumns) {
    changed = m_columns.RemoveColumn(shown);
  } else if (const auto manager = FindService<IHomedeckMgr>(m_services)) {
    manager->ShowMessageBox(u"提示"_s, u"指标不能少于3列!"_s, kBoxOk, nullptr);
  }
  if (changed) {
    Relayout();
    SaveColInfo();
  }
  return changed;
}

CRect CSelfStkHeader::OverflowRect() const {
  CRect client;
  GetClientRect(&client);
  // The button's active height runs from 3 to its own height, as the original band did.
  return {client.right - 20, 3, client.right - 20 + m_overflow.Width(), m_overflow.Height()};
}

void CSelfStkHeader::OnMouseMove(POINT point) {
  const int column = m_columns.HitTestColumn(point.x, point.y);
  // The tip follows the pointer on entering and after each hover notification.
  if (!m_tracking) {
    TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    m_tracking = TrackMouseEvent(&request) != FALSE;
    if (column != m_tipColumn) {
      m_tipColumn = column;
      UpdateToolTip();
    }
  }
  const int oldHot = m_hot;
  const bool oldOverflowHot = m_overflowHot;
  m_hot = column;
  m_overflowHot = m_columns.HasOverflow() && OverflowRect().PtInRect(point);
  if (m_overflowHot) m_hot = -1;
  if (m_overflowHot != oldOverflowHot) {
    const CRect button = OverflowRect();
    InvalidateRect(&button);
  }
  if (m_hot != oldHot) Invalidate();
}

void CSelfStkHeader::OnMouseLeave() {
  m_tracking = false;
  m_tipColumn = -1;
  UpdateToolTip();
  if (std::exchange(m_overflowHot, false)) {
    const CRect button = OverflowRect();
    InvalidateRect(&button);
  }
  if (std::exchange(m_hot, -1) >= 0) Invalidate();
}

void CSelfStkHeader::UpdateToolTip() {
  const QString tip = m_columns.IsColumnVisible(m_tipColumn) ? m_columns.GetColumn(m_tipColumn).strTip : QString();
  if (QWidget* surface = widget()) surface->setToolTip(tip);
}

void CSelfStkHeader::OnLeftDown(POINT point) {
  m_pressed = -1;
  m_dragArmed = false;
  if (m_columns.HasOverflow() && OverflowRect().PtInRect(point)) {
    const int width = m_columns.GetOverflowWidth();
    if (const auto manager = FindService<IHomedeckMgr>(m_services); manager && width > 0)
      manager->WidenMainWindow(width);
    return;
  }
  const int column = m_columns.HitTestColumn(point.x, point.y);
  m_dragArmed = column >= 0 && m_columns.IsColumnVisible(column) && m_columns.GetColumn(column).bCanMove;
  m_pressPoint = point;
  m_pressed = column;
}

int CSelfStkHeader::DropTarget(int source, POINT point) const {
  const int column = m_columns.HitTestColumn(point.x, point.y);
  if (column < 0 || !m_columns.IsColumnVisible(column) || !m_columns.GetColumn(column).bCanMove) return -1;
  const CRect rect = m_columns.GetColumnRect(column);
  const int middle = (rect.left + rect.right) / 2;
  if (source < column) return point.x > middle ? column : -1;
  return point.x < middle ? column : -1;
}

void CSelfStkHeader::OnLeftUp(POINT point) {
  const int dx = point.x - m_pressPoint.x, dy = point.y - m_pressPoint.y;
  const bool dragged = m_dragArmed && m_pressed >= 0 && dx * dx + dy * dy >= 9;
  const int pressed = m_pressed;
  m_pressed = -1;
  m_dragArmed = false;
  if (dragged) {
    const int target = DropTarget(pressed, point);
    if (target >= 0 && target != pressed) {
      m_columns.MoveColumn(pressed, target);
      Relayout();
      SaveColInfo();
    }
    Invalidate();
    return;
  }
  const int column = m_columns.HitTestColumn(point.x, point.y);
  if (column >= 0 && column == pressed && m_columns.IsColumnVisible(column)) ClickColumn(column);
}

void CSelfStkHeader::ShowColumnMenu(POINT point) {
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  const auto& catalogue = m_columns.Catalogue();
  for (size_t i = 0; i < catalogue.size(); ++i) {
    const bool shown = SelfStkColumnSet::FindColumnByKey(m_columns.Shown(), catalogue[i].wColKey) >= 0;
    const UINT flags = MF_STRING | (shown ? MF_CHECKED : 0) | (catalogue[i].bCanDel ? 0 : MF_DISABLED);
    menu.AppendODMenu(flags, new CMenuXPText(UINT(i + 1), catalogue[i].strTxt));
  }
  POINT screen = point;
  ClientToScreen(&screen);
  const UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, this);
  if (chosen > 0) ToggleColumn(int(chosen) - 1);
  Invalidate();
}

LRESULT CSelfStkHeader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_LBUTTONDOWN:
      OnLeftDown(point);
      return 0;
    case WM_LBUTTONUP:
      OnLeftUp(point);
      return 0;
    case WM_LBUTTONDBLCLK:
      return 0;
    case WM_MOUSEMOVE:
      if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) OnMouseMove(point);
      return 0;
    case WM_MOUSEHOVER:
      m_tracking = false;
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_RBUTTONUP:
      ShowColumnMenu(point);
      return 0;
    case WM_PAINT:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return 0;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_SIZE: {
      const LRESULT done = CWnd::WindowProc(message, wParam, lParam);
      Relayout();
      return done;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

}  // namespace homedeck::stock
