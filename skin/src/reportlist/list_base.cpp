// CListBase: the column layer (logical and physical columns, hiding, order, sort state), the
// item layer (records with the application's data and every sub-item, sorting with the
// application's comparison, display texts and label editing), extended style and colours,
// hot tracking, check boxes and focus.
#include "lookkit/list_base.h"

#include <algorithm>

#include <QFontMetrics>
#include <QWidget>

#include "lookkit/list_tip_window.h"
#include "port/ui/button.h"
#include "port/ui/gdi.h"
#include "port/ui/header_ctrl.h"
#include "port/ui/image_list.h"
#include "port/ui/list_ctrl.h"
#include "port/ui/menu.h"
#include "reportlist/app_profile.h"
#include "reportlist/list_base_layout.h"
#include "reportlist/list_base_paint.h"
#include "reportlist/list_base_records.h"
#include "reportlist/list_base_tips.h"

namespace {

// The hot-tracking styles, tested as a group. UpdateHot does nothing unless one is set, and for an
// owner-drawn list OnSetExtendedStyle keeps them from the control.
constexpr DWORD kHotStyles = LVS_EX_UNDERLINEHOT | LVS_EX_ONECLICKACTIVATE | LVS_EX_TWOCLICKACTIVATE;

// Cuts the text to size - 1 characters so that the terminating zero fits: with size 4, "abcdef"
// arrives as "abc". LPSTR_TEXTCALLBACKW is a marker value and not memory, so it must not be
// written to.
void CopyOut(const QString& text, LPWSTR buffer, int size) {
  if (!buffer || buffer == LPSTR_TEXTCALLBACKW || size <= 0) return;
  const auto count = std::min<qsizetype>(text.size(), size - 1);
  std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), count, buffer);
  buffer[count] = 0;
}

}  // namespace

int CListBase::m_winver = 0x0601;
// Static and so shared by the lists: the first constructor to find Unknown turns it into Present,
// and a value set earlier stays.
CListBase::VISUAL_STYLE CListBase::m_visualStyle = CListBase::Unknown;

CListBase::CListBase(CListCtrl* list)
    : m_list(list), m_hotColour(GetSysColor(COLOR_HOTLIGHT)), m_tips(std::make_unique<Tips>(*this)) {
  // Our controls draw sort arrows and the selected column themselves, as the newer
  // common controls do.
  if (m_visualStyle == Unknown) m_visualStyle = Present;
}

// m_allRecords owns the records; this frees those whose items were not deleted before.
CListBase::~CListBase() {
  for (ItemRecord* r : m_allRecords) delete r;
}

// A column exists in the control just while it is both enabled and visible. Logical indexes count
// the columns the application inserted, physical ones those present in the control. An index out
// of range counts as not shown, so callers may pass one unchecked.
bool CListBase::Shown(int logical) const {
  if (logical < 0 || logical >= GetColumnCount()) return false;
  const ColumnRecord& c = *m_columns[std::size_t(logical)];
  return c.enabled && c.visible;
}

bool CListBase::IsColumnShown(int column) const { return Shown(column); }

bool CListBase::OwnerDrawn() const { return (m_list->GetStyle() & LVS_OWNERDRAWFIXED) != 0; }
bool CListBase::OwnerData() const { return (m_list->GetStyle() & LVS_OWNERDATA) != 0; }
bool CListBase::SortedStyle() const { return (m_list->GetStyle() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) != 0; }

// Counts the shown columns before the given one. With columns 0 to 3 and column 1 hidden, 2
// becomes 1 and 3 becomes 2. A hidden column yields the place it would take if shown, which
// Redisplay needs.
int CListBase::PhysicalIndex(int logical) const {
  int count = 0;
  for (int i = 0; i < logical && i < GetColumnCount(); ++i)
    if (Shown(i)) ++count;
  return count;
}

// The inverse of PhysicalIndex: in the same example physical 1 is logical 2. Gives -1 when there
// is no such shown column.
int CListBase::LogicalIndex(int physical) const {
  int count = 0;
  for (int i = 0; i < GetColumnCount(); ++i)
    if (Shown(i) && count++ == physical) return i;
  return -1;
}

// Order is the place from left to right, not the index. If columns 0, 1 and 2 have orders 2, 0 and
// 1 and column 1 is hidden, logical order 2 has one shown column before it and becomes 1.
int CListBase::PhysicalOrder(int logicalOrder) const {
  int count = 0;
  for (int i = 0; i < GetColumnCount(); ++i)
    if (Shown(i) && m_columns[std::size_t(i)]->order < logicalOrder) ++count;
  return count;
}

// The way back from PhysicalOrder: the orders of the shown columns are sorted and indexed. In that
// example they are 1 and 2, so physical order 0 is logical order 1.
int CListBase::LogicalOrder(int physicalOrder) const {
  std::vector<int> orders;
  for (int i = 0; i < GetColumnCount(); ++i)
    if (Shown(i)) orders.push_back(m_columns[std::size_t(i)]->order);
  std::sort(orders.begin(), orders.end());
  return physicalOrder >= 0 && physicalOrder < int(orders.size()) ? orders[std::size_t(physicalOrder)] : -1;
}

// Keeps the orders a gapless permutation by shifting the columns between the old and the new place
// by one. Moving the last of four columns from 3 to 1 turns orders 1 and 2 into 2 and 3. The
// caller has to pass a valid column and an order from 0 to the column count less one.
void CListBase::MoveOrder(int column, int newOrder) {
  const int old = m_columns[std::size_t(column)]->order;
  if (newOrder == old) return;
  for (auto& c : m_columns) {
    if (newOrder < old && c->order >= newOrder && c->order < old) ++c->order;
    if (newOrder > old && c->order > old && c->order <= newOrder) --c->order;
  }
  m_columns[std::size_t(column)]->order = newOrder;
}

void CListBase::JustifyFirstColumn(int format) {
  m_firstColumnJustification = format & LVCFMT_JUSTIFYMASK;
  if (!OwnerDrawn() && !(m_extendedStyle & LVS_EX_FULLROWSELECT)) return;
  CHeaderCtrl* header = m_list->GetHeaderCtrl();
  HDITEMW item;
  item.mask = HDI_FORMAT;
  if (!header || !header->GetItem(0, &item)) return;
  // Just the justification bits are swapped; the other format bits of the header item, such as a
  // sort arrow, survive.
  item.fmt = (item.fmt & ~HDF_JUSTIFYMASK) | m_firstColumnJustification;
  header->SetItem(0, &item);
}

LRESULT CListBase::OnInsertColumn(WPARAM wParam, LPARAM lParam) {
  const int i = int(wParam);
  const auto* given = reinterpret_cast<const LVCOLUMNW*>(lParam);
  if (!given || i < 0 || i > GetColumnCount()) return -1;
  LVCOLUMNW copy = *given;
  // The sub-item number given is a logical one, so it is kept from the control, which counts
  // physical columns.
  copy.mask &= ~LVCF_SUBITEM;
  if (copy.mask & LVCF_ORDER) copy.iOrder = PhysicalOrder(given->iOrder);
  // The control goes first: if it refuses, no record, order or sort column has changed yet.
  const LRESULT result = Default(LVM_INSERTCOLUMNW, WPARAM(PhysicalIndex(i)), reinterpret_cast<LPARAM>(&copy));
  if (result == -1) return -1;
  if (i == 0) JustifyFirstColumn((given->mask & LVCF_FMT) ? given->fmt : 0);
  auto column = std::make_unique<ColumnRecord>();
  column->order = (given->mask & LVCF_ORDER) ? given->iOrder : i;
  column->mask = given->mask & ~LVCF_SUBITEM;
  if (given->mask & LVCF_FMT) column->format = given->fmt;
  if (given->mask & LVCF_IMAGE) column->image = given->iImage;
  if ((given->mask & LVCF_TEXT) && given->pszText && given->pszText != LPSTR_TEXTCALLBACKW)
    column->text = QString::fromUtf16(given->pszText);
  // Makes room in the order. It has to run before the new column joins m_columns, or that column
  // would be shifted too.
  for (auto& c : m_columns)
    if (c->order >= column->order) ++c->order;
  m_columns.insert(m_columns.begin() + i, std::move(column));
  if (m_sortColumn > 0 && i < m_sortColumn)
    ++m_sortColumn;
  else if (m_sortColumn < 0 && i < -m_sortColumn)
    --m_sortColumn;
  // Each record gets an empty sub-item at the same place, so that subItems stays indexed by
  // logical column.
  for (ItemRecord* r : m_allRecords) r->subItems.insert(r->subItems.begin() + i, SubItem{});
  return result;
}

LRESULT CListBase::OnDeleteColumn(WPARAM wParam, LPARAM) {
  const int i = int(wParam);
  if (i < 0 || i >= GetColumnCount()) return 0;
  // A hidden column has no counterpart in the control, so for it just the records change. For a
  // shown one the physical index must be taken before the erase below.
  if (Shown(i) && !Default(LVM_DELETECOLUMN, WPARAM(PhysicalIndex(i)), 0)) return 0;
  const int order = m_columns[std::size_t(i)]->order;
  if (m_columns[std::size_t(i)]->hideable) --m_hideableColumns;
  m_columns.erase(m_columns.begin() + i);
  for (auto& c : m_columns)
    if (c->order > order) --c->order;
  // m_sortColumn may be negative, and its size is what names the column. Deleting column 1 turns 3
  // into 2 and -3 into -2; deleting the sorted column itself resets it to 0.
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
  // For a shown column the control fills the structure, and the order and sub-item it reports are
  // then turned back into logical ones. A hidden column is answered from its record, with the
  // width that Hide or OnSetColumnWidth stored.
  if (Shown(i)) {
    if (!Default(LVM_GETCOLUMNW, WPARAM(PhysicalIndex(i)), lParam)) return 0;
    if (column->mask & LVCF_ORDER) column->iOrder = LogicalOrder(column->iOrder);
    if (column->mask & LVCF_SUBITEM) column->iSubItem = i;
    return 1;
  }
  if (column->mask & LVCF_FMT) column->fmt = c.format;
  if (column->mask & LVCF_IMAGE) column->iImage = c.image;
  if (column->mask & LVCF_ORDER) column->iOrder = c.order;
  if (column->mask & LVCF_SUBITEM) column->iSubItem = i;
  if (column->mask & LVCF_WIDTH) column->cx = c.width;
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
  if (copy.mask & LVCF_ORDER) copy.iOrder = PhysicalOrder(given->iOrder);
  // A shown column is changed in the control first, and a refusal leaves the record as it was. A
  // hidden one changes in the record alone, from which Redisplay later rebuilds it.
  if (Shown(i) && !Default(LVM_SETCOLUMNW, WPARAM(PhysicalIndex(i)), reinterpret_cast<LPARAM>(&copy))) return 0;
  ColumnRecord& c = *m_columns[std::size_t(i)];
  if (given->mask & LVCF_FMT) c.format = given->fmt;
  if (given->mask & LVCF_IMAGE) c.image = given->iImage;
  if ((given->mask & LVCF_TEXT) && given->pszText != LPSTR_TEXTCALLBACKW)
    c.text = given->pszText ? QString::fromUtf16(given->pszText) : QString();
  c.mask |= given->mask & (LVCF_FMT | LVCF_IMAGE | LVCF_TEXT);
  // Clamped, because MoveOrder with a place outside the range would leave a gap in the orders.
  if (given->mask & LVCF_ORDER) MoveOrder(i, std::clamp(given->iOrder, 0, GetColumnCount() - 1));
  return 1;
}

LRESULT CListBase::OnGetColumnWidth(WPARAM wParam, LPARAM) {
  const int i = int(wParam);
  // A hidden column reports 0, although its record remembers a width for when it comes back.
  return Shown(i) ? Default(LVM_GETCOLUMNWIDTH, WPARAM(PhysicalIndex(i)), 0) : 0;
}

LRESULT CListBase::OnSetColumnWidth(WPARAM wParam, LPARAM lParam) {
  const int i = int(wParam);
  if (i < 0 || i >= GetColumnCount()) return 0;
  if (Shown(i)) return Default(LVM_SETCOLUMNWIDTH, WPARAM(PhysicalIndex(i)), lParam);
  // Kept for Redisplay, which applies it when the column returns to the control.
  m_columns[std::size_t(i)]->width = GET_X_LPARAM(lParam);
  return 1;
}

LRESULT CListBase::OnGetColumnOrderArray(WPARAM wParam, LPARAM lParam) {
  auto* out = reinterpret_cast<int*>(lParam);
  const int n = int(wParam);
  if (n <= 0 || !out) return 0;
  // Hidden columns are included, so entry k is the logical column at place k. As the orders form a
  // permutation, each of the entries up to count gets a value.
  const int count = std::min(n, GetColumnCount());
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
  // The control is given just the shown columns, in the same sequence and as physical indexes. An
  // index out of range, or a refusal by the control, ends the call before any order has changed.
  std::vector<int> physical;
  for (int k = 0; k < n; ++k) {
    if (in[k] < 0 || in[k] >= GetColumnCount()) return 0;
    if (Shown(in[k])) physical.push_back(PhysicalIndex(in[k]));
  }
  if (!physical.empty() &&
      !Default(LVM_SETCOLUMNORDERARRAY, WPARAM(physical.size()), reinterpret_cast<LPARAM>(physical.data())))
    return 0;
  // Going from left to right works because MoveOrder shifts just the columns between the old and
  // the new place, so places below k are already final. For three columns and {2, 0, 1}, the first
  // step moves column 2 to place 0 and pushes 0 and 1 to places 1 and 2, where the next steps find
  // them.
  for (int k = 0; k < n; ++k) MoveOrder(in[k], k);
  return 1;
}

int CListBase::IsColumnEnabled(int column) const {
  return column >= 0 && column < GetColumnCount() ? m_columns[std::size_t(column)]->enabled : 0;
}

// Takes the column out of the control and leaves the enabled and visible flags to the caller. The
// width is read before the deletion, which would lose it.
void CListBase::Hide(int column) {
  const int physical = PhysicalIndex(column);
  m_columns[std::size_t(column)]->width = int(Default(LVM_GETCOLUMNWIDTH, WPARAM(physical), 0));
  if (m_colorSortColumn && std::abs(m_sortColumn) == column) Default(LVM_SETSELECTEDCOLUMN, WPARAM(-1), 0);
  Default(LVM_DELETECOLUMN, WPARAM(physical), 0);
}

// Puts a column back into the control from its record, and sets visible itself. Deleting the
// column also dropped its cells there, so the contents of each item are written again as well.
void CListBase::Redisplay(int column) {
  ColumnRecord& c = *m_columns[std::size_t(column)];
  c.visible = 1;
  LVCOLUMNW description;
  description.mask = LVCF_FMT | LVCF_TEXT | LVCF_ORDER | (c.mask & LVCF_IMAGE);
  description.fmt = c.format;
  QString text = c.text;
  description.pszText = const_cast<LPWSTR>(reinterpret_cast<const char16_t*>(text.utf16()));
  description.iImage = c.image;
  description.iOrder = PhysicalOrder(c.order);
  const int physical = PhysicalIndex(column);
  if (Default(LVM_INSERTCOLUMNW, WPARAM(physical), reinterpret_cast<LPARAM>(&description)) == -1) return;
  if (physical == 0) JustifyFirstColumn(c.format);
  if (m_sortColumn != 0) {
    if (std::abs(m_sortColumn) == column) SetSortIcon();
    // Inserting at or before the sorted column moves its physical index, so the control has to be
    // told again which column is selected.
    if (m_colorSortColumn && column <= std::abs(m_sortColumn))
      Default(LVM_SETSELECTEDCOLUMN, WPARAM(PhysicalIndex(std::abs(m_sortColumn))), 0);
  }
  if (!OwnerData()) {
    const int count = int(Default(LVM_GETITEMCOUNT, 0, 0));
    for (int item = 0; item < count; ++item) {
      const ItemRecord* r = Record(item);
      if (!r || column >= int(r->subItems.size())) continue;
      const SubItem& s = r->subItems[std::size_t(column)];
      LVITEMW write;
      write.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT;
      write.iItem = item;
      write.iSubItem = physical;
      // The text is not copied: the marker makes the control ask for it, and OnGetdispinfo answers
      // from the record.
      write.pszText = LPSTR_TEXTCALLBACKW;
      write.iImage = s.set ? s.image : 0;
      write.iIndent = s.set ? s.indent : 0;
      Default(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&write));
    }
  }
  Default(LVM_SETCOLUMNWIDTH, WPARAM(physical), MAKELPARAM(WORD(c.width & 0xFFFF), 0));
}

// Enabled and visible are separate flags. Disabling leaves visible alone, so a column the user had
// hidden stays hidden when it is enabled again. Hide runs before enabled is cleared, while Shown
// still reports the column.
bool CListBase::EnableColumn(int column, bool enable) {
  if (column < 0 || column >= GetColumnCount()) return false;
  ColumnRecord& c = *m_columns[std::size_t(column)];
  if (enable) {
    if (c.enabled) return true;
    c.enabled = 1;
    if (c.visible) Redisplay(column);
    return true;
  }
  if (!c.enabled) return true;
  if (Shown(column)) Hide(column);
  c.enabled = 0;
  return true;
}

void CListBase::EnableColumnHiding(int column, bool enable) {
  if (column < 0 || column >= GetColumnCount()) return;
  ColumnRecord& c = *m_columns[std::size_t(column)];
  if (enable) {
    if (c.hideable) return;
    // Column 0 may be hidden in owner-drawn lists alone.
    if (column == 0 && !OwnerDrawn()) return;
    c.hideable = 1;
    ++m_hideableColumns;
    return;
  }
  if (!c.hideable) return;
  // Has to come before hideable is cleared, since ShowColumn ignores columns that are not hideable
  // and a hidden one would stay hidden.
  ShowColumn(column, true);
  c.hideable = 0;
  --m_hideableColumns;
}

bool CListBase::ShowColumn(int column, bool show) {
  if (column < 0 || column >= GetColumnCount()) return false;
  ColumnRecord& c = *m_columns[std::size_t(column)];
  // A disabled column or one that is not hideable stays as it is, and the call still reports true;
  // false means an index out of range.
  if (!c.enabled || !c.hideable) return true;
  if (show) {
    if (!c.visible) {
      Redisplay(column);
    }
    return true;
  }
  if (c.visible) {
    Hide(column);
    c.visible = 0;
  }
  return true;
}

int CListBase::KeepLabelLeft(int keep) {
  if (keep && !OwnerDrawn()) return 0;
  // Compared as yes or no, so a change between two non-zero values causes no repaint.
  if ((keep != 0) != (m_keepLabelLeft != 0)) {
    m_keepLabelLeft = keep;
    m_list->Invalidate();
  }
  return 1;
}

void CListBase::SetSortIcon() {
  CHeaderCtrl* header = m_list->GetHeaderCtrl();
  if (!header) return;
  // Goes over all shown columns, so that the arrow also disappears from the column that had it
  // before.
  for (int i = 0; i < GetColumnCount(); ++i) {
    if (!Shown(i)) continue;
    HDITEMW item;
    item.mask = HDI_FORMAT;
    const int physical = PhysicalIndex(i);
    if (!header->GetItem(physical, &item)) continue;
    // Keeps the justification and drops the rest, including an old arrow; the arrow is then set on
    // the sorted column alone, up for sort type 0 and down otherwise.
    item.fmt = (item.fmt & HDF_JUSTIFYMASK) | HDF_STRING;
    if (m_sortIcon && std::abs(m_sortColumn) == i) item.fmt |= m_sortType == 0 ? HDF_SORTUP : HDF_SORTDOWN;
    header->SetItem(physical, &item);
  }
}

void CListBase::EnableSortIcon(bool enable, int sortColumn) {
  m_sortIcon = enable;
  m_sortColumn = sortColumn;
  SetSortIcon();
}

void CListBase::SetSortColumn(int column) {
  const int old = m_sortColumn;
  // The same column again reverses the direction; another column starts with sort type 0.
  if (column == m_sortColumn) {
    m_sortType = m_sortType ? 0 : 1;
    SetSortIcon();
    return;
  }
  m_sortColumn = column;
  m_sortType = 0;
  SetSortIcon();
  // If just the sign changed, the same column stays coloured and no repaint is needed.
  if (std::abs(old) != std::abs(column)) {
    if (m_colorSortColumn) Default(LVM_SETSELECTEDCOLUMN, WPARAM(column < 0 ? -1 : PhysicalIndex(column)), 0);
    m_list->Invalidate();
  }
}

int CListBase::ColorSortColumn(bool enable, int sortColumn) {
  const int previous = m_colorSortColumn;
  if (int(enable) == m_colorSortColumn && (sortColumn == 0 || sortColumn == m_sortColumn)) return enable;
  // The tint is worked out just when colouring goes from off to on. Callers that need it
  // recomputed clear m_colorSortColumn first.
  if (enable && !previous) {
    const COLORREF bk = m_list->GetBkColor() == CLR_NONE ? GetSysColor(COLOR_WINDOW) : m_list->GetBkColor();
    int rgb[3] = {GetRValue(bk), GetGValue(bk), GetBValue(bk)};
    const bool bright = rgb[0] > 240 && rgb[1] > 240 && rgb[2] > 240;
    // A nearly white background is darkened: 255 becomes 247. Any other is lightened by a tenth,
    // so 100 becomes 110; above 231 the value goes straight to 255, since 240 + 24 would not fit
    // in a byte.
    for (int& c : rgb) c = bright ? c - 8 : (c > 231 ? 255 : c + c / 10);
    m_sortColour = RGB(rgb[0], rgb[1], rgb[2]);
  }
  m_colorSortColumn = enable;
  m_sortColumn = sortColumn;
  Default(LVM_SETSELECTEDCOLUMN, WPARAM(enable ? PhysicalIndex(std::abs(sortColumn)) : -1), 0);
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
        // The header reports its physical index and order, so both are translated before the
        // record moves. Returning FALSE afterwards leaves the header to finish the drag itself.
        const int column = LogicalIndex(nm->iItem);
        const int order = LogicalOrder(nm->pitem->iOrder);
        if (column >= 0 && order >= 0) MoveOrder(column, order);
      }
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
      // The menu id is the logical column, which OnCommand takes back to toggle that column.
      // Columns that may not be hidden are listed but greyed.
      menu.AppendMenu(MF_STRING | (c.visible ? MF_CHECKED : 0) | (c.hideable ? 0 : MF_GRAYED), UINT_PTR(i), c.text);
    }
    (void)menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), m_list);
    return TRUE;
  }
  if (CWnd* parent = m_list->GetParent())
    parent->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_list->m_hWnd), lParam);
  return TRUE;
}

BOOL CListBase::OnCommand(WPARAM wParam) {
  const int id = int(LOWORD(DWORD(wParam)));
  // Ids outside the column range are not from the header menu and are left to others.
  if (id < 0 || id >= GetColumnCount()) return FALSE;
  ShowColumn(id, !m_columns[std::size_t(id)]->visible);
  return TRUE;
}

LRESULT CListBase::OnSetExtendedStyle(WPARAM wParam, LPARAM lParam) {
  // A mask of zero stands for all style bits.
  const DWORD mask = wParam ? DWORD(wParam) : 0xFFFFFFFF;
  const DWORD old = m_extendedStyle;
  m_extendedStyle = DWORD(lParam) & mask;
  m_tips->TakeStyle(mask, DWORD(lParam));
  // The tip styles are kept from the control because m_tips deals with them; passing them on could
  // bring up a second tip.
  DWORD copy = m_extendedStyle & ~(LVS_EX_INFOTIP | LVS_EX_LABELTIP);
  if (OwnerDrawn() && (mask & kHotStyles)) {
    copy &= ~kHotStyles;
    if (!(DWORD(lParam) & kHotStyles)) m_hotItem = -1;
  }
  Default(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(copy));
  return LRESULT(old);
}

LRESULT CListBase::OnSetBkColor(WPARAM wParam, LPARAM lParam) {
  const COLORREF colour = COLORREF(lParam);
  // Under a picture the rows stay transparent: the colour waits for the picture to go.
  if (m_bkImageSet && colour != CLR_NONE) {
    m_savedBkColour = colour;
    m_bkColourSaved = 1;
    return 1;
  }
  if (!Default(LVM_SETBKCOLOR, wParam, lParam)) return 0;
  // Remembered so that OnSetBkImage can bring the colour back after a picture is removed.
  if (colour != CLR_NONE) {
    m_savedBkColour = colour;
    m_bkColourSaved = 1;
  }
  m_colourSetByUser = 1;
  if (m_colorSortColumn) {
    // Clearing the flag makes ColorSortColumn see a switch from off to on; otherwise it would keep
    // the tint of the old background.
    m_colorSortColumn = 0;
    ColorSortColumn(true, 0);
  }
  m_list->Invalidate();
  return 1;
}

int CListBase::IsSubItemWidthSufficient(int item, int subItem, const QString& text) {
  if (!Shown(subItem)) return 0;
  RECT label;
  if (!m_list->GetSubItemRect(item, subItem, LVIR_LABEL, label)) return 0;
  const QFont font = m_list->GetFont() ? m_list->GetFont()->GetQFont() : m_list->Widget()->font();
  const bool labelColumn = PhysicalIndex(subItem) == 0;
  // The text needs its own width plus the column's offset plus padding: 2 pixels for column 0 in
  // first place, 6 otherwise. A label exactly that wide is still sufficient.
  const int needed = QFontMetrics(font).horizontalAdvance(text) + (labelColumn ? m_iFirstColXOff : m_iNextColXOff) +
                     (subItem == 0 && labelColumn ? 2 : 6);
  return label.right - label.left >= needed ? 1 : 0;
}

void CListBase::DrawSmallIcon(CDC* dc, LVITEMW* item, const RECT& rect) {
  CImageList* images = m_list->GetImageList(LVSIL_SMALL);
  if (item->iImage < 0 || !images) return;
  images->Draw(dc, item->iImage, POINT{rect.left, rect.top});
}

void CListBase::DrawStateIcon(CDC* dc, LVITEMW* item, const RECT& rect) {
  // The state image number sits in bits 12 to 15 and counts from one, with zero for no image.
  // State 0x2000 gives 2, which is image 1 of the list.
  const UINT number = (item->state & LVIS_STATEIMAGEMASK) >> 12;
  if (!number) return;
  CImageList* images = m_list->GetImageList(LVSIL_STATE);
  if (images) {
    const int height = images->GetImageSize().cy;
    // Centred when the row is more than 2 pixels higher than the image, otherwise set at the top.
    const int y = rect.bottom - rect.top > height + 2 ? (rect.top + rect.bottom - height) / 2 : rect.top;
    images->Draw(dc, int(number) - 1, POINT{rect.left, y});
    return;
  }
  if (!(m_extendedStyle & LVS_EX_CHECKBOXES) && !(m_list->GetExtendedStyle() & LVS_EX_CHECKBOXES)) return;
  // Without a state image list a 13 pixel check box is drawn instead; in a row from 0 to 20 it
  // starts at (20 - 13) / 2 = 3. Number 2 means checked.
  const int y = (rect.top + rect.bottom - 13) / 2;
  port::ui::DrawCheckMark(dc, RECT{rect.left + 1, y, rect.left + 14, y + 13}, number == 2 ? BST_CHECKED : BST_UNCHECKED,
                          false, port::ui::ButtonLook::Normal);
}

void CListBase::DrawSubItemText(CDC* dc, LVITEMW* item, LVCOLUMNW* column, RECT& rect) {
  dc->SetTextColor(RGB(0, 0, 0));
  const QString text = item->pszText ? QString::fromUtf16(item->pszText) : QString();
  if (text.isEmpty() || rect.right <= rect.left) return;
  UINT align = DT_LEFT;
  if ((column->fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) align = DT_CENTER;
  if ((column->fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) align = DT_RIGHT;
  const UINT format = align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  dc->DrawText(text, rect, format);
}

// Finds the item under the mouse that a click would activate. With the one-click style any item
// qualifies, with the two-click style a selected one. The mouse has to be on an icon or label, and
// outside logical column 0 that counts just with full-row select.
void CListBase::UpdateHot(POINT point) {
  if (!(m_extendedStyle & kHotStyles)) return;
  LVHITTESTINFO hit;
  hit.pt = point;
  const int item = int(Default(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  int hot = -1;
  const bool onLabelColumn = item >= 0 && LogicalIndex(hit.iSubItem) == 0;
  const bool place =
      item >= 0 && (((m_extendedStyle & LVS_EX_FULLROWSELECT) && (hit.flags & (LVHT_ONITEMICON | LVHT_ONITEMLABEL))) ||
                    (onLabelColumn && (hit.flags & (LVHT_ONITEMICON | LVHT_ONITEMLABEL))));
  if (place) {
    const bool selected = Default(LVM_GETITEMSTATE, WPARAM(item), LVIS_SELECTED) != 0;
    if (((m_extendedStyle & LVS_EX_TWOCLICKACTIVATE) && selected) || (m_extendedStyle & LVS_EX_ONECLICKACTIVATE))
      hot = item;
  }
  // An owner-drawn list did not get the hot styles, so cursor and repaint are handled here;
  // otherwise the control is told the hot item and does both.
  if (OwnerDrawn()) {
    SetCursor(LoadCursor(nullptr, hot >= 0 ? IDC_HAND : IDC_ARROW));
    if (hot != m_hotItem) {
      m_hotItem = hot;
      m_list->Invalidate();
    }
  } else {
    m_hotItem = hot;
    Default(LVM_SETHOTITEM, WPARAM(hot), 0);
  }
}

void CListBase::OnMouseMove(WPARAM, LPARAM lParam) {
  UpdateHot(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  m_tips->Relay(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  // Windows sends one leave message per request, so tracking is asked for again on each move;
  // without it OnMouseLeave would not run.
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = m_list->m_hWnd;
  TrackMouseEvent(&track);
}

void CListBase::OnMouseLeave() {
  m_tips->Refresh();
  if (m_hotItem < 0) return;
  m_hotItem = -1;
  if (!OwnerDrawn()) Default(LVM_SETHOTITEM, WPARAM(-1), 0);
  m_list->Invalidate();
}

// Reverses the check of one item. If that item is selected, all selected items take its new state
// rather than each flipping: with a checked and an unchecked item selected, toggling the unchecked
// one leaves both checked.
void CListBase::ToggleChecks(int item) {
  const UINT number = UINT(Default(LVM_GETITEMSTATE, WPARAM(item), LVIS_STATEIMAGEMASK)) >> 12;
  const UINT toggled = INDEXTOSTATEIMAGEMASK(number == 2 ? 1 : 2);
  LVITEMW state;
  state.state = toggled;
  state.stateMask = LVIS_STATEIMAGEMASK;
  const bool selected = Default(LVM_GETITEMSTATE, WPARAM(item), LVIS_SELECTED) != 0;
  if (!selected) {
    Default(LVM_SETITEMSTATE, WPARAM(item), reinterpret_cast<LPARAM>(&state));
    return;
  }
  const int count = int(Default(LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (Default(LVM_GETITEMSTATE, WPARAM(i), LVIS_SELECTED))
      Default(LVM_SETITEMSTATE, WPARAM(i), reinterpret_cast<LPARAM>(&state));
}

BOOL CListBase::OnButtonPress(UINT, WPARAM, LPARAM lParam) {
  if (!(m_list->GetExtendedStyle() & LVS_EX_CHECKBOXES)) return FALSE;
  LVHITTESTINFO hit;
  hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const int item = int(Default(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // The flags must name the state icon and nothing else, so a click on the label or the small icon
  // selects as usual.
  if (item < 0 || hit.flags != LVHT_ONITEMSTATEICON) return FALSE;
  ToggleChecks(item);
  return TRUE;
}

BOOL CListBase::OnKeyDown(WPARAM wParam) {
  if (wParam == VK_SPACE && (m_list->GetExtendedStyle() & LVS_EX_CHECKBOXES)) {
    const int focused = int(Default(LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
    if (focused >= 0) ToggleChecks(focused);
    return TRUE;
  }
  // Ctrl is tracked just while m_keepLabelLeft is set, so the autosize on the numeric pad's plus
  // key works in that mode alone.
  if (wParam == VK_CONTROL && m_keepLabelLeft) {
    m_controlHeld = true;
    return TRUE;
  }
  if (wParam == VK_ADD && m_controlHeld) {
    for (int i = 0; i < GetColumnCount(); ++i)
      if (Shown(i)) Default(LVM_SETCOLUMNWIDTH, WPARAM(PhysicalIndex(i)), MAKELPARAM(WORD(SHORT(LVSCW_AUTOSIZE)), 0));
    return TRUE;
  }
  return FALSE;
}

void CListBase::OnKeyUp(WPARAM wParam) {
  if (wParam == VK_CONTROL) m_controlHeld = false;
}

QString CListBase::GetToolTip(int, int, UINT, BOOL&) { return {}; }

QString CListBase::GetToolTip(int) { return {}; }

void CListBase::OnMouseWheel() { m_tips->Refresh(); }

void CListBase::OnSetFocus() {
  // Gives the focus mark to the first selected item; with no selection the list is left as it is.
  const int first = int(Default(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
  if (first < 0) return;
  LVITEMW state;
  state.state = LVIS_FOCUSED;
  state.stateMask = LVIS_FOCUSED;
  Default(LVM_SETITEMSTATE, WPARAM(first), reinterpret_cast<LPARAM>(&state));
}

void CListBase::OnKillFocus() {
  const int first = int(Default(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
  if (first >= 0) {
    LVITEMW state;
    state.stateMask = LVIS_FOCUSED;
    Default(LVM_SETITEMSTATE, WPARAM(first), reinterpret_cast<LPARAM>(&state));
  }
  m_tips->HideLabel();
}

LRESULT CListBase::OnSetBkImage(WPARAM wParam, LPARAM lParam) {
  m_bkImageSet = Default(LVM_SETBKIMAGEW, wParam, lParam) ? 1 : 0;
  if (m_bkImageSet) {
    // Saves the colour before it is replaced below. The test also keeps a second picture from
    // recording CLR_NONE as the colour to go back to.
    if (!m_bkColourSaved) {
      m_savedBkColour = COLORREF(Default(LVM_GETBKCOLOR, 0, 0));
      m_bkColourSaved = 1;
    }
    // A transparent background lets the picture show through the rows.
    Default(LVM_SETBKCOLOR, 0, LPARAM(CLR_NONE));
  } else if (m_bkColourSaved) {
    Default(LVM_SETBKCOLOR, 0, LPARAM(m_savedBkColour));
  }
  return m_bkImageSet;
}

void CListBase::OnSysColorChange() {
  // The list follows the system's window colour just while the application has set none and no
  // picture is shown.
  if (!m_colourSetByUser && !m_bkImageSet) Default(LVM_SETBKCOLOR, 0, LPARAM(GetSysColor(COLOR_WINDOW)));
  m_hotColour = GetSysColor(COLOR_HOTLIGHT);
  const int state = m_colorSortColumn;
  m_colorSortColumn = 0;
  if (state) ColorSortColumn(true, 0);
  m_list->Invalidate();
}

// The control's lParam holds an ItemRecord pointer, while the application's own value is in its
// data field. The pointer is looked up in m_allRecords before it is used, so a value that is no
// live record gives null instead of being dereferenced.
CListBase::ItemRecord* CListBase::Record(int item) const {
  LVITEMW query;
  query.mask = LVIF_PARAM;
  query.iItem = item;
  if (!const_cast<CListBase*>(this)->Default(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query))) return nullptr;
  auto* r = reinterpret_cast<ItemRecord*>(query.lParam);
  return std::find(m_allRecords.begin(), m_allRecords.end(), r) != m_allRecords.end() ? r : nullptr;
}

LRESULT CListBase::OnInsertItem(WPARAM, LPARAM lParam) {
  const auto* given = reinterpret_cast<const LVITEMW*>(lParam);
  if (!given || given->iItem < 0) return -1;
  auto* r = new ItemRecord;
  // At least one sub-item, even without columns, because the first one holds the label.
  r->subItems.resize(std::size_t(std::max(1, GetColumnCount())));
  if (given->mask & LVIF_PARAM) r->data = given->lParam;
  SubItem& first = r->subItems[0];
  first.set = true;
  if (given->mask & LVIF_TEXT) {
    first.callback = given->pszText == LPSTR_TEXTCALLBACKW;
    if (!first.callback && given->pszText) first.text = QString::fromUtf16(given->pszText);
  }
  if (given->mask & LVIF_IMAGE) first.image = given->iImage;
  if (given->mask & LVIF_INDENT) first.indent = given->iIndent;
  LVITEMW copy = *given;
  copy.mask |= LVIF_PARAM;
  // From here on the control knows the record and not the application's value; OnGetItem,
  // OnFindItem and CompareFunc translate back.
  copy.lParam = reinterpret_cast<LPARAM>(r);
  // The control is made to ask for the text through OnGetdispinfo. Sorted lists are the exception,
  // since the control needs the real text to find the place of the new item.
  if ((copy.mask & LVIF_TEXT) && !SortedStyle()) copy.pszText = LPSTR_TEXTCALLBACKW;
  // Registered before the insert, so that a notification sent during it already finds the record;
  // a failed insert takes it out again.
  m_allRecords.push_back(r);
  const LRESULT index = Default(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&copy));
  if (index == -1) {
    m_allRecords.pop_back();
    delete r;
    return -1;
  }
  m_tips->Refresh();
  return index;
}

LRESULT CListBase::OnDeleteItem(WPARAM wParam, LPARAM) {
  // Looked up before the deletion, after which the index belongs to the next item or to none.
  ItemRecord* r = Record(int(wParam));
  if (!Default(LVM_DELETEITEM, wParam, 0) || !r) return 0;
  m_allRecords.erase(std::find(m_allRecords.begin(), m_allRecords.end(), r));
  delete r;
  return 1;
}

LRESULT CListBase::OnDeleteAllItems(WPARAM, LPARAM) {
  const LRESULT result = Default(LVM_DELETEALLITEMS, 0, 0);
  if (result) {
    // Freed after the items are gone, so that the control holds no pointer to a deleted record.
    for (ItemRecord* r : m_allRecords) delete r;
    m_allRecords.clear();
  }
  return result;
}

LRESULT CListBase::OnSetItem(WPARAM, LPARAM lParam) {
  const auto* given = reinterpret_cast<const LVITEMW*>(lParam);
  if (!given || given->iItem < 0 || given->iSubItem < 0 || given->iSubItem >= std::max(1, GetColumnCount())) return 0;
  const int sub = given->iSubItem;
  const bool isShown = Shown(sub);
  const bool more = (given->mask & ~UINT(LVIF_PARAM)) != 0;
  // The control is involved for a shown column, and for the state of sub-item 0, which it stores
  // even when column 0 is hidden. Other values of a hidden column go to the record alone.
  if ((isShown && more) || (sub == 0 && (given->mask & LVIF_STATE))) {
    LVITEMW copy = *given;
    // The application's lParam must not reach the control, where it would overwrite the record
    // pointer.
    copy.mask &= ~UINT(LVIF_PARAM);
    if (!isShown) copy.mask &= LVIF_STATE;
    copy.iSubItem = isShown ? PhysicalIndex(sub) : 0;
    if ((copy.mask & LVIF_TEXT) && !SortedStyle()) copy.pszText = LPSTR_TEXTCALLBACKW;
    if (copy.mask && !Default(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&copy))) return 0;
  }
  ItemRecord* r = Record(given->iItem);
  if (!r) return 1;
  if (given->mask & LVIF_PARAM) r->data = given->lParam;
  if (sub < int(r->subItems.size()) && (given->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT))) {
    SubItem& s = r->subItems[std::size_t(sub)];
    s.set = true;
    if (given->mask & LVIF_IMAGE) s.image = given->iImage;
    if (given->mask & LVIF_INDENT) s.indent = given->iIndent;
    if (given->mask & LVIF_TEXT) {
      s.callback = given->pszText == LPSTR_TEXTCALLBACKW;
      // Callback text is stored as empty with the flag set, which makes OnGetdispinfo ask the
      // parent.
      s.text = s.callback || !given->pszText ? QString() : QString::fromUtf16(given->pszText);
    }
  }
  m_tips->Refresh();
  return 1;
}

LRESULT CListBase::OnSetItemText(WPARAM wParam, LPARAM lParam) {
  const auto* given = reinterpret_cast<const LVITEMW*>(lParam);
  if (!given) return 0;
  LVITEMW item;
  item.mask = LVIF_TEXT;
  item.iItem = int(wParam);
  item.iSubItem = given->iSubItem;
  item.pszText = given->pszText;
  // Takes the path of OnSetItem, so the column translation and the record update are the same as
  // for a whole item.
  return OnSetItem(0, reinterpret_cast<LPARAM>(&item));
}

LRESULT CListBase::OnGetItem(WPARAM, LPARAM lParam) {
  auto* item = reinterpret_cast<LVITEMW*>(lParam);
  if (!item || item->iItem < 0 || item->iSubItem < 0 || item->iSubItem >= std::max(1, GetColumnCount())) return 0;
  const int sub = item->iSubItem;
  LVITEMW query = *item;
  if (Shown(sub)) {
    query.iSubItem = PhysicalIndex(sub);
  } else {
    // The control has no cell for a hidden column, so it is asked through sub-item 0 for what
    // belongs to the whole item: state and lParam.
    query.mask &= LVIF_STATE | LVIF_PARAM;
    query.iSubItem = 0;
  }
  query.mask |= LVIF_PARAM;
  if (!Default(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query))) return 0;
  const ItemRecord* r = Record(item->iItem);
  if (item->mask & LVIF_STATE) item->state = query.state;
  // The application gets its own value back, not the record pointer that the control returned.
  if (item->mask & LVIF_PARAM) item->lParam = r ? r->data : 0;
  if (Shown(sub)) {
    if (item->mask & LVIF_IMAGE) item->iImage = query.iImage;
    if (item->mask & LVIF_INDENT) item->iIndent = query.iIndent;
    // The marker means that the control holds no text of its own, so it comes from the record. If
    // the application asked for a callback, it gets the marker back. Otherwise the control has
    // already written into the caller's buffer, which query shares.
    if ((item->mask & LVIF_TEXT) && query.pszText == LPSTR_TEXTCALLBACKW) {
      if (r && sub < int(r->subItems.size()) && !r->subItems[std::size_t(sub)].callback)
        CopyOut(r->subItems[std::size_t(sub)].text, item->pszText, item->cchTextMax);
      else
        item->pszText = LPSTR_TEXTCALLBACKW;
    }
    return 1;
  }
  const SubItem* s = r && sub < int(r->subItems.size()) ? &r->subItems[std::size_t(sub)] : nullptr;
  if (item->mask & LVIF_IMAGE) item->iImage = s && s->set ? s->image : 0;
  if (item->mask & LVIF_INDENT) item->iIndent = s && s->set ? s->indent : 0;
  if (item->mask & LVIF_TEXT) CopyOut(s ? s->text : QString(), item->pszText, item->cchTextMax);
  return 1;
}

LRESULT CListBase::OnGetItemText(WPARAM wParam, LPARAM lParam) {
  auto* item = reinterpret_cast<LVITEMW*>(lParam);
  if (!item || item->iSubItem < 0 || item->iSubItem >= std::max(1, GetColumnCount())) return 0;
  const int sub = item->iSubItem;
  if (Shown(sub)) {
    LVITEMW copy = *item;
    copy.iSubItem = PhysicalIndex(sub);
    return Default(LVM_GETITEMTEXTW, wParam, reinterpret_cast<LPARAM>(&copy));
  }
  const ItemRecord* r = Record(int(wParam));
  const QString text = r && sub < int(r->subItems.size()) ? r->subItems[std::size_t(sub)].text : QString();
  CopyOut(text, item->pszText, item->cchTextMax);
  // The length actually copied: a text of 10 characters with cchTextMax 6 gives 5.
  return std::min<LRESULT>(text.size(), std::max(0, item->cchTextMax - 1));
}

LRESULT CListBase::OnFindItem(WPARAM wParam, LPARAM lParam) {
  const auto* info = reinterpret_cast<const LVFINDINFOW*>(lParam);
  // Just a search by lParam is done here, since the control would compare record pointers with the
  // application's value.
  if (!info || !(info->flags & LVFI_PARAM)) return Default(LVM_FINDITEMW, wParam, lParam);
  const int start = int(wParam);
  const int count = int(Default(LVM_GETITEMCOUNT, 0, 0));
  for (int i = start + 1; i < count; ++i)
    if (const ItemRecord* r = Record(i); r && r->data == info->lParam) return i;
  // With wrapping, the search goes on from the top up to and including the start item: for five
  // items and start 3 it tries 4, then 0 to 3.
  if ((info->flags & LVFI_WRAP) && start >= 0)
    for (int i = 0; i <= start && i < count; ++i)
      if (const ItemRecord* r = Record(i); r && r->data == info->lParam) return i;
  return -1;
}

int CListBase::CompareFunc(LPARAM first, LPARAM second, LPARAM self) {
  const auto* base = reinterpret_cast<const CListBase*>(self);
  const auto* a = reinterpret_cast<const ItemRecord*>(first);
  const auto* b = reinterpret_cast<const ItemRecord*>(second);
  // The control passes record pointers; the application's comparison expects the values it gave.
  return base->m_compare(a ? a->data : 0, b ? b->data : 0, base->m_compareParam);
}

LRESULT CListBase::OnSortItems(WPARAM wParam, LPARAM lParam) {
  m_compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
  m_compareParam = LPARAM(wParam);
  if (!m_compare) return 0;
  m_sortIdle = false;
  const LRESULT result =
      Default(LVM_SORTITEMS, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&CListBase::CompareFunc));
  m_sortIdle = true;
  if (result) m_tips->Refresh();
  return result;
}

BOOL CListBase::OnGetdispinfo(NMHDR* header, LRESULT* result) {
  // Asking the parent below can lead back here; the inner call returns FALSE so that the parent's
  // own handler gets its turn.
  if (m_insideDispInfo) return FALSE;
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  const int logical = LogicalIndex(info->item.iSubItem);
  const auto* r = reinterpret_cast<const ItemRecord*>(info->item.lParam);
  // The lParam is compared with the known records before it is read, as in Record.
  if (std::find(m_allRecords.begin(), m_allRecords.end(), r) == m_allRecords.end()) r = nullptr;
  if (r && logical >= 0 && logical < int(r->subItems.size()) && !OwnerData() && (info->item.mask & LVIF_TEXT)) {
    const SubItem& s = r->subItems[std::size_t(logical)];
    if (!s.callback) {
      CopyOut(s.text, info->item.pszText, info->item.cchTextMax);
      *result = 0;
      return TRUE;
    }
  }
  const int physical = info->item.iSubItem;
  const LPARAM internal = info->item.lParam;
  // The parent sees the logical column and the application's value. Both fields are put back
  // afterwards, because the control goes on working with the same structure.
  info->item.iSubItem = logical;
  info->item.lParam = r ? r->data : internal;
  m_insideDispInfo = true;
  if (CWnd* parent = m_list->GetParent())
    *result = parent->SendMessage(WM_NOTIFY, WPARAM(m_list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(header));
  m_insideDispInfo = false;
  info->item.iSubItem = physical;
  info->item.lParam = internal;
  return TRUE;
}

void CListBase::TranslateColumnClick(NMHDR* header) {
  if (header->code != LVN_COLUMNCLICK) return;
  auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
  // Changed in place, and OnColumnclick reads the result as a logical column, so this has to run
  // before it and just once per notification.
  nm->iSubItem = LogicalIndex(nm->iSubItem);
}

BOOL CListBase::OnColumnclick(NMHDR* header, LRESULT*) {
  const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
  // A click on the present sort column leaves m_sortColumn with its sign; the sort direction is
  // not touched here in either case.
  const bool changed = column != std::abs(m_sortColumn);
  if (changed) m_sortColumn = column;
  SetSortIcon();
  if (changed && m_colorSortColumn) Default(LVM_SETSELECTEDCOLUMN, WPARAM(PhysicalIndex(column)), 0);
  return FALSE;  // the parent gets the click too
}

BOOL CListBase::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
  if (m_insideEndEdit) return FALSE;
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  const bool cancelled = info->item.pszText == nullptr;
  // Copied before the parent is asked, so that the text stored later is the one typed, whatever
  // happens to the buffer meanwhile. A null text means the edit was cancelled.
  QString text = cancelled ? QString() : QString::fromUtf16(info->item.pszText);
  m_insideEndEdit = true;
  LRESULT accept = 0;
  const auto* r = Record(info->item.iItem);
  const LPARAM internal = info->item.lParam;
  info->item.lParam = r ? r->data : 0;
  if (CWnd* parent = m_list->GetParent())
    accept = parent->SendMessage(WM_NOTIFY, WPARAM(m_list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(header));
  info->item.lParam = internal;
  m_insideEndEdit = false;
  if (!cancelled && accept) {
    LVITEMW item;
    item.mask = LVIF_TEXT;
    item.iItem = info->item.iItem;
    item.pszText = const_cast<LPWSTR>(reinterpret_cast<const char16_t*>(text.utf16()));
    // Accepted text is sent as an item change so that it reaches the record. The result of 0 below
    // keeps the control from storing the text itself, which would replace the callback marker.
    m_list->SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  *result = 0;
  return TRUE;
}

std::uintptr_t CListBase::GetFirstCheckedItemPosition() {
  const int count = int(Default(LVM_GETITEMCOUNT, 0, 0));
  // The position is the item index plus one, so that 0 can mean no checked item; item 0 is
  // position 1.
  for (int i = 0; i < count; ++i)
    if ((Default(LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK) >> 12) == 2) return std::uintptr_t(i) + 1;
  return 0;
}

int CListBase::GetNextCheckedItem(std::uintptr_t& position) {
  // Returns the item of the given position and moves the position on. With items 2 and 5 checked,
  // the first call yields position 3; the next calls return 2 with position 6, then 5 with
  // position 0, which ends the loop.
  const int current = int(position) - 1;
  position = 0;
  const int count = int(Default(LVM_GETITEMCOUNT, 0, 0));
  for (int i = current + 1; i < count; ++i)
    if ((Default(LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK) >> 12) == 2) {
      position = std::uintptr_t(i) + 1;
      break;
    }
  return current;
}

LRESULT CListBase::OnGetSubItemRect(WPARAM wParam, LPARAM lParam) {
  auto* rect = reinterpret_cast<RECT*>(lParam);
  // On entry top holds the sub-item number, as this message defines it, and it is replaced by the
  // physical one before the control turns the structure into a rectangle.
  if (!rect || !Shown(rect->top)) return 0;
  rect->top = PhysicalIndex(rect->top);
  return Default(LVM_GETSUBITEMRECT, wParam, lParam);
}

LRESULT CListBase::OnHitTest(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT item = Default(message, wParam, lParam);
  auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
  // A plain hit test is passed through unchanged; just the sub-item variant reports a column to
  // translate.
  if (info && item >= 0 && message == LVM_SUBITEMHITTEST) info->iSubItem = LogicalIndex(info->iSubItem);
  return item;
}

void CListBase::OnDestroy() {
  // An open label edit is cancelled first, while its item and record still exist for
  // OnEndLabelEdit.
  if (Default(LVM_GETEDITCONTROL, 0, 0)) Default(LVM_CANCELEDITLABEL, 0, 0);
  if (!OwnerData()) OnDeleteAllItems(0, 0);
  m_tips->Destroy();
}

int CListBase::SaveState(const QString& section, const QString& entry) const {
  const QByteArray state = GetState();
  if (state.isEmpty()) return 0;
  return lookkit::profile::WriteProfileBinary(section, entry, state) ? 1 : 0;
}

int CListBase::RestoreState(const QString& section, const QString& entry) {
  // Without columns there is nothing a saved layout could apply to.
  if (GetColumnCount() == 0) return 0;
  const std::optional<QByteArray> state = lookkit::profile::GetProfileBinary(section, entry);
  if (!state || state->isEmpty()) return 0;
  return SetState(*state);
}

QByteArray CListBase::GetState() const { return SavedLayout::Encode(*this); }

int CListBase::SetState(const QByteArray& state) { return SavedLayout::Apply(*this, state); }

void CListBase::InitializeSubCtrls() { m_tips->Create(); }

lookkit::ListTipWindow* CListBase::ApplicationTip() const { return m_tips->Application(); }

lookkit::ListTipWindow* CListBase::LabelTip() const { return m_tips->Label(); }

int CListBase::TipItem() const { return m_tips->Item(); }

int CListBase::TipSubItem() const { return m_tips->SubItem(); }

// The Painter lives for this one call, so whatever has to last between paints is kept in the list.
LRESULT CListBase::OnCustomDraw(NMHDR* header) { return Painter(*this).CustomDraw(header); }

void CListBase::DrawItem(DRAWITEMSTRUCT* draw) { Painter(*this).DrawItem(draw); }

void CListBase::OnPaint(CDC* dc) { Painter(*this).DrawSeparators(dc); }
