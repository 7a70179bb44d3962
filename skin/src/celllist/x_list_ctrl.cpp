// The cell list: cell records, colours through custom drawing, check states of cells and
// column headers, the empty-list notice and the cells' tool tips.
#include "lookkit/x_list_ctrl.h"

#include <algorithm>

#include <QWidget>

#include "lookkit/list_tip_window.h"
#include "port/codepage.h"
#include "port/messages.h"
#include "port/ui/after_base.h"
#include "port/ui/button.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"

namespace {

// Factor that packs row and column into one tool id. Ids stay unique while column indexes are
// below 1000.
constexpr int kToolsPerRow = 1000;
// Side of a check box in pixels, shared by the cells and the header images so that both look
// alike.
constexpr int kBoxSize = 13;
constexpr int kTipTextLimit = 80;  // characters of a tool-tip text, its end included

// The macros sign-extend the coordinates, so points left of or above the client area stay
// negative.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

UINT XListCheckboxClickedMessage() {
  // The static registers the string once. Another window that registers the same string gets the
  // same message number, which is how a parent recognises the notification.
  static const UINT message = RegisterWindowMessage(u"WM_XLISTCTRL_CHECKBOX_CLICKED");
  return message;
}

UINT XListComboSelectionMessage() {
  static const UINT message = RegisterWindowMessage(u"WM_XLISTCTRL_COMBO_SELECTION");
  return message;
}

CXListCtrl::CXListCtrl() {
  // The list has to work with this header object, because column counts, check states and spacing
  // are read from m_HeaderCtrl.
  UseHeader(&m_HeaderCtrl);
  TakeColours();
}

CXListCtrl::~CXListCtrl() {
  // Done here and not left to the base class, so that WM_DESTROY still reaches this class's
  // WindowProc, which frees the records and the tip window.
  if (m_hWnd) DestroyWindow();
}

void CXListCtrl::TakeColours() {
  m_cr3DFace = GetSysColor(COLOR_BTNFACE);
  m_crBtnFace = GetSysColor(COLOR_BTNFACE);
  m_cr3DHighLight = GetSysColor(COLOR_BTNHIGHLIGHT);
  m_cr3DShadow = GetSysColor(COLOR_BTNSHADOW);
  m_crBtnShadow = GetSysColor(COLOR_BTNSHADOW);
  m_crBtnText = GetSysColor(COLOR_BTNTEXT);
  m_crGrayText = GetSysColor(COLOR_GRAYTEXT);
  m_crHighLight = GetSysColor(COLOR_HIGHLIGHT);
  m_crHighLightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  m_crWindow = GetSysColor(COLOR_WINDOW);
  m_crWindowText = GetSysColor(COLOR_WINDOWTEXT);
}

// --- Records ---------------------------------------------------------------------------

CXListCtrl::Row* CXListCtrl::RowOf(int row) {
  if (row < 0 || row >= GetItemCount()) return nullptr;
  // The item data is used just as a lookup key and is not dereferenced before m_rowRecords
  // confirms it. A row whose item data is 0, or is no known record, therefore gives null. The map
  // owns the record; the pointer returned is good until FreeRow or FreeAllRows.
  const auto* key = reinterpret_cast<const Row*>(CListCtrl::GetItemData(row));
  const auto found = m_rowRecords.find(key);
  return found == m_rowRecords.end() ? nullptr : found->second.get();
}

CXListCtrl::Cell* CXListCtrl::CellOf(int row, int column) {
  Row* r = RowOf(row);
  // The limit is the number of cells the row's record holds, not the header's present column
  // count, so a valid column can still have no cell.
  if (!r || column < 0 || column >= int(r->size())) return nullptr;
  return &(*r)[std::size_t(column)];
}

// The row's item data carries its record.
CXListCtrl::Row* CXListCtrl::AttachRow(int row, COLORREF textColour, COLORREF bkColour) {
  // At least one cell is made even without columns, because the row-wide values (enabled flag,
  // user value) live in the first cell and are reached through front().
  auto record = std::make_unique<Row>(std::size_t(std::max(1, GetColumns())));
  for (Cell& cell : *record) {
    cell.textColour = m_crWindowText;
    cell.bkColour = m_crWindow;
  }
  Cell& first = record->front();
  // COLORREF(-1) means keep the default. The colours passed in apply to the first cell; the others
  // keep the window colours.
  if (textColour != COLORREF(-1)) first.textColour = textColour;
  if (bkColour != COLORREF(-1)) first.bkColour = bkColour;
  // Taken before the move, which leaves record empty. The address serves both as the map key and
  // as the item data.
  Row* raw = record.get();
  m_rowRecords.emplace(raw, std::move(record));
  CListCtrl::SetItemData(row, reinterpret_cast<DWORD_PTR>(raw));
  return raw;
}

void CXListCtrl::FreeRow(int row) {
  const Row* r = RowOf(row);
  if (!r) return;
  // Cleared before the record goes, so that the item never carries the address of a freed record.
  // The call is qualified because this class's own SetItemData stores the caller's value instead.
  CListCtrl::SetItemData(row, 0);
  m_rowRecords.erase(r);
}

void CXListCtrl::FreeAllRows() {
  for (int row = 0; row < GetItemCount(); ++row) CListCtrl::SetItemData(row, 0);
  m_rowRecords.clear();
}

// --- Rows and cells --------------------------------------------------------------------

int CXListCtrl::InsertItem(const LVITEMW* item) {
  // iItem may equal the item count, which appends. Without columns, subitem 0 is still accepted.
  if (!item || item->iItem < 0 || item->iItem > GetItemCount() || item->iSubItem < 0 ||
      item->iSubItem >= std::max(1, GetColumns()))
    return -1;
  LVITEMW copy = *item;
  // The caller's lParam must not reach the item data, which is reserved for the record pointer. It
  // is dropped here; a row value is set through SetItemData.
  copy.mask &= ~LVIF_PARAM;
  const int index = CListCtrl::InsertItem(&copy);
  if (index < 0) return -1;
  // Until this call the new item has no record. A paint in between is covered by CustomDraw, which
  // falls back to the window colours.
  Row* r = AttachRow(index, COLORREF(-1), COLORREF(-1));
  if (item->mask & LVIF_IMAGE) r->front().image = item->iImage;
  return index;
}

int CXListCtrl::InsertItem(int row, const QString& text, COLORREF textColour, COLORREF bkColour) {
  if (row < 0 || row > GetItemCount()) return -1;
  const int index = CListCtrl::InsertItem(row, text);
  if (index < 0) return -1;
  AttachRow(index, textColour, bkColour);
  return index;
}

BOOL CXListCtrl::SetItem(const LVITEMW* item) {
  if (!item || !CellOf(item->iItem, item->iSubItem)) return FALSE;
  // The item data carries the row record; the row's value is SetItemData's.
  LVITEMW copy = *item;
  copy.mask &= ~LVIF_PARAM;
  if (!CListCtrl::SetItem(&copy)) return FALSE;
  // Mirrored into the record once the base class has accepted the change, since DrawImage reads
  // the index from there.
  if (item->mask & LVIF_IMAGE) CellOf(item->iItem, item->iSubItem)->image = item->iImage;
  UpdateSubItem(item->iItem, item->iSubItem);
  return TRUE;
}

// Shared setter for one field of a cell, followed by an immediate repaint of that cell. Value is
// deduced from the member pointer and from the argument, so their types must match exactly.
template <typename Value>
BOOL CXListCtrl::SetCellField(int row, int column, Value Cell::*field, Value value) {
  Cell* cell = CellOf(row, column);
  if (!cell) return FALSE;
  cell->*field = value;
  UpdateSubItem(row, column);
  return TRUE;
}

BOOL CXListCtrl::SetItemImage(int row, int column, int image) { return SetCellField(row, column, &Cell::image, image); }

BOOL CXListCtrl::SetItemText(int row, int column, const QString& text, COLORREF textColour, COLORREF bkColour) {
  Cell* cell = CellOf(row, column);
  if (!cell) return FALSE;
  // A null string leaves the text alone and changes just the colours; an empty but non-null string
  // clears the text.
  if (!text.isNull() && !CListCtrl::SetItemText(row, column, text)) return FALSE;
  // Here COLORREF(-1) resets the cell to the window colour; it does not keep the colour set
  // earlier.
  cell->textColour = textColour == COLORREF(-1) ? m_crWindowText : textColour;
  cell->bkColour = bkColour == COLORREF(-1) ? m_crWindow : bkColour;
  UpdateSubItem(row, column);
  return TRUE;
}

BOOL CXListCtrl::DeleteItem(int row) {
  if (row < 0 || row >= GetItemCount()) return FALSE;
  // The record is not freed here: FreeRow runs when LVM_DELETEITEM arrives in WindowProc.
  return CListCtrl::DeleteItem(row);
}

BOOL CXListCtrl::DeleteAllItems() { return CListCtrl::DeleteAllItems(); }

BOOL CXListCtrl::SetEnabled(int row, BOOL enabled) {
  Row* r = RowOf(row);
  if (!r) return FALSE;
  // The flag holds for the whole row although it sits in the first cell, hence the redraw of the
  // full row.
  r->front().enabled = enabled;
  RedrawItems(row, row);
  return TRUE;
}

BOOL CXListCtrl::GetEnabled(int row) {
  const Row* r = RowOf(row);
  // A row without a record reads as disabled.
  return r ? r->front().enabled : FALSE;
}

BOOL CXListCtrl::SetBold(int row, int column, BOOL bold) { return SetCellField(row, column, &Cell::bold, int(bold)); }

BOOL CXListCtrl::GetBold(int row, int column) {
  const Cell* cell = CellOf(row, column);
  return cell ? cell->bold : FALSE;
}

BOOL CXListCtrl::SetItemData(int row, DWORD_PTR value) {
  Row* r = RowOf(row);
  if (!r) return FALSE;
  // The caller's value lives in the record, because the native item data is taken by the record
  // pointer.
  r->front().userValue = value;
  return TRUE;
}

DWORD_PTR CXListCtrl::GetItemData(int row) {
  const Row* r = RowOf(row);
  // 0 stands both for a stored 0 and for a row without a record.
  return r ? r->front().userValue : 0;
}

BOOL CXListCtrl::SetCurSel(int row) {
  if (row < 0 || row >= GetItemCount()) return FALSE;
  return SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Searching from -1 starts at the top, so with several rows selected this gives the first one.
int CXListCtrl::GetCurSel() { return GetNextItem(-1, LVNI_SELECTED); }

BOOL CXListCtrl::SetCheckbox(int row, int column, int state) {
  // A cell's states are -1 for no box, 0 for unchecked and 1 for checked. The column header's
  // state is not recalculated here.
  if (state < -1 || state > 1) return FALSE;
  return SetCellField(row, column, &Cell::checkState, state);
}

int CXListCtrl::GetCheckbox(int row, int column) {
  const Cell* cell = CellOf(row, column);
  return cell ? cell->checkState : -1;
}

BOOL CXListCtrl::SetHeaderCheckedState(int column, int state) {
  // Header states run one higher than cell states: 0 is no box, 1 unchecked, 2 checked. The number
  // is stored as the header item's image index and so picks the picture that is drawn.
  if (column < 0 || column >= GetColumns() || state < 0 || state > 2) return FALSE;
  HDITEMW item;
  item.mask = HDI_IMAGE;
  item.iImage = state;
  if (!m_HeaderCtrl.SetItem(column, &item)) return FALSE;
  m_HeaderCtrl.UpdateWindow();
  return TRUE;
}

int CXListCtrl::GetHeaderCheckedState(int column) {
  if (column < 0 || column >= GetColumns()) return -1;
  HDITEMW item;
  item.mask = HDI_IMAGE;
  return m_HeaderCtrl.GetItem(column, &item) ? item.iImage : -1;
}

// Walks the whole list on each call. Cells without a box hold -1 and are not counted.
int CXListCtrl::CountCheckedItems(int column) {
  int count = 0;
  for (int row = 0; row < GetItemCount(); ++row) {
    const Cell* cell = CellOf(row, column);
    if (cell && cell->checkState == 1) ++count;
  }
  return count;
}

BOOL CXListCtrl::SetItemToolTipText(int row, int column, const QString& text) {
  Cell* cell = CellOf(row, column);
  if (!cell) return FALSE;
  // The full text is kept; OnToolTipText shortens it when the tip is shown.
  cell->toolTip = text;
  return TRUE;
}

QString CXListCtrl::GetItemToolTipText(int row, int column) {
  const Cell* cell = CellOf(row, column);
  return cell ? cell->toolTip : QString();
}

void CXListCtrl::DeleteAllToolTips() {
  for (auto& [key, row] : m_rowRecords)
    for (Cell& cell : *row) cell.toolTip.clear();
}

// Repaints one cell at once instead of waiting for the next paint message, so loops over many rows
// pay for a paint per cell.
void CXListCtrl::UpdateSubItem(int row, int column) {
  RECT rect;
  if (!GetSubItemRect(row, column, LVIR_BOUNDS, rect)) return;
  InvalidateRect(&rect, TRUE);
  UpdateWindow();
}

BOOL CXListCtrl::GetSubItemRect(int row, int column, int code, RECT& rect) {
  if (row < 0 || row >= GetItemCount() || column < 0 || column >= std::max(1, GetColumns())) return FALSE;
  if (!CListCtrl::GetSubItemRect(row, column, code, rect)) return FALSE;
  // For subitem 0 the list view reports the bounds of the entire row, so the right edge is cut
  // back to where column 1 begins. With columns 100 and 50 wide, 0 to 150 becomes 0 to 100.
  if (column == 0 && GetColumns() > 1) {
    RECT next;
    if (CListCtrl::GetSubItemRect(row, 1, LVIR_BOUNDS, next)) rect.right = next.left;
  }
  return TRUE;
}

// Gives 0 until the header window exists, which is why callers that need a cell use max(1,
// GetColumns()).
int CXListCtrl::GetColumns() { return m_HeaderCtrl.m_hWnd ? m_HeaderCtrl.GetItemCount() : 0; }

DWORD CXListCtrl::SetExtendedStyleX(DWORD style) { return std::exchange(m_dwExtendedStyleX, style); }

// --- Drawing ---------------------------------------------------------------------------

void CXListCtrl::GetDrawColors(int row, int column, COLORREF& text, COLORREF& bk) {
  const Cell* cell = CellOf(row, column);
  text = cell ? cell->textColour : m_crWindowText;
  bk = cell ? cell->bkColour : m_crWindow;
  // The cell's own colours stand unless the row is selected. Selection shows in column 0 alone
  // unless full-row select is on; it uses the highlight colours with focus, the button face with
  // LVS_SHOWSELALWAYS, and otherwise stays invisible.
  if (!(GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) return;
  if (!(GetExtendedStyle() & LVS_EX_FULLROWSELECT) && column != 0) return;
  if (Widget() && Widget()->hasFocus()) {
    text = m_crHighLightText;
    bk = m_crHighLight;
  } else if (GetStyle() & LVS_SHOWSELALWAYS) {
    text = m_crWindowText;
    bk = m_crBtnFace;
  }
}

// Returns the width used, so that a caller can move its text along, or 0 if nothing was drawn.
// With spacing 4, a 16 pixel image and rect.left 100, the image covers 104 to 120 and the result
// is 20.
int CXListCtrl::DrawImage(int row, int column, CDC* dc, COLORREF, COLORREF bkColour, CRect rect) {
  const Cell* cell = CellOf(row, column);
  CImageList* images = GetImageList(LVSIL_SMALL);
  if (!cell || cell->image < 0 || !images) return 0;
  const CSize size = images->GetImageSize();
  const int spacing = m_HeaderCtrl.GetSpacing();
  const int left = rect.left + spacing;
  // An image that does not fit into the cell is left out, not clipped.
  if (left + size.cx > rect.right) return 0;
  dc->FillSolidRect(CRect(rect.left, rect.top, left + size.cx, rect.bottom), bkColour);
  images->Draw(dc, cell->image, POINT{left, rect.top + (rect.Height() - size.cy) / 2});
  return spacing + size.cx;
}

void CXListCtrl::DrawTextW(int row, int column, CRect& rect, CDC* dc, COLORREF textColour, COLORREF bkColour) {
  // Filled before the test for empty text, so that a cell whose text was removed loses its old
  // contents.
  dc->FillSolidRect(rect, bkColour);
  const QString text = GetItemText(row, column);
  if (text.isEmpty()) return;
  CFont bold;
  CFont* old = nullptr;
  if (GetBold(row, column)) {
    LOGFONTW log;
    // The bold font is derived from the font now in use, so just the weight differs.
    if (CFont* current = dc->GetCurrentFont() ? dc->GetCurrentFont() : GetFont()) current->GetLogFont(&log);
    log.lfWeight = 700;
    bold.CreateFontIndirect(&log);
    old = dc->SelectObject(&bold);
  }
  LVCOLUMNW description;
  description.mask = LVCF_FMT;
  GetColumn(column, &description);
  UINT align = DT_LEFT;
  if ((description.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) align = DT_CENTER;
  if ((description.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) align = DT_RIGHT;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(textColour);
  // DT_NOPREFIX shows an ampersand in the data as it is instead of underlining the next character.
  dc->DrawText(text, &rect, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  // The bold font is a local object and must be out of the DC before it is destroyed on return.
  if (old) dc->SelectObject(old);
}

// The list view asks in stages, and the next finer stage comes only if the previous answer
// requested it: whole control, then row, then cell. Dropping one of the two NOTIFY answers would
// stop the cell colours and check boxes from being applied.
LRESULT CXListCtrl::CustomDraw(NMLVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const int row = int(draw->nmcd.dwItemSpec);
      const Row* r = RowOf(row);
      const Cell* cell = CellOf(row, draw->iSubItem);
      if (!r || !cell) {
        draw->clrText = m_crWindowText;
        draw->clrTextBk = m_crWindow;
        return CDRF_DODEFAULT;
      }
      draw->clrText = r->front().enabled ? cell->textColour : m_crGrayText;
      draw->clrTextBk = cell->bkColour;
      // A cell without a box is left to the default drawing with the colours set above. One with a
      // box is painted completely by PaintCheckCell, and the default drawing is then skipped so
      // that it does not paint over it.
      if (cell->checkState < 0 || !draw->nmcd.hdc) return CDRF_DODEFAULT;
      PaintCheckCell(draw->nmcd.hdc, row, draw->iSubItem, draw->nmcd.rc, r->front().enabled != 0);
      return CDRF_SKIPDEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

// The cell must exist, as its record is read without a test; CustomDraw has checked that. With
// spacing 4, a cell at left 100 and top 20 that is 17 high gets its box at 104 to 117 across, from
// 20 + (17 - 13) / 2 = 22 down, and its text from 117 on.
void CXListCtrl::PaintCheckCell(CDC* dc, int row, int column, const RECT& rect, bool enabled) {
  COLORREF text = 0;
  COLORREF bk = 0;
  GetDrawColors(row, column, text, bk);
  CRect cell(rect);
  dc->FillSolidRect(cell, bk);
  const int spacing = m_HeaderCtrl.GetSpacing();
  const int top = cell.top + (cell.Height() - kBoxSize) / 2;
  port::ui::DrawCheckMark(dc, RECT{cell.left + spacing, top, cell.left + spacing + kBoxSize, top + kBoxSize},
                          CellOf(row, column)->checkState, false,
                          enabled ? port::ui::ButtonLook::Normal : port::ui::ButtonLook::Disabled);
  cell.left += spacing + kBoxSize;
  DrawTextW(row, column, cell, dc, enabled ? text : m_crGrayText, bk);
}

void CXListCtrl::MakeHeaderCheckImages() {
  // Header check states are the header item's image: 0 none, 1 unchecked, 2 checked.
  CBitmap strip;
  strip.CreateBitmap(3 * kBoxSize, kBoxSize, RGB(255, 0, 255));
  {
    // The inner block ends the DC, and with it the selection of the bitmap, before the strip is
    // added to the image list.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&strip);
    // Slot 0 keeps the mask colour and so comes out transparent. Cell state 0 is drawn at x 13 to
    // 26 and state 1 at 26 to 39, which become images 1 and 2.
    for (int state = 0; state < 2; ++state)
      port::ui::DrawCheckMark(&dc, RECT{(state + 1) * kBoxSize, 0, (state + 2) * kBoxSize, kBoxSize}, state, false,
                              port::ui::ButtonLook::Normal);
  }
  m_checkImages.Create(kBoxSize, kBoxSize, ILC_COLOR32 | ILC_MASK, 3, 0);
  m_checkImages.Add(&strip, RGB(255, 0, 255));
  // The header works with this list by address, so it has to be a member and not a local object.
  m_HeaderCtrl.SetImageList(&m_checkImages);
}

void CXListCtrl::PaintEmptyNotice(CDC* dc) {
  CRect rect;
  GetClientRect(&rect);
  RECT first;
  // Starts below the header, so that filling the background does not cover it: a header ending at
  // 20 puts the notice at 30.
  if (m_HeaderCtrl.m_hWnd && m_HeaderCtrl.GetItemRect(0, &first)) rect.top += first.bottom;
  rect.top += 10;
  dc->FillSolidRect(rect, m_crWindow);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(m_crWindowText);
  dc->DrawText(QStringLiteral("此视图中没有可显示的项目。"), &rect, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
}

// --- Input -----------------------------------------------------------------------------

BOOL CXListCtrl::OnButtonDown(POINT point) {
  int row = -1;
  // Rows above the top index are scrolled out of view, so the search begins there.
  for (int i = GetTopIndex(); i < GetItemCount() && row < 0; ++i) {
    RECT bounds;
    if (GetItemRect(i, &bounds, LVIR_BOUNDS) && CRect(bounds).PtInRect(point)) row = i;
  }
  if (row < 0) return FALSE;
  const Row* r = RowOf(row);
  // TRUE makes WindowProc swallow the click, so a disabled row can be neither selected nor
  // checked.
  if (!r || !r->front().enabled) return TRUE;
  LVHITTESTINFO hit;
  hit.pt = point;
  if (SubItemHitTest(&hit) != row) return FALSE;
  const int column = hit.iSubItem;
  Cell* cell = CellOf(row, column);
  if (!cell || cell->checkState < 0) return FALSE;
  cell->checkState = cell->checkState ? 0 : 1;
  UpdateSubItem(row, column);
  // Sent after the change, so the parent sees the new state. The call is synchronous and the
  // parent may delete rows in it, so cell and r must not be used afterwards.
  if (CWnd* target = GetParent()) target->SendMessage(XListCheckboxClickedMessage(), WPARAM(row), LPARAM(column));
  // A column without a header box stays without one. Otherwise the header is checked when the
  // count equals the number of rows: in a list of three, checking the third box gives 3 == 3 and
  // state 2, and clearing one gives state 1.
  if (GetHeaderCheckedState(column) > 0)
    SetHeaderCheckedState(column, CountCheckedItems(column) == GetItemCount() ? 2 : 1);
  // FALSE lets the base class handle the click as well, so checking a box can also select the row.
  return FALSE;
}

void CXListCtrl::OnHeaderClick(int column) {
  const int state = GetHeaderCheckedState(column);
  if (state == 0) return;
  const int flipped = state == 1 ? 2 : 1;
  SetHeaderCheckedState(column, flipped);
  for (int row = 0; row < GetItemCount(); ++row) {
    Cell* cell = CellOf(row, column);
    if (!cell || cell->checkState < 0) continue;
    // Translates from header to cell numbering: header 2 becomes cell 1, header 1 becomes cell 0.
    // The parent gets no checkbox message for these cells.
    cell->checkState = flipped == 2 ? 1 : 0;
    UpdateSubItem(row, column);
  }
}

int CXListCtrl::OnToolHitTest(POINT point) const {
  LVHITTESTINFO hit;
  hit.pt = point;
  const int row = int(const_cast<CXListCtrl*>(this)->SubItemHitTest(&hit));
  if (row < 0 || !(hit.flags & LVHT_ONITEMLABEL)) return -1;
  // Row 2, column 3 gives 2 * 1000 + 3 + 1 = 2004. The 1 added keeps row 0, column 0 away from 0,
  // which RelayTip uses for no tool.
  return row * kToolsPerRow + hit.iSubItem + 1;
}

void CXListCtrl::RelayTip(POINT point) {
  if (!m_tip) return;
  // Kept for OnToolTipText, which finds the cell again from this point and not from the id.
  m_lastPoint = point;
  const int id = OnToolHitTest(point);
  if (id <= 0) {
    if (m_toolId) m_tip->Hide();
    m_toolId = 0;
    return;
  }
  // Moving within the same cell must not start the tip over again.
  if (id == m_toolId) return;
  m_toolId = id;
  POINT screen = point;
  ClientToScreen(&screen);
  m_tip->ShowLater(screen, UINT_PTR(id));
}

BOOL CXListCtrl::OnToolTipText(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (header->idFrom == 0) return TRUE;
  LVHITTESTINFO hit;
  hit.pt = m_lastPoint;
  const int row = SubItemHitTest(&hit);
  // One character of the limit is left for the terminating zero.
  const QString text = row >= 0 ? GetItemToolTipText(row, hit.iSubItem).left(kTipTextLimit - 1) : QString();
  if (header->code == TTN_NEEDTEXTW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), info->szText);
    info->szText[text.size()] = 0;
    info->lpszText = nullptr;
  } else {
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
    // Cut a second time, now in bytes, because a Chinese character takes two in code page 936: 50
    // of them pass the first limit but need 100 bytes.
    const QByteArray bytes = port::ToCp936(text).left(kTipTextLimit - 1);
    std::copy_n(bytes.constData(), bytes.size(), info->szText);
    info->szText[bytes.size()] = 0;
    info->lpszText = nullptr;
  }
  return TRUE;
}

BOOL CXListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_NOTIFY) return CListCtrl::OnChildNotify(message, wParam, lParam, result);
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  switch (header->code) {
    case NM_CLICK:
      *result = 0;
      return TRUE;
    case NM_CUSTOMDRAW:
      *result = CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
      return TRUE;
    case LVN_COLUMNCLICK:
      OnHeaderClick(reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem);
      *result = 0;
      // FALSE marks the column click as not finished here, so the parent can still react to it,
      // for example by sorting.
      return FALSE;
    default:
      return CListCtrl::OnChildNotify(message, wParam, lParam, result);
  }
}

LRESULT CXListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The base call is an argument and so is complete before the lambda can run; the header
      // window has to exist before it gets its images.
      return port::ui::AfterBase(CListCtrl::WindowProc(message, wParam, lParam), [&] {
        m_tip = std::make_unique<lookkit::ListTipWindow>();
        // Without a tip window the list still works, as the other uses of m_tip test it first.
        if (!m_tip->Create(this)) m_tip.reset();
        if (m_HeaderCtrl.m_hWnd) MakeHeaderCheckImages();
      });
    case LVM_DELETEITEM:
      // Freed before the base class deletes the item, while the index still names this row.
      FreeRow(int(wParam));
      return CListCtrl::WindowProc(message, wParam, lParam);
    case LVM_DELETEALLITEMS:
      FreeAllRows();
      return CListCtrl::WindowProc(message, wParam, lParam);
    case WM_DESTROY:
      // The items have to be there still, as FreeAllRows walks them to clear their item data.
      FreeAllRows();
      if (m_tip) m_tip->DestroyWindow();
      m_tip.reset();
      return CListCtrl::WindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN:
      if (OnButtonDown(PointOf(lParam))) return 0;
      return CListCtrl::WindowProc(message, wParam, lParam);
    case WM_MOUSEMOVE:
      return port::ui::AfterBase(CListCtrl::WindowProc(message, wParam, lParam), [&] {
        RelayTip(PointOf(lParam));
        // Requested again on each move, since a request is used up once WM_MOUSELEAVE has been
        // sent.
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        TrackMouseEvent(&track);
      });
    case WM_MOUSELEAVE:
      if (m_tip) m_tip->Hide();
      m_toolId = 0;
      return CListCtrl::WindowProc(message, wParam, lParam);
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      LRESULT result = 0;
      if ((header->code == TTN_NEEDTEXTW || header->code == TTN_NEEDTEXTA) && OnToolTipText(header, &result))
        return result;
      return CListCtrl::WindowProc(message, wParam, lParam);
    }
    case WM_PAINT:
      return port::ui::AfterBase(CListCtrl::WindowProc(message, wParam, lParam), [&] {
        // Painted after the base class, which would otherwise cover the notice.
        if (GetItemCount() == 0) PaintEmptyNotice(reinterpret_cast<CDC*>(wParam));
      });
    case WM_SYSCOLORCHANGE:
      TakeColours();
      return CListCtrl::WindowProc(message, wParam, lParam);
    default:
      return CListCtrl::WindowProc(message, wParam, lParam);
  }
}
