/*
 * Paints the own-stock list's header, a row of column captions above two rows of index quotes, and
 * turns mouse input into sorting, column moves, column choice and window widening. The column set
 * holds order and positions; this class adds the sort state, the hot column and the state of a
 * press or drag. A press records a column, moves with the button down may turn it into a drag, and
 * the release either drops the column or counts as a click. Changes to the set are followed by
 * Relayout and then SaveColInfo, while sorting is passed on through resortPages.
 */
#include "lists/self_stk_header.h"

#include <algorithm>

#include "interfaces/homedeck.h"
#include "interfaces/storage_registry.h"
#include "lists/sliced_background.h"
#include "lookkit/menu_xp.h"
#include "port/ui/after_base.h"
#include "port/ui/nested_loop.h"
#include "shared/base_data.h"
#include "shared/path_util.h"
#include "widgetry/paint_messages.h"

using namespace Qt::StringLiterals;

namespace homedeck::stock {

namespace {
// PaintIndexRow puts name, price and change under the first three columns, and draws nothing with
// fewer.
constexpr int kFewestColumns = 3;
constexpr COLORREF kCaptionColour = RGB(100, 22, 22);
constexpr COLORREF kIndexNameColour = RGB(30, 82, 233);
constexpr COLORREF kDragMarkColour = RGB(255, 0, 0);
// Compared with dx * dx + dy * dy, which avoids a square root: a move of (2, 2) gives 8 and is
// still a click, (3, 0) gives 9 and starts a drag.
constexpr int kDragStartDistanceSquared = 9;
constexpr UINT kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr UINT kIndexFormat = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr BYTE kEastEuropeCharset = 238;
// The least room between an index's name and its price.
constexpr int kIndexGap = 4;

// Red for a rise and green for a fall, as is usual on Chinese markets.
COLORREF IndexColour(LONG change) {
  if (change > 0) return RGB(246, 0, 0);
  if (change < 0) return RGB(60, 169, 26);
  return RGB(0, 0, 0);
}
}  // namespace

CSelfStkHeader::CSelfStkHeader(ServiceSource services) : m_services(std::move(services)) {
  const QString folder = PathUtil::GetSkinDir() + u"main/"_s;
  m_background.LoadFromFile(folder + u"stkheader.bmp"_s, std::nullopt);
  m_hotColumn.LoadFromFile(folder + u"stkheader_h.bmp"_s);
  m_arrowUp.LoadFromFile(folder + u"stkheader_arrup.bmp"_s);
  m_arrowDown.LoadFromFile(folder + u"stkheader_arrdown.bmp"_s);
  m_overflow.LoadFromFile(folder + u"stkheader_overflow.bmp"_s);
  m_overflowLit.LoadFromFile(folder + u"stkheader_overflow_h.bmp"_s);
  m_captionFont.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  m_indexNameFont.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  m_indexValueFont.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, kEastEuropeCharset, 0, 0, 0, 0, u"Arial"_s);
}

// Later steps draw over earlier ones, so the order counts: background, hot column, sort arrow and
// overflow button, then text, then the drag marks on top of it all.
void CSelfStkHeader::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  DrawSlicedBackground(dc, client, m_background);
  if (m_hot >= 0 && m_columns.IsColumnVisible(m_hot))
    dc->DrawBitmap(CRect(m_columns.GetColumnRect(m_hot).TopLeft(), m_hotColumn.GetSize()), m_hotColumn);
  dc->SetBkMode(TRANSPARENT);
  const int sorted = m_columns.GetSortColumn();
  const CBitmap& arrow = m_sortState == kSortUp ? m_arrowUp : m_arrowDown;
  if (sorted >= 0 && m_sortState != kCustomOrder && m_columns.IsColumnVisible(sorted) && !arrow.IsNull()) {
    const CRect column = m_columns.GetColumnRect(sorted);
    // An offset of 62 puts the arrow near the right edge of a column of the catalogue's width, 73.
    dc->DrawBitmap(CRect(CPoint(column.left + 62, 18), arrow.GetSize()), arrow);
  }
  if (m_columns.HasOverflow()) {
    const CBitmap& button = m_overflowHot ? m_overflowLit : m_overflow;
    dc->DrawBitmap(CRect(CPoint(client.right - 20, 3), button.GetSize()), button);
  }
  dc->SelectObject(&m_captionFont);
  dc->SetTextColor(kCaptionColour);
  for (int i = 0; i < m_columns.GetColumnCount(); ++i) {
    // A column cut off by the right edge is left out altogether; the overflow button stands for
    // it.
    if (!m_columns.IsColumnVisible(i)) continue;
    const CRect column = m_columns.GetColumnRect(i);
    dc->DrawText(m_columns.GetColumn(i).strTxt, CRect(column.left, client.top, column.right, client.top + 32),
                 kCaptionFormat);
  }
  // Splits the space below the captions in two. With a client height of 100 the middle is (100 +
  // 32) / 2 = 66, so the rows run from 34 to 66 and from 66 to 98.
  const int middle = (client.bottom + kColumnRowHeight) / 2;
  PaintIndexRow(dc, CRect(client.left, 34, client.right, middle), 0x1100, u"1A0001"_s, u"上证指数"_s);
  PaintIndexRow(dc, CRect(client.left, middle, client.right, client.bottom - 2), 0x1200, u"2A01"_s, u"深证成指"_s);
  PaintDragMarks(dc, client);
}

// Frames the column the drop would land on and underlines the one being dragged. Over the left
// half of the source column the target is the source itself, which gets no frame.
void CSelfStkHeader::PaintDragMarks(CDC* dc, const CRect& client) {
  if (!m_dragging || !m_captured || m_dragSource < 0) return;
  if (m_dropTarget >= 0 && m_dropTarget != m_dragSource) {
    const CRect target = m_columns.GetColumnRect(m_dropTarget);
    if (client.PtInRect(target.TopLeft())) {
      const CBrush mark(kDragMarkColour);
      dc->FrameRect(CRect(target.left, 0, target.right, kColumnRowHeight), &mark);
    }
  }
  const CRect source = m_columns.GetColumnRect(m_dragSource);
  if (!client.PtInRect(CPoint(source.left, 0))) return;
  CPen line(PS_SOLID, 2, kDragMarkColour);
  CPen* previous = dc->SelectObject(&line);
  dc->MoveTo(source.left, kColumnRowHeight - 1);
  dc->LineTo(source.right - 1, kColumnRowHeight - 1);
  // The pen is a local object, so it must be out of the device context before it is destroyed.
  dc->SelectObject(previous);
}

void CSelfStkHeader::PaintIndexRow(CDC* dc, const CRect& row, DWORD market, const QString& code, const QString& name) {
  if (!formatIndexQuote || m_columns.GetColumnCount() < 3) return;
  const IndexQuote quote = formatIndexQuote(market, code, name);
  const CRect first = m_columns.GetColumnRect(0), second = m_columns.GetColumnRect(1),
              third = m_columns.GetColumnRect(2);
  dc->SelectObject(&m_indexNameFont);
  dc->SetTextColor(kIndexNameColour);
  const QString label = quote.name + u"："_s;
  dc->DrawText(label, CRect(first.left + 8, row.top, first.right, row.bottom), kIndexFormat);
  // Measured while the name font is still selected, since text extents depend on the current font.
  const int labelRight = first.left + 8 + dc->GetTextExtent(label).cx;
  dc->SelectObject(&m_indexValueFont);
  dc->SetTextColor(IndexColour(quote.changeValue));
  // The price ends where a centred sample price would end; a longer one (an index of 10000 or
  // more) reaches left into the room the name leaves.
  const int sample = dc->GetTextExtent(u"1234.00"_s).cx;
  // With the second column from 73 to 146 and a sample 40 wide, the price ends at (73 + 146 + 40)
  // / 2 = 129. It may start at 73, or further left when the name ends early: a label ending at 58
  // lets it start at 62.
  const int priceRight = static_cast<int>((second.left + second.right + sample) * 0.5);
  const int priceLeft = std::min<int>(second.left, labelRight + kIndexGap);
  dc->DrawText(quote.price, CRect(priceLeft, row.top, priceRight, row.bottom), kIndexFormat | DT_RIGHT);
  dc->DrawText(quote.change, CRect(third.left, row.top, third.right, row.bottom), kIndexFormat | DT_CENTER);
}

void CSelfStkHeader::LoadColInfo() {
  const auto stored = OpenStoredColumns(FindService<IIMRegistry>(m_services).get());
  // Without a stored set, or with an empty one, the whole catalogue is shown, so a first start has
  // columns.
  if (!m_columns.LoadColInfo(stored.get())) m_columns.ShowCatalogue();
  Relayout();
}

bool CSelfStkHeader::SaveColInfo() {
  const auto stored = OpenStoredColumns(FindService<IIMRegistry>(m_services).get());
  return m_columns.SaveColInfo(stored.get());
}

// Needed after each change to the shown columns or the window's size, because the column positions
// do not update themselves. WM_SIZE calls it too, which covers columns loaded before the window
// exists.
void CSelfStkHeader::Relayout() {
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  m_columns.LayoutColumns(client);
}

void CSelfStkHeader::ClickColumn(int index) {
  if (index < 0 || index >= m_columns.GetColumnCount()) return;
  // A click on the column already sorted steps through the three states; another column starts
  // with kSortDown. The old sort column has to be read here, before SetSortColumn below moves the
  // flag.
  m_sortState = m_columns.GetSortColumn() == index ? (m_sortState + 1) % 3 : kSortDown;
  if (m_columns.GetColumn(index).wColKey == kNameColumnKey) {
    // The name column has no sort directions: a click on it brings back the custom order, whatever
    // state was worked out above.
    m_sortState = kCustomOrder;
    m_columns.SetSortColumn(SelfStkColumnSet::FindColumnByKey(m_columns.Shown(), kNameColumnKey));
  } else {
    m_columns.SetSortColumn(index);
  }
  // Called once both the state and the sort column are set, so that a handler reading them sees
  // the new order.
  if (resortPages) resortPages();
  if (GetSafeHwnd()) Invalidate();
}

// Takes a position in the catalogue, not among the shown columns. Returns true only when a column
// was added or removed; at the minimum of three columns a message appears and the set stays as it
// is.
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

// The left and top must match where Paint draws the button, 20 from the right edge and 3 down.
CRect CSelfStkHeader::OverflowRect() const {
  CRect client;
  GetClientRect(&client);
  // The button's active height runs from 3 to its own height, as the original band did.
  return {client.right - 20, 3, client.right - 20 + m_overflow.Width(), m_overflow.Height()};
}

QString CSelfStkHeader::TipText() const {
  return m_tipColumn >= 0 && m_columns.IsColumnVisible(m_tipColumn) ? m_columns.GetColumn(m_tipColumn).strTip
                                                                    : QString();
}

void CSelfStkHeader::SetTipColumn(int column) {
  if (column == m_tipColumn) return;
  m_tipColumn = column;
  if (showTip) showTip(TipText());
}

void CSelfStkHeader::OnMouseMove(POINT point) {
  // The tip column is set only when tracking starts, not on each move. A hover or leave message
  // ends tracking, and the next move then asks for it again and picks the tip for the column under
  // the mouse.
  if (!m_tracking) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, GetSafeHwnd(), HOVER_DEFAULT};
    m_tracking = ::TrackMouseEvent(&track) != FALSE;
    SetTipColumn(m_columns.HitTestColumn(point.x, point.y));
  }
  // The button lies over the columns, so while the mouse is on it no column is hot.
  const bool overflowHot = m_columns.HasOverflow() && OverflowRect().PtInRect(point);
  const int hot = overflowHot ? -1 : m_columns.HitTestColumn(point.x, point.y);
  if (hot == m_hot && overflowHot == m_overflowHot) return;
  m_hot = hot;
  m_overflowHot = overflowHot;
  Invalidate();
}

void CSelfStkHeader::OnMouseLeave() {
  m_tracking = false;
  SetTipColumn(-1);
  if (m_hot == -1 && !m_overflowHot) return;
  m_hot = -1;
  m_overflowHot = false;
  Invalidate();
}

void CSelfStkHeader::ClearDrag() {
  m_pressed = -1;
  m_dragArmed = false;
  m_dragging = false;
  m_dragSource = -1;
  m_dropTarget = -1;
  m_captured = false;
  m_pressPoint = {};
}

void CSelfStkHeader::OnLeftDown(POINT point) {
  // Wipes whatever an earlier press left behind, so that each press starts from a clean state.
  ClearDrag();
  if (m_columns.HasOverflow() && OverflowRect().PtInRect(point)) {
    const int width = m_columns.GetOverflowWidth();
    if (const auto manager = FindService<IHomedeckMgr>(m_services); manager && width > 0)
      manager->WidenMainWindow(width);
    // Returns before a column is recorded as pressed, so releasing the button here does not sort.
    return;
  }
  const int column = m_columns.HitTestColumn(point.x, point.y);
  if (column >= 0 && m_columns.IsColumnVisible(column) && m_columns.GetColumn(column).bCanMove) {
    m_dragArmed = true;
    m_dragSource = column;
    m_pressPoint = point;
  }
  // Recorded for fixed columns too: they cannot be dragged but can still be clicked to sort.
  m_pressed = column;
}

// The mouse must pass the middle of the target column in the direction of the move. With the
// source at index 1 and column 3 spanning 219 to 292, the middle is 255: x = 260 gives 3, x = 240
// gives -1. This keeps the mark from appearing as soon as a neighbour is touched.
int CSelfStkHeader::DropTarget(int source, POINT point) const {
  const int column = m_columns.HitTestColumn(point.x, point.y);
  if (column < 0 || !m_columns.IsColumnVisible(column) || !m_columns.GetColumn(column).bCanMove) return -1;
  const CRect rect = m_columns.GetColumnRect(column);
  const int middle = (rect.left + rect.right) / 2;
  if (source < column) return point.x > middle ? column : -1;
  return point.x < middle ? column : -1;
}

void CSelfStkHeader::OnDragMove(POINT point) {
  if (!m_dragArmed) return;
  const int column = m_columns.HitTestColumn(point.x, point.y);
  if (column >= 0 && (!m_columns.IsColumnVisible(column) || !m_columns.GetColumn(column).bCanMove)) return;
  bool started = false;
  if (!m_dragging) {
    const int dx = point.x - m_pressPoint.x, dy = point.y - m_pressPoint.y;
    if (dx * dx + dy * dy < kDragStartDistanceSquared) return;
    m_dragging = started = true;
    // The source is taken from where the button went down, as the mouse may be over another column
    // by now.
    m_dragSource = m_columns.HitTestColumn(m_pressPoint.x, m_pressPoint.y);
    m_pressPoint = point;
  }
  if (m_dragSource >= 0 && !m_captured) {
    // With the capture, moves keep arriving when the mouse leaves the header during the drag.
    SetCapture();
    m_captured = true;
  }
  const int target = DropTarget(m_dragSource, point);
  // The marks are painted with the window, so the first dragging move redraws to show them.
  if (target == m_dropTarget && !started) return;
  m_dropTarget = target;
  // RDW_UPDATENOW paints at once, so the marks keep up with the mouse.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CSelfStkHeader::OnLeftUp(POINT point) {
  // Qt hands the pressed window's mouse grab back on release by itself.
  const bool captured = m_captured;
  m_captured = false;
  const int column = m_columns.HitTestColumn(point.x, point.y);
  if (m_dragging && captured) {
    if (column < 0 || !m_columns.IsColumnVisible(column) || !m_dragArmed || !m_columns.GetColumn(column).bCanMove)
      return;
    if (m_dropTarget >= 0) {
      m_columns.MoveColumn(m_dragSource, m_dropTarget);
      // The new order must be laid out before the header is painted or hit-tested again.
      Relayout();
      SaveColInfo();
    }
    ClearDrag();
    Invalidate();
    return;
  }
  // Copied first because ClearDrag resets it to -1. A click counts only when press and release
  // fall on the same column.
  const int pressed = m_pressed;
  ClearDrag();
  if (column >= 0 && column == pressed && m_columns.IsColumnVisible(column)) ClickColumn(column);
}

void CSelfStkHeader::ShowColumnMenu(POINT point) {
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  const auto& catalogue = m_columns.Catalogue();
  for (size_t i = 0; i < catalogue.size(); ++i) {
    const bool shown = SelfStkColumnSet::FindColumnByKey(m_columns.Shown(), catalogue[i].wColKey) >= 0;
    const UINT flags = MF_STRING | (shown ? MF_CHECKED : 0) | (catalogue[i].bCanDel ? 0 : MF_DISABLED);
    // Commands are numbered from 1 because TrackPopupMenu returns 0 when nothing is chosen; the 1
    // is taken off again before ToggleColumn.
    menu.AppendODMenu(flags, new CMenuXPText(UINT(i + 1), catalogue[i].strTxt));
  }
  POINT screen = point;
  ClientToScreen(&screen);
  // The menu runs its own loop, in which the list and this header may be destroyed.
  const auto chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, this);
  // Must come before any use of a member, since this object may no longer exist.
  if (chosen.OwnerGone()) return;
  if (*chosen > 0) ToggleColumn(int(*chosen) - 1);
  Invalidate();
}

LRESULT CSelfStkHeader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto answer = widgetry::AnswerPaintMessages(message, wParam, [this](CDC* dc) { Paint(dc); }))
    return *answer;
  // These macros keep the sign, which matters while captured: left of or above the window the
  // coordinates are negative.
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_LBUTTONDOWN:
      OnLeftDown(point);
      return 0;
    case WM_LBUTTONUP:
      OnLeftUp(point);
      return 0;
    // The second press of a double click is swallowed, so its release finds no pressed column and
    // the pair sorts once.
    case WM_LBUTTONDBLCLK:
      return 0;
    case WM_MOUSEMOVE:
      if (wParam & MK_LBUTTON)
        OnDragMove(point);
      else
        OnMouseMove(point);
      return 0;
    case WM_MOUSEHOVER:
      m_tracking = false;
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    // This message carries no mouse position, so it is read from the system and converted.
    // Returning TRUE keeps the hand cursor from being replaced by further processing.
    case WM_SETCURSOR: {
      POINT cursor{};
      GetCursorPos(&cursor);
      ScreenToClient(&cursor);
      if (m_columns.HasOverflow() && OverflowRect().PtInRect(cursor)) {
        ::SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    }
    case WM_RBUTTONUP:
      ShowColumnMenu(point);
      return 0;
    case WM_SIZE:
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] { Relayout(); });
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

}  // namespace homedeck::stock
