// CListBase: the column layer (logical and physical columns, hiding, order, sort state and
// the saved layout).
#include <algorithm>

#include <QtEndian>

#include "lookkit/list_base.h"
#include "lookkit/list_tip_window.h"
#include "port/ui/gdi.h"
#include "port/ui/header_ctrl.h"
#include "port/ui/list_ctrl.h"
#include "port/ui/menu.h"
#include "reportlist/app_profile.h"
#include "reportlist/list_base_records.h"

// Keeps a full record of every logical column while the native list control holds just those both
// enabled and visible. The message handlers take logical indexes and orders, translate them to
// physical ones for Default, and update m_columns alongside. Hiding a column deletes it from the
// native control after its width is saved; showing it inserts it again from its record. Column
// orders are meant to stay a permutation of 0 to count-1, which moveOrder and the insert and
// delete handlers maintain. The sort column is a logical index whose sign is ignored when matching
// columns, and the whole layout can be packed into a byte array and restored.
int CListBase::m_winver = 0x0601;
// Shared by all lists; it stays Unknown until the first constructor settles it.
CListBase::VISUAL_STYLE CListBase::m_visualStyle = CListBase::Unknown;

CListBase::CListBase(CListCtrl* list) : m_list(list), m_hotColour(GetSysColor(COLOR_HOTLIGHT)) {
  // Our controls draw sort arrows and the selected column themselves, as the newer
  // common controls do.
  if (m_visualStyle == Unknown) m_visualStyle = Present;
}

// The records are held by raw pointer and owned here, so nothing else may delete one that is still
// in m_allRecords.
CListBase::~CListBase() {
  for (ItemRecord* r : m_allRecords) delete r;
}

// A column exists in the native control when both flags are set. Out-of-range indexes give false,
// so callers may pass an unchecked one.
bool CListBase::shown(int logical) const {
  if (logical < 0 || logical >= GetColumnCount()) return false;
  const ColumnRecord& c = *m_columns[std::size_t(logical)];
  return c.enabled && c.visible;
}

bool CListBase::IsColumnShown(int column) const { return shown(column); }

bool CListBase::ownerDrawn() const { return (m_list->GetStyle() & LVS_OWNERDRAWFIXED) != 0; }
bool CListBase::ownerData() const { return (m_list->GetStyle() & LVS_OWNERDATA) != 0; }
bool CListBase::sortedStyle() const { return (m_list->GetStyle() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) != 0; }

// Counts the shown columns before the logical one. With column 1 of 0, 1, 2 hidden, logical 2
// gives 1. The column's own flags don't matter, so for a hidden column the result is the slot
// where it would be inserted.
int CListBase::physicalIndex(int logical) const {
  int count = 0;
  for (int i = 0; i < logical && i < GetColumnCount(); ++i)
    if (shown(i)) ++count;
  return count;
}

// Inverse of physicalIndex for shown columns. The counter advances only on shown columns because
// of the short-circuit; -1 means there is no such physical column.
int CListBase::logicalIndex(int physical) const {
  int count = 0;
  for (int i = 0; i < GetColumnCount(); ++i)
    if (shown(i) && count++ == physical) return i;
  return -1;
}

// Counts shown columns placed left of the given order. If the shown columns have orders 0, 2 and
// 3, logical order 3 becomes physical order 2.
int CListBase::physicalOrder(int logicalOrder) const {
  int count = 0;
  for (int i = 0; i < GetColumnCount(); ++i)
    if (shown(i) && m_columns[std::size_t(i)]->order < logicalOrder) ++count;
  return count;
}

// Sorts the orders of the shown columns and picks the one at the given position. With shown orders
// 0, 2 and 3, physical order 1 gives 2; a position outside the shown range gives -1.
int CListBase::logicalOrder(int physicalOrder) const {
  std::vector<int> orders;
  for (int i = 0; i < GetColumnCount(); ++i)
    if (shown(i)) orders.push_back(m_columns[std::size_t(i)]->order);
  std::sort(orders.begin(), orders.end());
  return physicalOrder >= 0 && physicalOrder < int(orders.size()) ? orders[std::size_t(physicalOrder)] : -1;
}

// Shifts the columns between the old and new place by one, so that orders stay unique and without
// gaps. Moving the last of orders 0, 1, 2, 3 to 1 gives 0, 2, 3, 1. The caller must pass a valid
// column and an order within range.
void CListBase::moveOrder(int column, int newOrder) {
  const int old = m_columns[std::size_t(column)]->order;
  if (newOrder == old) return;
  for (auto& c : m_columns) {
    if (newOrder < old && c->order >= newOrder && c->order < old) ++c->order;
    if (newOrder > old && c->order > old && c->order <= newOrder) --c->order;
  }
  m_columns[std::size_t(column)]->order = newOrder;
}

// Remembers the alignment wanted for the first column, then writes it straight to the header item,
// because the native list view keeps its column 0 left-aligned. The header is left alone unless
// the list is owner-drawn or selects full rows.
void CListBase::justifyFirstColumn(int format) {
  m_firstColumnJustification = format & LVCFMT_JUSTIFYMASK;
  if (!ownerDrawn() && !(m_extendedStyle & LVS_EX_FULLROWSELECT)) return;
  CHeaderCtrl* header = m_list->GetHeaderCtrl();
  HDITEMW item;
  item.mask = HDI_FORMAT;
  if (!header || !header->GetItem(0, &item)) return;
  item.fmt = (item.fmt & ~HDF_JUSTIFYMASK) | m_firstColumnJustification;
  header->SetItem(0, &item);
}

LRESULT CListBase::OnInsertColumn(WPARAM wParam, LPARAM lParam) {
  const int i = int(wParam);
  const auto* given = reinterpret_cast<const LVCOLUMNW*>(lParam);
  if (!given || i < 0 || i > GetColumnCount()) return -1;
  LVCOLUMNW copy = *given;
  // The caller's subitem number is dropped; OnGetColumn reports the logical index in its place.
  copy.mask &= ~LVCF_SUBITEM;
  // The native control knows nothing of hidden columns, so the order must be counted among the
  // shown ones.
  if (copy.mask & LVCF_ORDER) copy.iOrder = physicalOrder(given->iOrder);
  // The native insert comes first, so a failure returns before any record has changed.
  const LRESULT result = Default(LVM_INSERTCOLUMNW, WPARAM(physicalIndex(i)), reinterpret_cast<LPARAM>(&copy));
  if (result == -1) return -1;
  if (i == 0) justifyFirstColumn((given->mask & LVCF_FMT) ? given->fmt : 0);
  auto column = std::make_unique<ColumnRecord>();
  column->order = (given->mask & LVCF_ORDER) ? given->iOrder : i;
  column->mask = given->mask & ~LVCF_SUBITEM;
  if (given->mask & LVCF_FMT) column->format = given->fmt;
  if (given->mask & LVCF_IMAGE) column->image = given->iImage;
  if ((given->mask & LVCF_TEXT) && given->pszText && given->pszText != LPSTR_TEXTCALLBACKW)
    column->text = QString::fromUtf16(given->pszText);
  // Makes room for the new order before the record joins the list, so the new column is not
  // shifted itself.
  for (auto& c : m_columns)
    if (c->order >= column->order) ++c->order;
  m_columns.insert(m_columns.begin() + i, std::move(column));
  // Keeps the sort column on the same column while preserving its sign: inserting at 1 turns 3
  // into 4 and -3 into -4.
  if (m_sortColumn > 0 && i < m_sortColumn)
    ++m_sortColumn;
  else if (m_sortColumn < 0 && i < -m_sortColumn)
    --m_sortColumn;
  // Sub-items are indexed by logical column, so each record needs a blank entry at the same place.
  for (ItemRecord* r : m_allRecords) r->subItems.insert(r->subItems.begin() + i, SubItem{});
  return result;
}

LRESULT CListBase::OnDeleteColumn(WPARAM wParam, LPARAM) {
  const int i = int(wParam);
  if (i < 0 || i >= GetColumnCount()) return 0;
  // A hidden column has no native counterpart, so only its record is removed. If the native delete
  // fails, the records stay as they were.
  if (shown(i) && !Default(LVM_DELETECOLUMN, WPARAM(physicalIndex(i)), 0)) return 0;
  const int order = m_columns[std::size_t(i)]->order;
  if (m_columns[std::size_t(i)]->hideable) --m_hideableColumns;
  m_columns.erase(m_columns.begin() + i);
  // Closes the gap left by the removed order, so that the remaining orders run from 0 again
  // without a hole.
  for (auto& c : m_columns)
    if (c->order > order) --c->order;
  // Deleting the sort column clears the sort; deleting one before it moves the index toward zero,
  // so after deleting column 1 a value of -4 becomes -3.
  if (std::abs(m_sortColumn) == i)
    m_sortColumn = 0;
  else if (m_sortColumn > 0 && m_sortColumn > i)
    --m_sortColumn;
  else if (m_sortColumn < 0 && -m_sortColumn > i)
    ++m_sortColumn;
  for (ItemRecord* r : m_allRecords)
    if (i < int(r->subItems.size())) r->subItems.erase(r->subItems.begin() + i);
  return 1;
}

LRESULT CListBase::OnGetColumn(WPARAM wParam, LPARAM lParam) {
  const int i = int(wParam);
  auto* column = reinterpret_cast<LVCOLUMNW*>(lParam);
  if (!column || i < 0 || i >= GetColumnCount()) return 0;
  const ColumnRecord& c = *m_columns[std::size_t(i)];
  // The native control answers for a shown column, but in physical terms, so order and subitem are
  // turned back into logical ones.
  if (shown(i)) {
    if (!Default(LVM_GETCOLUMNW, WPARAM(physicalIndex(i)), lParam)) return 0;
    if (column->mask & LVCF_ORDER) column->iOrder = logicalOrder(column->iOrder);
    if (column->mask & LVCF_SUBITEM) column->iSubItem = i;
    return 1;
  }
  if (column->mask & LVCF_FMT) column->fmt = c.format;
  if (column->mask & LVCF_IMAGE) column->iImage = c.image;
  if (column->mask & LVCF_ORDER) column->iOrder = c.order;
  if (column->mask & LVCF_SUBITEM) column->iSubItem = i;
  if (column->mask & LVCF_WIDTH) column->cx = c.width;
  // Copies at most cchTextMax - 1 characters to leave room for the terminator: with a buffer of 5,
  // "Status" comes back as "Stat".
  if ((column->mask & LVCF_TEXT) && column->pszText && column->cchTextMax > 0) {
    const auto count = std::min<qsizetype>(c.text.size(), column->cchTextMax - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(c.text.utf16()), count, column->pszText);
    column->pszText[count] = 0;
  }
  return 1;
}

LRESULT CListBase::OnSetColumn(WPARAM wParam, LPARAM lParam) {
  const int i = int(wParam);
  const auto* given = reinterpret_cast<const LVCOLUMNW*>(lParam);
  if (!given || i < 0 || i >= GetColumnCount()) return 0;
  LVCOLUMNW copy = *given;
  copy.mask &= ~LVCF_SUBITEM;
  if (copy.mask & LVCF_ORDER) copy.iOrder = physicalOrder(given->iOrder);
  if (shown(i) && !Default(LVM_SETCOLUMNW, WPARAM(physicalIndex(i)), reinterpret_cast<LPARAM>(&copy))) return 0;
  ColumnRecord& c = *m_columns[std::size_t(i)];
  if (given->mask & LVCF_FMT) c.format = given->fmt;
  if (given->mask & LVCF_IMAGE) c.image = given->iImage;
  // A null text clears the stored title, while the callback marker leaves it unchanged, since that
  // value is not a real string pointer.
  if ((given->mask & LVCF_TEXT) && given->pszText != LPSTR_TEXTCALLBACKW)
    c.text = given->pszText ? QString::fromUtf16(given->pszText) : QString();
  c.mask |= given->mask & (LVCF_FMT | LVCF_IMAGE | LVCF_TEXT);
  // The record is updated after the native call has succeeded, and the clamp keeps the order
  // inside the range moveOrder needs.
  if (given->mask & LVCF_ORDER) moveOrder(i, std::clamp(given->iOrder, 0, GetColumnCount() - 1));
  return 1;
}

LRESULT CListBase::OnGetColumnWidth(WPARAM wParam, LPARAM) {
  const int i = int(wParam);
  return shown(i) ? Default(LVM_GETCOLUMNWIDTH, WPARAM(physicalIndex(i)), 0) : 0;
}

LRESULT CListBase::OnSetColumnWidth(WPARAM wParam, LPARAM lParam) {
  const int i = int(wParam);
  if (i < 0 || i >= GetColumnCount()) return 0;
  if (shown(i)) return Default(LVM_SETCOLUMNWIDTH, WPARAM(physicalIndex(i)), lParam);
  // A hidden column has no native width, so the value waits in the record until redisplay applies
  // it. The width is the signed low word of lParam.
  m_columns[std::size_t(i)]->width = GET_X_LPARAM(lParam);
  return 1;
}

LRESULT CListBase::OnGetColumnOrderArray(WPARAM wParam, LPARAM lParam) {
  auto* out = reinterpret_cast<int*>(lParam);
  const int n = int(wParam);
  if (n <= 0 || !out) return 0;
  const int count = std::min(n, GetColumnCount());
  // Finds for each position the column holding that order, hidden ones included. Each slot gets
  // filled because the orders form a permutation.
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < GetColumnCount(); ++i)
      if (m_columns[std::size_t(i)]->order == k) out[k] = i;
  return count;
}

LRESULT CListBase::OnSetColumnOrderArray(WPARAM wParam, LPARAM lParam) {
  const auto* in = reinterpret_cast<const int*>(lParam);
  int n = int(wParam);
  if (n < 1 || !in) return 0;
  n = std::min(n, GetColumnCount());
  std::vector<int> physical;
  // Checks every entry before anything is changed, and collects the shown columns as physical
  // indexes for the native call.
  for (int k = 0; k < n; ++k) {
    if (in[k] < 0 || in[k] >= GetColumnCount()) return 0;
    if (shown(in[k])) physical.push_back(physicalIndex(in[k]));
  }
  if (!physical.empty() &&
      !Default(LVM_SETCOLUMNORDERARRAY, WPARAM(physical.size()), reinterpret_cast<LPARAM>(physical.data())))
    return 0;
  // Placing columns from left to right leaves earlier positions settled when the entries are
  // distinct. With orders 0, 1, 2 and input 2, 0, 1, the first move gives 1, 2, 0 and the others
  // change nothing.
  for (int k = 0; k < n; ++k) moveOrder(in[k], k);
  return 1;
}

int CListBase::IsColumnEnabled(int column) const {
  return column >= 0 && column < GetColumnCount() ? m_columns[std::size_t(column)]->enabled : 0;
}

// Expects a column that is currently shown. The width has to be read before the delete, as the
// native control forgets it then. The flags are left to the caller, which clears enabled or
// visible afterwards.
void CListBase::hide(int column) {
  const int physical = physicalIndex(column);
  m_columns[std::size_t(column)]->width = int(Default(LVM_GETCOLUMNWIDTH, WPARAM(physical), 0));
  if (m_colorSortColumn && std::abs(m_sortColumn) == column) Default(LVM_SETSELECTEDCOLUMN, WPARAM(-1), 0);
  Default(LVM_DELETECOLUMN, WPARAM(physical), 0);
}

// Rebuilds the native column from its record. The visible flag is set first, so that setSortIcon
// and the index helpers already count the column; enabled must be set by the caller.
void CListBase::redisplay(int column) {
  ColumnRecord& c = *m_columns[std::size_t(column)];
  c.visible = 1;
  LVCOLUMNW description;
  description.mask = LVCF_FMT | LVCF_TEXT | LVCF_ORDER | (c.mask & LVCF_IMAGE);
  description.fmt = c.format;
  // This local string keeps the text buffer alive for the insert call below.
  QString text = c.text;
  description.pszText = const_cast<LPWSTR>(reinterpret_cast<const char16_t*>(text.utf16()));
  description.iImage = c.image;
  description.iOrder = physicalOrder(c.order);
  const int physical = physicalIndex(column);
  if (Default(LVM_INSERTCOLUMNW, WPARAM(physical), reinterpret_cast<LPARAM>(&description)) == -1) return;
  if (physical == 0) justifyFirstColumn(c.format);
  if (m_sortColumn != 0) {
    if (std::abs(m_sortColumn) == column) setSortIcon();
    // Inserting at or before the sort column shifts its physical index, so the native selected
    // column has to be set again.
    if (m_colorSortColumn && column <= std::abs(m_sortColumn))
      Default(LVM_SETSELECTEDCOLUMN, WPARAM(physicalIndex(std::abs(m_sortColumn))), 0);
  }
  // The new native column has no cell contents, so each item gets its image and indent back from
  // its record, and its text is marked to be asked for through the callback. Owner-data lists
  // store no items and skip this.
  if (!ownerData()) {
    const int count = int(Default(LVM_GETITEMCOUNT, 0, 0));
    for (int item = 0; item < count; ++item) {
      const ItemRecord* r = record(item);
      if (!r || column >= int(r->subItems.size())) continue;
      const SubItem& s = r->subItems[std::size_t(column)];
      LVITEMW write;
      write.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT;
      write.iItem = item;
      write.iSubItem = physical;
      write.pszText = LPSTR_TEXTCALLBACKW;
      write.iImage = s.set ? s.image : 0;
      write.iIndent = s.set ? s.indent : 0;
      Default(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&write));
    }
  }
  // The insert description carries no width, so the saved one is applied here.
  Default(LVM_SETCOLUMNWIDTH, WPARAM(physical), MAKELPARAM(WORD(c.width & 0xFFFF), 0));
}

// Disabling leaves the visible flag alone, so a column the user had hidden stays hidden when it is
// enabled again. The native column is removed while it still counts as shown.
bool CListBase::EnableColumn(int column, bool enable) {
  if (column < 0 || column >= GetColumnCount()) return false;
  ColumnRecord& c = *m_columns[std::size_t(column)];
  if (enable) {
    if (c.enabled) return true;
    c.enabled = 1;
    if (c.visible) redisplay(column);
    return true;
  }
  if (!c.enabled) return true;
  if (shown(column)) hide(column);
  c.enabled = 0;
  return true;
}

void CListBase::EnableColumnHiding(int column, bool enable) {
  if (column < 0 || column >= GetColumnCount()) return;
  ColumnRecord& c = *m_columns[std::size_t(column)];
  if (enable) {
    if (c.hideable) return;
    // The first column can be made hideable only in an owner-drawn list.
    if (column == 0 && !ownerDrawn()) return;
    c.hideable = 1;
    ++m_hideableColumns;
    return;
  }
  if (!c.hideable) return;
  // Must run before hideable is cleared, because ShowColumn ignores columns that are not hideable
  // and the column would stay hidden.
  ShowColumn(column, true);
  c.hideable = 0;
  --m_hideableColumns;
}

// Returns false only for a bad index. A disabled or non-hideable column is left as it is and still
// gives true.
bool CListBase::ShowColumn(int column, bool show) {
  if (column < 0 || column >= GetColumnCount()) return false;
  ColumnRecord& c = *m_columns[std::size_t(column)];
  if (!c.enabled || !c.hideable) return true;
  if (show) {
    if (!c.visible) {
      redisplay(column);
    }
    return true;
  }
  if (c.visible) {
    hide(column);
    c.visible = 0;
  }
  return true;
}

int CListBase::KeepLabelLeft(int keep) {
  if (keep && !ownerDrawn()) return 0;
  // Compared as booleans, so changing one nonzero value for another causes no repaint.
  if ((keep != 0) != (m_keepLabelLeft != 0)) {
    m_keepLabelLeft = keep;
    m_list->Invalidate();
  }
  return 1;
}

void CListBase::setSortIcon() {
  CHeaderCtrl* header = m_list->GetHeaderCtrl();
  if (!header) return;
  for (int i = 0; i < GetColumnCount(); ++i) {
    if (!shown(i)) continue;
    HDITEMW item;
    item.mask = HDI_FORMAT;
    const int physical = physicalIndex(i);
    if (!header->GetItem(physical, &item)) continue;
    // Keeps just the alignment and the string flag, which removes an arrow left from an earlier
    // sort before a new one is added.
    item.fmt = (item.fmt & HDF_JUSTIFYMASK) | HDF_STRING;
    if (m_sortIcon && std::abs(m_sortColumn) == i) item.fmt |= m_sortType == 0 ? HDF_SORTUP : HDF_SORTDOWN;
    header->SetItem(physical, &item);
  }
}

void CListBase::EnableSortIcon(bool enable, int sortColumn) {
  m_sortIcon = enable;
  m_sortColumn = sortColumn;
  setSortIcon();
}

// Giving the current sort column again reverses the direction; another column starts at type 0,
// drawn as an up arrow. The colour and repaint are needed only when the column itself differs, not
// just its sign.
void CListBase::SetSortColumn(int column) {
  const int old = m_sortColumn;
  if (column == m_sortColumn) {
    m_sortType = m_sortType ? 0 : 1;
    setSortIcon();
    return;
  }
  m_sortColumn = column;
  m_sortType = 0;
  setSortIcon();
  if (std::abs(old) != std::abs(column)) {
    if (m_colorSortColumn) Default(LVM_SETSELECTEDCOLUMN, WPARAM(column < 0 ? -1 : physicalIndex(column)), 0);
    m_list->Invalidate();
  }
}

int CListBase::ColorSortColumn(bool enable, int sortColumn) {
  const int previous = m_colorSortColumn;
  // With the enabled state unchanged, a sort column of 0 counts as no request to change it.
  if (int(enable) == m_colorSortColumn && (sortColumn == 0 || sortColumn == m_sortColumn)) return enable;
  if (enable && !previous) {
    const COLORREF bk = m_list->GetBkColor() == CLR_NONE ? GetSysColor(COLOR_WINDOW) : m_list->GetBkColor();
    int rgb[3] = {GetRValue(bk), GetGValue(bk), GetBValue(bk)};
    const bool bright = rgb[0] > 240 && rgb[1] > 240 && rgb[2] > 240;
    // Makes the sort column stand out from the background: a near-white one is darkened by 8, so
    // 255 becomes 247, and others are lightened by a tenth, so 200 becomes 220. Channels above 231
    // go to 255, since the tenth would overflow a byte.
    for (int& c : rgb) c = bright ? c - 8 : (c > 231 ? 255 : c + c / 10);
    m_sortColour = RGB(rgb[0], rgb[1], rgb[2]);
  }
  m_colorSortColumn = enable;
  m_sortColumn = sortColumn;
  Default(LVM_SETSELECTEDCOLUMN, WPARAM(enable ? physicalIndex(std::abs(sortColumn)) : -1), 0);
  m_list->Invalidate();
  return previous;
}

BOOL CListBase::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  const auto* nm = reinterpret_cast<const NMHEADERW*>(lParam);
  CHeaderCtrl* header = m_list->GetHeaderCtrl();
  if (!header || nm->hdr.hwndFrom != header->m_hWnd) return FALSE;
  switch (nm->hdr.code) {
    case HDN_ENDDRAG: {
      *result = 0;
      if (nm->pitem && nm->pitem->iOrder >= 0) {
        // The header reports physical values. Both are translated before moveOrder changes the
        // orders. With orders 0, 1, 2 and the middle column hidden, dropping the first at physical
        // 1 means logical order 2.
        const int column = logicalIndex(nm->iItem);
        const int order = logicalOrder(nm->pitem->iOrder);
        if (column >= 0 && order >= 0) moveOrder(column, order);
      }
      // Returning FALSE with a zero result lets the header carry out the move itself.
      return FALSE;
    }
    default:
      return FALSE;
  }
}

BOOL CListBase::OnContextMenu(WPARAM wParam, LPARAM lParam) {
  CHeaderCtrl* header = m_list->GetHeaderCtrl();
  if (header && reinterpret_cast<HWND>(wParam) == header->m_hWnd) {
    if (m_hideableColumns <= 0) return TRUE;
    CMenu menu;
    menu.CreatePopupMenu();
    for (int i = 0; i < GetColumnCount(); ++i) {
      const ColumnRecord& c = *m_columns[std::size_t(i)];
      if (!c.enabled) continue;
      // The command id is the logical column index, which OnCommand relies on to find the column.
      // Columns that cannot be hidden are listed but greyed.
      menu.AppendMenu(MF_STRING | (c.visible ? MF_CHECKED : 0) | (c.hideable ? 0 : MF_GRAYED), UINT_PTR(i), c.text);
    }
    (void)menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), m_list);
    return TRUE;
  }
  // A context menu outside the header is passed to the parent, with the list as its source window.
  if (CWnd* parent = m_list->GetParent())
    parent->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_list->m_hWnd), lParam);
  return TRUE;
}

BOOL CListBase::OnCommand(WPARAM wParam) {
  const int id = int(LOWORD(DWORD(wParam)));
  // An id that is not a column index is left for other handlers.
  if (id < 0 || id >= GetColumnCount()) return FALSE;
  ShowColumn(id, !m_columns[std::size_t(id)]->visible);
  return TRUE;
}

// Layout: column count and sort column as 32-bit little-endian values, then 9 bytes per column
// holding a visible byte, the width and the order. Three columns take 8 + 27 = 35 bytes. No
// columns give an empty array.
QByteArray CListBase::GetState() const {
  const int n = GetColumnCount();
  if (n == 0) return {};
  QByteArray state(8 + 9 * n, 0);
  char* p = state.data();
  qToLittleEndian<qint32>(n, p);
  qToLittleEndian<qint32>(m_sortColumn, p + 4);
  for (int k = 0; k < n; ++k) {
    const ColumnRecord& c = *m_columns[std::size_t(k)];
    char* at = p + 8 + 9 * k;
    at[0] = char(c.hideable ? c.visible : 1);
    // SendMessage takes the logical index here, unlike Default, which needs the physical one.
    const int width = shown(k) ? int(m_list->SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(k), 0)) : c.width;
    qToLittleEndian<qint32>(width, at + 1);
    qToLittleEndian<qint32>(c.order, at + 5);
  }
  return state;
}

// Returns 1 without touching anything when the size or count does not match the present columns,
// and 0 when a value is out of range or an order repeats. All checks come before the first change,
// so a rejected state leaves no partial layout.
int CListBase::SetState(const QByteArray& state) {
  const int n = GetColumnCount();
  if (state.size() < 8 || state.size() != 8 + 9 * qsizetype(n) || qFromLittleEndian<qint32>(state.constData()) != n)
    return 1;
  const char* p = state.constData();
  const int sortColumn = qFromLittleEndian<qint32>(p + 4);
  if (std::abs(sortColumn) > n) return 0;
  std::vector<int> order(std::size_t(n), 0);
  for (int k = 0; k < n; ++k) {
    order[std::size_t(k)] = qFromLittleEndian<qint32>(p + 8 + 9 * k + 5);
    if (order[std::size_t(k)] < 0 || order[std::size_t(k)] >= n) return 0;
  }
  std::vector<bool> seen(std::size_t(n), false);
  for (const int o : order) {
    if (seen[std::size_t(o)]) return 0;
    seen[std::size_t(o)] = true;
  }
  SetSortColumn(sortColumn);
  for (int k = 0; k < n; ++k) {
    const ColumnRecord& c = *m_columns[std::size_t(k)];
    const bool show = p[8 + 9 * k] != 0;
    // A visible column that is not hideable stays shown whatever the state says, but a hidden one
    // may be brought back. The hideable flag is raised for the call because ShowColumn would
    // otherwise ignore the column; the count of hideable columns is not affected.
    if ((c.hideable || !c.visible) && show != bool(c.visible)) {
      ColumnRecord& w = *m_columns[std::size_t(k)];
      const BYTE hideable = w.hideable;
      w.hideable = 1;
      ShowColumn(k, show);
      w.hideable = hideable;
    }
    const int width = qFromLittleEndian<qint32>(p + 8 + 9 * k + 1) & 0xFFFF;
    m_list->SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(k), MAKELPARAM(WORD(width), 0));
  }
  std::vector<int> columns(std::size_t(n), 0);
  // Inverts the table from order per column to column per position: orders 2, 0, 1 become columns
  // 1, 2, 0, the form the order message expects.
  for (int k = 0; k < n; ++k) columns[std::size_t(order[std::size_t(k)])] = k;
  m_list->SendMessage(LVM_SETCOLUMNORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(columns.data()));
  return 1;
}

int CListBase::SaveState(const QString& section, const QString& entry) const {
  const QByteArray state = GetState();
  if (state.isEmpty()) return 0;
  return lookkit::profile::WriteProfileBinary(section, entry, state) ? 1 : 0;
}

// Gives 0 when there are no columns or nothing is stored, otherwise the result of SetState. The
// columns must already be inserted, since the state is matched against their count.
int CListBase::RestoreState(const QString& section, const QString& entry) {
  if (GetColumnCount() == 0) return 0;
  const std::optional<QByteArray> state = lookkit::profile::GetProfileBinary(section, entry);
  if (!state || state->isEmpty()) return 0;
  return SetState(*state);
}
