// The report list's column, item and geometry messages.
#include <algorithm>
#include <utility>

#include "index_shift.h"
#include "list_ctrl_private.h"
#include "port/ui/gdi.h"
#include "port/ui/header_ctrl.h"
#include "port/ui/image_list.h"
#include "text_buffer.h"

namespace {

// Keeps only the justification bits of a list column's format and maps them to the header's flags.
// LVCFMT_RIGHT gives HDF_STRING | HDF_RIGHT; left has no branch of its own, so plain HDF_STRING
// stands for it.
int headerFormat(int listFormat) {
  int format = HDF_STRING;
  if ((listFormat & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) format |= HDF_RIGHT;
  if ((listFormat & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) format |= HDF_CENTER;
  return format;
}

// The header fields a column change names; a null text clears the heading.
HDITEMW changedHeaderItem(const LVCOLUMNW& column) {
  // The mask bits are or-ed in below, so this relies on a fresh HDITEMW starting with an empty
  // mask and a null text.
  HDITEMW item;
  if (column.mask & LVCF_FMT) {
    item.mask |= HDI_FORMAT;
    item.fmt = headerFormat(column.fmt);
  }
  if (column.mask & LVCF_WIDTH) {
    item.mask |= HDI_WIDTH;
    item.cxy = column.cx;
  }
  if (column.mask & LVCF_TEXT) {
    item.mask |= HDI_TEXT;
    item.pszText = column.pszText;
  }
  if (column.mask & LVCF_ORDER) {
    item.mask |= HDI_ORDER;
    item.iOrder = column.iOrder;
  }
  return item;
}

// A new column's header item always has a format and a width (left and none unless named),
// and a heading only when one is given.
HDITEMW newHeaderItem(const LVCOLUMNW& column) {
  HDITEMW item = changedHeaderItem(column);
  item.mask |= HDI_FORMAT | HDI_WIDTH;
  if (!(column.mask & LVCF_FMT)) item.fmt = headerFormat(LVCFMT_LEFT);
  // A null text here means none was named, or a null one was. Dropping the bit keeps the header
  // from being handed a null heading for a new item.
  if (!item.pszText) item.mask &= ~UINT(HDI_TEXT);
  return item;
}

}  // namespace

// Routes the column messages. wParam is a column index for most of them, but the two order-array
// messages carry an element count there, and LVM_GETHEADER does not use it. An unknown message
// answers 0.
LRESULT CListCtrl::columnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const int column = int(wParam);
  switch (message) {
    case LVM_GETHEADER:
      return reinterpret_cast<LRESULT>(m_header);
    case LVM_INSERTCOLUMNW:
      return insertColumn(column, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN:
      return deleteColumn(column);
    case LVM_GETCOLUMNW:
      return readColumn(column, reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNW:
      return writeColumn(column, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNWIDTH:
      return validColumn(column) ? colWidth(column) : 0;
    case LVM_SETCOLUMNWIDTH:
      // The width is the signed low word of lParam, so the negative autosize codes arrive intact
      // instead of as large positive widths.
      return writeColumnWidth(column, GET_X_LPARAM(lParam));
    case LVM_GETCOLUMNORDERARRAY:
      return readColumnOrder(int(wParam), reinterpret_cast<int*>(lParam));
    case LVM_SETCOLUMNORDERARRAY:
      return writeColumnOrder(int(wParam), reinterpret_cast<int*>(lParam));
    default:
      return 0;
  }
}

// Copies just the fields the mask names, so the others keep their values or defaults. Width,
// heading and order are not taken because the header control holds them.
void CListCtrl::Column::take(const LVCOLUMNW& description) {
  if (description.mask & LVCF_FMT) format = description.fmt;
  if (description.mask & LVCF_IMAGE) image = description.iImage;
  if (description.mask & LVCF_SUBITEM) subItem = description.iSubItem;
}

// Adds the column to the header first, so a refusal there leaves the columns and cells untouched.
// An index past the end is clamped: asking for 9 with 3 columns inserts at 3, and that real index
// is returned. Null, negative or headerless calls answer -1.
LRESULT CListCtrl::insertColumn(int at, const LVCOLUMNW* description) {
  if (!description || !m_header || at < 0) return -1;
  const int index = std::min(at, columnCount());
  HDITEMW item = newHeaderItem(*description);
  if (m_header->InsertItem(index, &item) < 0) return -1;
  Column c;
  // The sub-item number defaults to the column's index; take replaces it when the description
  // names one.
  c.subItem = index;
  c.take(*description);
  m_columns.insert(m_columns.begin() + index, c);
  // The rows store their cells by column index, so a blank cell goes in at the same place and the
  // later cells move along with their columns.
  for (Row& row : m_rows) row.cells.insert(row.cells.begin() + index, Cell{});
  layoutHeader();
  Invalidate();
  return index;
}

// The header deletes its item first; if it refuses, the column records and the cells still agree
// with it. Afterwards the same index is removed from the columns and from the cells of each row.
LRESULT CListCtrl::deleteColumn(int column) {
  if (!validColumn(column) || !m_header->DeleteItem(column)) return FALSE;
  m_columns.erase(m_columns.begin() + column);
  for (Row& row : m_rows) row.cells.erase(row.cells.begin() + column);
  layoutHeader();
  Invalidate();
  return TRUE;
}

// Puts the answer together from two places: width, order and heading come from the header, while
// format, sub-item and image come from the column record. Only fields named in the caller's mask
// are written.
LRESULT CListCtrl::readColumn(int column, LVCOLUMNW* description) {
  if (!description || !validColumn(column)) return FALSE;
  // At least one character is kept, so a zero or negative cchTextMax still gives a valid buffer.
  // Its elements start as zero, so it reads as an empty string until the header fills it.
  std::vector<char16_t> buffer(std::max(1, description->cchTextMax));
  HDITEMW item;
  item.mask = HDI_WIDTH | HDI_ORDER | HDI_TEXT;
  item.pszText = buffer.data();
  item.cchTextMax = int(buffer.size());
  m_header->GetItem(column, &item);
  const Column& c = m_columns[std::size_t(column)];
  const UINT mask = description->mask;
  if (mask & LVCF_FMT) description->fmt = c.format;
  if (mask & LVCF_WIDTH) description->cx = item.cxy;
  if (mask & LVCF_TEXT)
    port::ui::copyToBuffer(QString::fromUtf16(buffer.data()), description->pszText, description->cchTextMax);
  if (mask & LVCF_SUBITEM) description->iSubItem = c.subItem;
  if (mask & LVCF_IMAGE) description->iImage = c.image;
  if (mask & LVCF_ORDER) description->iOrder = item.iOrder;
  return TRUE;
}

LRESULT CListCtrl::writeColumn(int column, const LVCOLUMNW* description) {
  if (!description || !validColumn(column)) return FALSE;
  m_columns[std::size_t(column)].take(*description);
  HDITEMW item = changedHeaderItem(*description);
  // A change of just the image or the sub-item leaves the header mask empty, and the header is
  // then not called.
  if (item.mask && !m_header->SetItem(column, &item)) return FALSE;
  layoutHeader();
  Invalidate();
  return TRUE;
}

LRESULT CListCtrl::writeColumnWidth(int column, int width) {
  if (!validColumn(column)) return FALSE;
  // The autosize codes are negative, so they must be turned into a measured width before the clamp
  // below, which would make them 0. Another negative width, such as -5, does end up as 0.
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
    width = autoWidth(column, width == LVSCW_AUTOSIZE_USEHEADER);
  HDITEMW item;
  item.mask = HDI_WIDTH;
  item.cxy = std::max(0, width);
  if (!m_header->SetItem(column, &item)) return FALSE;
  layoutHeader();
  Invalidate();
  return TRUE;
}

// Fails without writing when the caller's array has fewer places than there are columns.
LRESULT CListCtrl::readColumnOrder(int capacity, int* out) {
  if (!out || capacity < columnCount()) return FALSE;
  const std::vector<int> order = displayOrder();
  std::copy(order.begin(), order.end(), out);
  return TRUE;
}

// The count must match the number of columns exactly. The order lives in the header alone: column
// records and cells keep their indexes, so reordering changes where a column is shown and not how
// it is addressed.
LRESULT CListCtrl::writeColumnOrder(int count, int* in) {
  if (!in || count != columnCount()) return FALSE;
  if (!m_header->SetOrderArray(count, in)) return FALSE;
  Invalidate();
  return TRUE;
}

// Routes the item messages. index is wParam under one name, but its meaning depends on the
// message: a row, the row to search after, an image list kind or a column. Text and state setters
// take the row from it, while LVM_GETITEMW and LVM_SETITEMW use the row inside the structure.
LRESULT CListCtrl::itemMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const int index = int(wParam);
  switch (message) {
    case LVM_GETITEMCOUNT:
      return LRESULT(m_rows.size());
    case LVM_INSERTITEMW:
      return insertItem(reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_DELETEITEM:
      return deleteItem(index);
    case LVM_DELETEALLITEMS:
      return deleteAllItems();
    case LVM_GETITEMW:
      return readItem(reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMW:
      return writeItem(reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMTEXTW:
      return readItemText(index, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW:
      return writeItemText(index, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMSTATE:
      return validRow(index) ? LRESULT(m_rows[std::size_t(index)].state & UINT(lParam)) : 0;
    case LVM_SETITEMSTATE:
      return writeItemState(index, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETNEXTITEM:
      return nextItem(index, UINT(lParam));
    case LVM_GETSELECTEDCOUNT:
      // Selection exists only as a state bit in the rows, so the count is a scan over them and
      // there is no counter to keep in step.
      return std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_FINDITEMW:
      return findItem(index, reinterpret_cast<const LVFINDINFOW*>(lParam));
    case LVM_SORTITEMS:
      // The arguments cross over here: lParam carries the comparison function and wParam the value
      // handed through to it.
      return sortItems(reinterpret_cast<PFNLVCOMPARE>(lParam), LPARAM(wParam));
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return LRESULT(m_exStyle);
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
      // A zero mask stands for all bits, so the new style then replaces the old one completely.
      return writeExtendedStyle(wParam ? DWORD(wParam) : 0xFFFFFFFF, DWORD(lParam));
    case LVM_SETIMAGELIST:
      return reinterpret_cast<LRESULT>(setImageList(index, reinterpret_cast<CImageList*>(lParam)));
    case LVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(imageListSlot(index));
    case LVM_GETBKCOLOR:
      return LRESULT(m_bkColour);
    case LVM_SETBKCOLOR:
      m_bkColour = COLORREF(lParam);
      Invalidate();
      return TRUE;
    case LVM_SETBKIMAGEW:
      return setBkImage(reinterpret_cast<const LVBKIMAGEW*>(lParam));
    case LVM_GETHOTITEM:
      return m_hot;
    case LVM_SETHOTITEM:
      return setHotItem(index);
    case LVM_SETSELECTEDCOLUMN:
      m_selectedColumn = index;
      Invalidate();
      return 0;
    case LVM_GETSELECTEDCOLUMN:
      return m_selectedColumn;
    case LVM_REDRAWITEMS:
      Invalidate();
      return TRUE;
    case LVM_EDITLABELW:
      return reinterpret_cast<LRESULT>(beginEdit(index));
    case LVM_GETEDITCONTROL:
      // The pointer is converted to CEdit* before it becomes a number, because the receiver will
      // cast the number back to CEdit* and not to the private editor class.
      return reinterpret_cast<LRESULT>(static_cast<CEdit*>(m_edit.get()));
    case LVM_CANCELEDITLABEL:
      endEdit(true);
      return 0;
    default:
      return 0;
  }
}

// Builds the row completely before placing it, and returns the index it really got, which can
// differ from iItem. A sub-item cannot be inserted, so a nonzero iSubItem answers -1.
LRESULT CListCtrl::insertItem(const LVITEMW* item) {
  if (!item || item->iItem < 0 || item->iSubItem != 0) return -1;
  Row row;
  // A row has one cell even when the list has no columns yet, since the code below writes to
  // cells[0].
  row.cells.resize(std::max<std::size_t>(1, m_columns.size()));
  if (item->mask & LVIF_TEXT) {
    // LPSTR_TEXTCALLBACKW is a marker and not a string, so it must be recognised before the
    // pointer is read as text.
    row.cells[0].callback = item->pszText == LPSTR_TEXTCALLBACKW;
    if (!row.cells[0].callback && item->pszText) row.cells[0].text = QString::fromUtf16(item->pszText);
  }
  if (item->mask & LVIF_IMAGE) row.cells[0].image = item->iImage;
  if (item->mask & LVIF_INDENT) row.cells[0].indent = item->iIndent;
  if (item->mask & LVIF_PARAM) row.data = item->lParam;
  if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
  // State image 1 is the unchecked box. A row that arrives with a state image of its own keeps it.
  if ((m_exStyle & LVS_EX_CHECKBOXES) && !(row.state & LVIS_STATEIMAGEMASK)) row.state |= INDEXTOSTATEIMAGEMASK(1);
  int at = std::min(item->iItem, int(m_rows.size()));
  const DWORD style = GetStyle();
  // With a sort style the requested index is ignored. The scan stops at the first row that sorts
  // strictly after the new one, so equal texts stay in order of arrival: "b" added to "a", "B",
  // "c" in ascending order passes the first two and lands at 2. A callback label has no stored
  // text to compare, so it keeps the requested index.
  if ((style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !row.cells[0].callback) {
    const bool descending = style & LVS_SORTDESCENDING;
    at = 0;
    while (at < int(m_rows.size())) {
      const int order = QString::compare(m_rows[std::size_t(at)].cells[0].text, row.cells[0].text, Qt::CaseInsensitive);
      if (descending ? order < 0 : order > 0) break;
      ++at;
    }
  }
  m_rows.insert(m_rows.begin() + at, std::move(row));
  // An open label editor and a press that may open one stay with their row.
  m_editRow = port::ui::indexAfterInsert(m_editRow, at);
  m_pendingEdit = port::ui::indexAfterInsert(m_pendingEdit, at);
  // The scroll range is computed from the number of rows, so this has to follow the insertion.
  updateScrollBar();
  Invalidate();
  return at;
}

// Drops one row, first closing a label edit open on it as cancelled so that no text is written to
// a row about to go.
LRESULT CListCtrl::deleteItem(int index) {
  if (!validRow(index)) return FALSE;
  if (m_editRow == index) endEdit(true);
  NMLISTVIEW nm;
  nm.iItem = index;
  nm.lParam = m_rows[std::size_t(index)].data;
  // The parent is told while the row still exists, so its handler can still look the row up and
  // release whatever lParam stands for.
  notify(&nm.hdr, LVN_DELETEITEM);
  m_rows.erase(m_rows.begin() + index);
  m_editRow = port::ui::indexAfterRemove(m_editRow, index);
  m_pendingEdit = port::ui::indexAfterRemove(m_pendingEdit, index);
  if (m_hot == index) m_hot = -1;
  scrollTo(m_top);
  updateScrollBar();
  Invalidate();
  return TRUE;
}

// Asks the parent once for the whole list; a nonzero answer means it does not want a notice per
// row. The rows are removed either way.
LRESULT CListCtrl::deleteAllItems() {
  if (m_edit) endEdit(true);
  NMLISTVIEW nm;
  nm.iItem = -1;
  const bool quiet = notify(&nm.hdr, LVN_DELETEALLITEMS) != 0;
  // The rows stay in place until the loop is done, so each notice carries the row's index as it
  // was before the deletion began.
  for (int i = 0; !quiet && i < int(m_rows.size()); ++i) {
    NMLISTVIEW each;
    each.iItem = i;
    each.lParam = m_rows[std::size_t(i)].data;
    notify(&each.hdr, LVN_DELETEITEM);
  }
  m_rows.clear();
  m_top = 0;
  m_hot = -1;
  updateScrollBar();
  Invalidate();
  return TRUE;
}

// A list without columns counts as having one, matching the single cell that insertItem gives such
// rows: column 0 is valid there and column 1 is not.
bool CListCtrl::validCell(int row, int column) const {
  return validRow(row) && column >= 0 && column < std::max(1, columnCount());
}

// Text, image and indent come from the addressed cell; data and state belong to the row, whichever
// sub-item is named.
LRESULT CListCtrl::readItem(LVITEMW* item) {
  if (!item || !validCell(item->iItem, item->iSubItem)) return FALSE;
  const Row& row = m_rows[std::size_t(item->iItem)];
  const Cell& cell = row.cells[std::size_t(item->iSubItem)];
  if (item->mask & LVIF_TEXT) {
    // For a callback cell the caller's text pointer is replaced by the marker and its buffer is
    // left unwritten. readItemText goes through cellText instead.
    if (cell.callback)
      item->pszText = LPSTR_TEXTCALLBACKW;
    else
      port::ui::copyToBuffer(cell.text, item->pszText, item->cchTextMax);
  }
  if (item->mask & LVIF_IMAGE) item->iImage = cell.image;
  if (item->mask & LVIF_INDENT) item->iIndent = cell.indent;
  if (item->mask & LVIF_PARAM) item->lParam = row.data;
  if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
  return TRUE;
}

LRESULT CListCtrl::writeItem(const LVITEMW* item) {
  if (!item || !validCell(item->iItem, item->iSubItem)) return FALSE;
  Row& row = m_rows[std::size_t(item->iItem)];
  Cell& cell = row.cells[std::size_t(item->iSubItem)];
  if (item->mask & LVIF_TEXT) {
    cell.callback = item->pszText == LPSTR_TEXTCALLBACKW;
    // A callback cell drops its stored text, and a null pointer clears the cell.
    cell.text = cell.callback || !item->pszText ? QString() : QString::fromUtf16(item->pszText);
  }
  if (item->mask & LVIF_IMAGE) cell.image = item->iImage;
  if (item->mask & LVIF_INDENT) cell.indent = item->iIndent;
  if (item->mask & LVIF_PARAM) row.data = item->lParam;
  // State goes through setState rather than into the row directly. It comes last, so the row and
  // cell references are not used after that call.
  if (item->mask & LVIF_STATE) setState(item->iItem, item->state, item->stateMask);
  Invalidate();
  return TRUE;
}

LRESULT CListCtrl::readItemText(int index, LVITEMW* item) {
  if (!item || !validCell(index, item->iSubItem)) return 0;
  const QString text = cellText(index, item->iSubItem);
  port::ui::copyToBuffer(text, item->pszText, item->cchTextMax);
  // Returns the length without the terminator, cut to what the buffer can hold: 10 characters with
  // cchTextMax 5 give 4, and cchTextMax 0 gives 0.
  return std::min<LRESULT>(text.size(), std::max(0, item->cchTextMax - 1));
}

// Works on a copy whose mask and row are replaced, so other fields the caller filled in have no
// effect. Sending it through WindowProc gives it the same path as an LVM_SETITEMW from outside,
// and writeItem does the checks.
LRESULT CListCtrl::writeItemText(int index, const LVITEMW* item) {
  if (!item) return FALSE;
  LVITEMW set = *item;
  set.mask = LVIF_TEXT;
  set.iItem = index;
  return WindowProc(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set));
}

LRESULT CListCtrl::writeItemState(int index, const LVITEMW* item) {
  if (!item) return FALSE;
  // Index -1 applies the change to the whole list, and succeeds even when the list is empty.
  if (index == -1) {
    for (int i = 0; i < int(m_rows.size()); ++i) setState(i, item->state, item->stateMask);
    return TRUE;
  }
  if (!validRow(index)) return FALSE;
  setState(index, item->state, item->stateMask);
  return TRUE;
}

// Searches forward from the row after the given one, so -1 starts at row 0. When both flags are
// set a row must be selected and focused; with neither, the next row is the answer. Returns -1 at
// the end.
LRESULT CListCtrl::nextItem(int after, UINT flags) const {
  for (int i = after + 1; i < int(m_rows.size()); ++i) {
    const UINT state = m_rows[std::size_t(i)].state;
    if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) continue;
    if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)) continue;
    return i;
  }
  return -1;
}

LRESULT CListCtrl::findItem(int after, const LVFINDINFOW* info) {
  if (!info) return -1;
  const int count = int(m_rows.size());
  const int start = after + 1;
  // Without wrapping the search stops at the last row; with it, as many rows as exist are visited.
  // With 5 rows and after = 2, it looks at 3 and 4, or at 3, 4, 0, 1, 2 when wrapping, so the
  // starting row is tried last.
  const int span = (info->flags & LVFI_WRAP) ? count : count - std::max(0, start);
  for (int k = 0; k < span; ++k) {
    const int i = (std::max(0, start) + k) % std::max(1, count);
    if ((info->flags & LVFI_PARAM) && m_rows[std::size_t(i)].data == info->lParam) return i;
    // The whole label has to match, ignoring case. When both kinds of search are asked for, a
    // match of either is enough.
    if ((info->flags & LVFI_STRING) && info->psz &&
        QString::compare(cellText(i, 0), QString::fromUtf16(info->psz), Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

// The comparison receives the rows' lParam values, not their indexes, and has to be a consistent
// ordering as std::stable_sort requires. Rows it calls equal keep their relative order.
LRESULT CListCtrl::sortItems(PFNLVCOMPARE compare, LPARAM data) {
  if (!compare) return FALSE;
  std::stable_sort(m_rows.begin(), m_rows.end(),
                   [&](const Row& a, const Row& b) { return compare(a.data, b.data, data) < 0; });
  Invalidate();
  return TRUE;
}

LRESULT CListCtrl::writeExtendedStyle(DWORD mask, DWORD style) {
  const DWORD old = m_exStyle;
  // Bits inside the mask come from style and the rest are kept: old 0x21 with mask 0x20 and style
  // 0 becomes 0x01.
  m_exStyle = (m_exStyle & ~mask) | (style & mask);
  // When check boxes are switched on, rows without a state image become unchecked; those that have
  // one keep it.
  if ((m_exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
    for (Row& row : m_rows)
      if (!(row.state & LVIS_STATEIMAGEMASK)) row.state |= INDEXTOSTATEIMAGEMASK(1);
  Invalidate();
  return LRESULT(old);
}

// Returns the slot by reference so that setImageList can swap its content. A kind other than small
// or state selects the normal list.
CImageList*& CListCtrl::imageListSlot(int which) {
  return which == LVSIL_SMALL ? m_small : (which == LVSIL_STATE ? m_stateImages : m_normal);
}

// Nothing is deleted here: the previous list goes back to the caller, as LVM_SETIMAGELIST
// promises.
CImageList* CListCtrl::setImageList(int which, CImageList* list) {
  CImageList* old = std::exchange(imageListSlot(which), list);
  Invalidate();
  return old;
}

// An index outside the rows clears the hot row. Repainting is skipped when nothing changed, which
// matters for calls that come with mouse movement.
int CListCtrl::setHotItem(int row) {
  const int old = m_hot;
  m_hot = validRow(row) ? row : -1;
  if (old != m_hot) Invalidate();
  return old;
}

LRESULT CListCtrl::geometryMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const int index = int(wParam);
  switch (message) {
    case LVM_GETITEMRECT:
      return readItemRect(index, reinterpret_cast<RECT*>(lParam));
    case LVM_GETSUBITEMRECT:
      return readSubItemRect(index, reinterpret_cast<RECT*>(lParam));
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      return info ? hitTest(info, message == LVM_SUBITEMHITTEST) : -1;
    }
    case LVM_GETTOPINDEX:
      return m_top;
    case LVM_GETCOUNTPERPAGE: {
      RECT client;
      GetClientRect(&client);
      // Counts whole rows only: 190 pixels below the header with rows of 18 give 10, and the
      // partly visible eleventh is left out. The clamp covers a window shorter than its header.
      return std::max(0, int(client.bottom - headerHeight()) / rowHeight());
    }
    case LVM_ENSUREVISIBLE:
      return ensureVisible(index);
    default:
      return 0;
  }
}

// The rectangle's left names the part wanted.
LRESULT CListCtrl::readItemRect(int row, RECT* rect) {
  if (!rect || !validRow(row)) return FALSE;
  // The wanted part has to be read before the rectangle is overwritten with the answer.
  // LVIR_BOUNDS spans the row, while the other parts are measured in column 0.
  const int code = rect->left;
  *rect = code == LVIR_BOUNDS ? rowBounds(row) : subItemRect(row, 0, code);
  return TRUE;
}

// The rectangle's top names the sub-item, its left the part wanted.
LRESULT CListCtrl::readSubItemRect(int row, RECT* rect) {
  if (!rect || !validCell(row, rect->top)) return FALSE;
  *rect = subItemRect(row, rect->top, rect->left);
  return TRUE;
}

// Scrolls as little as needed: a row above the top becomes the top, and one below the page becomes
// the last full row. With top 0 and a page of 10, row 12 scrolls to 3, which shows 3 to 12.
LRESULT CListCtrl::ensureVisible(int row) {
  if (!validRow(row)) return FALSE;
  // A page of 0 would make the lower branch scroll to row + 1, past the row wanted, so at least 1
  // is used.
  const int page = std::max(1, int(WindowProc(LVM_GETCOUNTPERPAGE, 0, 0)));
  if (row < m_top)
    scrollTo(row);
  else if (row >= m_top + page)
    scrollTo(row - page + 1);
  return TRUE;
}
