/*
 * Answer unpacks a message's two parameters for one handler, and that handler's result becomes the
 * message's result. A column is spread over three places that must stay in step: an item in the
 * header control, an entry in m_columns and one cell in each row, all at the same index. Adding
 * and deleting therefore go to the header first and touch the other two only once it has agreed.
 * Changes to a column or its width end by laying out the header again and repainting the list.
 */
#include "list_ctrl_columns.h"

#include <algorithm>

#include <QFontMetrics>
#include <QWidget>

#include "port/ui/gdi.h"
#include "port/ui/header_ctrl.h"
#include "port/ui/image_list.h"
#include "text_buffer.h"

namespace {

// Alignment is a value within the mask, not a set of separate flags, so the masked bits are
// compared as a whole. Left matches neither test and yields plain HDF_STRING; the other bits of
// listFormat are dropped.
int HeaderFormat(int listFormat) {
  int format = HDF_STRING;
  if ((listFormat & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) format |= HDF_RIGHT;
  if ((listFormat & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) format |= HDF_CENTER;
  return format;
}

// The header fields a column change names; a null text clears the heading.
HDITEMW ChangedHeaderItem(const LVCOLUMNW& column) {
  HDITEMW item;
  if (column.mask & LVCF_FMT) {
    item.mask |= HDI_FORMAT;
    item.fmt = HeaderFormat(column.fmt);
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
HDITEMW NewHeaderItem(const LVCOLUMNW& column) {
  HDITEMW item = ChangedHeaderItem(column);
  item.mask |= HDI_FORMAT | HDI_WIDTH;
  if (!(column.mask & LVCF_FMT)) item.fmt = HeaderFormat(LVCFMT_LEFT);
  // ChangedHeaderItem flags the text even when its pointer is null, which is right for clearing a
  // heading but gives a new item nothing to show, so the flag is taken off again.
  if (!item.pszText) item.mask &= ~UINT(HDI_TEXT);
  return item;
}

}  // namespace

// wParam is a column index for most of these messages, but the number of array elements for the
// two order messages. An unknown message and the width of an invalid column both give 0.
LRESULT CListCtrl::Columns::Answer(UINT message, WPARAM wParam, LPARAM lParam) {
  const int column = int(wParam);
  switch (message) {
    case LVM_GETHEADER:
      return reinterpret_cast<LRESULT>(m_list.m_header);
    case LVM_INSERTCOLUMNW:
      return InsertColumn(column, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN:
      return DeleteColumn(column);
    case LVM_GETCOLUMNW:
      return ReadColumn(column, reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNW:
      return WriteColumn(column, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNWIDTH:
      return m_list.ValidColumn(column) ? m_list.ColWidth(column) : 0;
    case LVM_SETCOLUMNWIDTH:
      // The width is the sign-extended low word of lParam, so the negative LVSCW_ values arrive
      // intact for WriteColumnWidth to recognise.
      return WriteColumnWidth(column, GET_X_LPARAM(lParam));
    case LVM_GETCOLUMNORDERARRAY:
      return ReadColumnOrder(int(wParam), reinterpret_cast<int*>(lParam));
    case LVM_SETCOLUMNORDERARRAY:
      return WriteColumnOrder(int(wParam), reinterpret_cast<int*>(lParam));
    default:
      return 0;
  }
}

// Copies only the fields named in the mask, so the same method fills a new column over its
// defaults and changes part of an existing one.
void CListCtrl::Column::Take(const LVCOLUMNW& description) {
  if (description.mask & LVCF_FMT) format = description.fmt;
  if (description.mask & LVCF_IMAGE) image = description.iImage;
  if (description.mask & LVCF_SUBITEM) subItem = description.iSubItem;
}

LRESULT CListCtrl::Columns::InsertColumn(int at, const LVCOLUMNW* description) {
  if (!description || !m_list.m_header || at < 0) return -1;
  // A position past the end appends: with 3 columns, at = 10 gives index 3, and 3 is what the
  // caller gets back.
  const int index = std::min(at, m_list.ColumnCount());
  HDITEMW item = NewHeaderItem(*description);
  if (m_list.m_header->InsertItem(index, &item) < 0) return -1;
  Column c;
  // Set before Take, so that a sub-item named by the caller replaces this default.
  c.subItem = index;
  c.Take(*description);
  m_list.m_columns.insert(m_list.m_columns.begin() + index, c);
  // Cells are found by column index, so every row needs an empty cell here or its later texts
  // would show one column off.
  for (Row& row : m_list.m_rows) row.cells.insert(row.cells.begin() + index, Cell{});
  m_list.LayoutHeader();
  m_list.Invalidate();
  return index;
}

LRESULT CListCtrl::Columns::DeleteColumn(int column) {
  if (!m_list.ValidColumn(column) || !m_list.m_header->DeleteItem(column)) return FALSE;
  // Later columns move down by one here, in the header and in each row: after deleting column 1 of
  // 3, the old column 2 answers to index 1 everywhere.
  m_list.m_columns.erase(m_list.m_columns.begin() + column);
  for (Row& row : m_list.m_rows) row.cells.erase(row.cells.begin() + column);
  m_list.LayoutHeader();
  m_list.Invalidate();
  return TRUE;
}

LRESULT CListCtrl::Columns::ReadColumn(int column, LVCOLUMNW* description) {
  if (!description || !m_list.ValidColumn(column)) return FALSE;
  // At least one character is allocated even if the caller gives no text size, so the header
  // always has a zero-filled buffer to write to.
  std::vector<char16_t> buffer(std::max(1, description->cchTextMax));
  HDITEMW item;
  item.mask = HDI_WIDTH | HDI_ORDER | HDI_TEXT;
  item.pszText = buffer.data();
  item.cchTextMax = int(buffer.size());
  m_list.m_header->GetItem(column, &item);
  const Column& c = m_list.m_columns[std::size_t(column)];
  const UINT mask = description->mask;
  // The format comes from m_columns because HeaderFormat passes only the alignment on to the
  // header.
  if (mask & LVCF_FMT) description->fmt = c.format;
  if (mask & LVCF_WIDTH) description->cx = item.cxy;
  if (mask & LVCF_TEXT)
    port::ui::CopyToBuffer(QString::fromUtf16(buffer.data()), description->pszText, description->cchTextMax);
  if (mask & LVCF_SUBITEM) description->iSubItem = c.subItem;
  if (mask & LVCF_IMAGE) description->iImage = c.image;
  if (mask & LVCF_ORDER) description->iOrder = item.iOrder;
  return TRUE;
}

LRESULT CListCtrl::Columns::WriteColumn(int column, const LVCOLUMNW* description) {
  if (!description || !m_list.ValidColumn(column)) return FALSE;
  m_list.m_columns[std::size_t(column)].Take(*description);
  HDITEMW item = ChangedHeaderItem(*description);
  // A change of only the image or sub-item leaves the mask empty, and the header is then not
  // called at all.
  if (item.mask && !m_list.m_header->SetItem(column, &item)) return FALSE;
  m_list.LayoutHeader();
  m_list.Invalidate();
  return TRUE;
}

LRESULT CListCtrl::Columns::WriteColumnWidth(int column, int width) {
  if (!m_list.ValidColumn(column)) return FALSE;
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
    width = AutoWidth(column, width == LVSCW_AUTOSIZE_USEHEADER);
  HDITEMW item;
  item.mask = HDI_WIDTH;
  // The two automatic values have been replaced by a measured width by now; any other negative
  // width becomes 0.
  item.cxy = std::max(0, width);
  if (!m_list.m_header->SetItem(column, &item)) return FALSE;
  m_list.LayoutHeader();
  m_list.Invalidate();
  return TRUE;
}

LRESULT CListCtrl::Columns::ReadColumnOrder(int capacity, int* out) {
  // The copy below has no bound of its own on out, so room for all columns is checked first. A
  // larger array is accepted.
  if (!out || capacity < m_list.ColumnCount()) return FALSE;
  const std::vector<int> order = m_list.DisplayOrder();
  std::copy(order.begin(), order.end(), out);
  return TRUE;
}

LRESULT CListCtrl::Columns::WriteColumnOrder(int count, int* in) {
  if (!in || count != m_list.ColumnCount()) return FALSE;
  if (!m_list.m_header->SetOrderArray(count, in)) return FALSE;
  m_list.Invalidate();
  return TRUE;
}

// Takes the widest text in the column plus 12 pixels, and with withHeader the heading plus 12 if
// that is wider. Texts of up to 80 pixels give 92; a heading of 100 raises that to 112.
int CListCtrl::Columns::AutoWidth(int column, bool withHeader) {
  QFont font = m_list.GetFont() ? m_list.GetFont()->GetQFont() : m_list.Widget()->font();
  const QFontMetrics metrics(font);
  int width = 0;
  for (int row = 0; row < int(m_list.m_rows.size()); ++row)
    width = std::max(width, int(metrics.horizontalAdvance(m_list.CellText(row, column))));
  width += 12;
  // In column 0 the label starts some way in from the column's left edge, so that offset is added
  // to the text width. It is measured on row 0, hence the check that there is a row.
  if (column == 0) {
    RECT state;
    RECT label;
    if (!m_list.m_rows.empty()) {
      m_list.ColumnZeroParts(0, &state, nullptr, &label);
      width += label.left - m_list.ColumnLeft(0);
    }
  }
  if (withHeader && m_list.m_header)
    width = std::max(width, int(metrics.horizontalAdvance(m_list.m_header->ItemText(column))) + 12);
  return width;
}
