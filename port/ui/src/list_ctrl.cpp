/*
 * Implements a report-style list control driven by LVM_ messages, which helpers such as
 * SetItemText send to the control itself. WindowProc passes those messages through ListMessage to
 * the column, geometry or item family, and offers unhandled window messages to Input before the
 * base class. Rows, with their cells, state and data, live in m_rows; column widths and order are
 * read from the header control. State changes and deletions are told to the parent through Notify,
 * while UpdateScrollBar and Invalidate bring the view in line with m_top, the first visible row.
 */
#include "port/ui/list_ctrl.h"

#include <algorithm>
#include <utility>

#include <QFontMetrics>
#include <QScrollBar>
#include <QWidget>

#include "index_shift.h"
#include "list_ctrl_columns.h"
#include "list_ctrl_input.h"
#include "list_ctrl_label_edit.h"
#include "list_ctrl_paint.h"
#include "port/ui/gdi.h"
#include "port/ui/header_ctrl.h"
#include "port/ui/image_list.h"
#include "port/ui/scroll_action.h"
#include "text_buffer.h"

CListCtrl::CListCtrl()
    : m_bkColour(GetSysColor(COLOR_WINDOW)),
      m_painter(std::make_unique<Painter>(*this)),
      m_labels(std::make_unique<LabelEditor>(*this)) {}

// The window is destroyed while the label editor still exists, because the WM_DESTROY case uses
// it; from a base destructor the message would no longer reach this class's WindowProc.
CListCtrl::~CListCtrl() {
  if (m_hWnd) DestroyWindow();
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, QStringLiteral("SysListView32"), {}, style, rect, parent, id);
}

int CListCtrl::InsertColumn(int column, const QString& heading, int format, int width, int subItem) {
  LVCOLUMNW description;
  description.mask = LVCF_FMT | LVCF_TEXT;
  description.fmt = format;
  // The description points into this string, which must live until the insert returns.
  QString text = heading;
  description.pszText =
      reinterpret_cast<LPWSTR>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(text.utf16())));
  if (width >= 0) {
    description.mask |= LVCF_WIDTH;
    description.cx = width;
  }
  if (subItem >= 0) {
    description.mask |= LVCF_SUBITEM;
    description.iSubItem = subItem;
  }
  return InsertColumn(column, &description);
}

// A negative image leaves LVIF_IMAGE off. The row number returned can differ from index, as
// InsertRow clamps it and a sorting style picks its own place.
int CListCtrl::InsertItem(int index, const QString& text, int image) {
  LVITEMW item;
  item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
  item.iItem = index;
  QString copy = text;
  item.pszText = const_cast<LPWSTR>(reinterpret_cast<const char16_t*>(copy.utf16()));
  item.iImage = image;
  return InsertItem(&item);
}

// The buffer bounds the result: at most 1023 UTF-16 units of a longer text come back. A cell
// outside the list gives an empty string.
QString CListCtrl::GetItemText(int index, int subItem) {
  std::vector<char16_t> buffer(1024);
  LVITEMW item;
  item.iSubItem = subItem;
  item.pszText = buffer.data();
  item.cchTextMax = int(buffer.size());
  const LRESULT length = SendMessage(LVM_GETITEMTEXTW, WPARAM(index), LPARAM(&item));
  return length > 0 ? QString::fromUtf16(item.pszText, length) : QString();
}

BOOL CListCtrl::SetItemText(int index, int subItem, const QString& text) {
  QString copy = text;
  LVITEMW item;
  item.iSubItem = subItem;
  item.pszText = const_cast<LPWSTR>(reinterpret_cast<const char16_t*>(copy.utf16()));
  return BOOL(SendMessage(LVM_SETITEMTEXTW, WPARAM(index), LPARAM(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int index) {
  LVITEMW item;
  item.mask = LVIF_PARAM;
  item.iItem = index;
  return GetItem(&item) ? DWORD_PTR(item.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  LVITEMW item;
  item.mask = LVIF_PARAM;
  item.iItem = index;
  item.lParam = LPARAM(data);
  return SetItem(&item);
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEMW item;
  item.state = state;
  item.stateMask = mask;
  return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(index), LPARAM(&item)));
}

BOOL CListCtrl::GetItemRect(int index, RECT* rect, int code) {
  if (!rect) return FALSE;
  rect->left = code;
  return BOOL(SendMessage(LVM_GETITEMRECT, WPARAM(index), LPARAM(rect)));
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int code, RECT& rect) {
  rect.top = subItem;
  rect.left = code;
  return BOOL(SendMessage(LVM_GETSUBITEMRECT, WPARAM(index), LPARAM(&rect)));
}

// Every row has this height, so row positions can be computed by multiplication. It is at least
// 17, leaves 3 pixels beyond the text, and grows to the small icon's height plus 1: a 32-pixel
// icon gives 33 if the font needs less.
int CListCtrl::RowHeight() const {
  QFont font = GetFont() ? GetFont()->GetQFont() : (Widget() ? Widget()->font() : QFont());
  int height = std::max(17, QFontMetrics(font).height() + 3);
  if (m_small) height = std::max(height, int(m_small->GetImageSize().cy) + 1);
  return height;
}

int CListCtrl::HeaderHeight() const {
  if ((GetStyle() & LVS_NOCOLUMNHEADER) || !m_header || !m_header->m_hWnd) return 0;
  RECT r;
  m_header->GetWindowRect(&r);
  return r.bottom - r.top;
}

// Fills in the sender fields, so callers set just their own part of the structure. The result is
// the parent's answer, which DeleteAllRows uses to decide whether to report the rows one by one.
LRESULT CListCtrl::Notify(NMHDR* header, UINT code) {
  header->hwndFrom = m_hWnd;
  header->idFrom = UINT_PTR(GetDlgCtrlID());
  header->code = code;
  CWnd* parent = GetParent();
  if (parent) return parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(header));
  // Without a parent the control still reflects to itself.
  LRESULT result = 0;
  OnChildNotify(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(header), &result);
  return result;
}

// Returns stored text, or asks the parent for it through LVN_GETDISPINFOW at each call when the
// cell is a callback cell. An invalid cell gives an empty string.
QString CListCtrl::CellText(int row, int column) {
  if (!ValidRow(row) || !ValidColumn(column)) return {};
  const Cell& cell = m_rows[std::size_t(row)].cells[std::size_t(column)];
  if (!cell.callback) return cell.text;
  std::vector<char16_t> buffer(260, 0);
  NMLVDISPINFOW info;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = row;
  info.item.iSubItem = column;
  info.item.pszText = buffer.data();
  info.item.cchTextMax = int(buffer.size());
  info.item.lParam = m_rows[std::size_t(row)].data;
  Notify(&info.hdr, LVN_GETDISPINFOW);
  // The parent may fill the buffer or point pszText at text of its own, so the result is read
  // through the pointer. A callback marker in reply is not an address and must not be read.
  if (!info.item.pszText || info.item.pszText == LPSTR_TEXTCALLBACKW) return {};
  return QString::fromUtf16(info.item.pszText);
}

std::vector<int> CListCtrl::DisplayOrder() {
  std::vector<int> order(m_columns.size());
  if (!order.empty() && m_header) m_header->GetOrderArray(order.data(), int(order.size()));
  return order;
}

int CListCtrl::ColWidth(int column) {
  HDITEMW item;
  item.mask = HDI_WIDTH;
  return m_header && m_header->GetItem(column, &item) ? item.cxy : 0;
}

// Adds widths in display order, not index order. With order 2, 0, 1, widths 30, 50 and 100 in that
// order and m_scrollX 10, column 1 starts at -10 + 30 + 50 = 70.
int CListCtrl::ColumnLeft(int column) {
  int x = -m_scrollX;
  for (const int c : DisplayOrder()) {
    if (c == column) return x;
    x += ColWidth(c);
  }
  return x;
}

int CListCtrl::TotalWidth() {
  int width = 0;
  for (int c = 0; c < ColumnCount(); ++c) width += ColWidth(c);
  return width;
}

// With a header of 20, rows of 17 and m_top 3, row 5 spans 54 to 71. Rows before m_top get bounds
// over or above the header; nothing is clipped here.
RECT CListCtrl::RowBounds(int row) {
  const int top = HeaderHeight() + (row - m_top) * RowHeight();
  return RECT{-m_scrollX, top, TotalWidth() - m_scrollX, top + RowHeight()};
}

// Splits column 0 into state image, icon and label, from left to right; null outputs are skipped.
// The row must be valid. For a column 100 wide at 0, an indent of 1, 16-pixel icons and checkboxes
// without a state list, the state image spans 18 to 34, the icon 34 to 50 and the label 50 to 100.
void CListCtrl::ColumnZeroParts(int row, RECT* state, RECT* icon, RECT* label) {
  const RECT bounds = RowBounds(row);
  const int left = ColumnLeft(0);
  const int right = left + (m_columns.empty() ? 0 : ColWidth(0));
  const Row& r = m_rows[std::size_t(row)];
  int x = left + (m_small ? r.cells[0].indent * m_small->GetImageSize().cx : 0) + 2;
  const int stateWidth = m_stateImages ? m_stateImages->GetImageSize().cx : ((m_exStyle & LVS_EX_CHECKBOXES) ? 16 : 0);
  if (state) *state = RECT{x, bounds.top, std::min<LONG>(x + stateWidth, right), bounds.bottom};
  x += stateWidth;
  const int iconWidth = m_small ? m_small->GetImageSize().cx : 0;
  if (icon) *icon = RECT{std::min(x, right), bounds.top, std::min(x + iconWidth, right), bounds.bottom};
  x += iconWidth;
  if (label) *label = RECT{std::min(x, right), bounds.top, right, bounds.bottom};
}

RECT CListCtrl::SubItemRect(int row, int column, int code) {
  const RECT bounds = RowBounds(row);
  if (column == 0) {
    RECT icon;
    RECT label;
    ColumnZeroParts(row, nullptr, &icon, &label);
    switch (code) {
      case LVIR_ICON:
        return icon;
      case LVIR_LABEL:
        return label;
      case LVIR_SELECTBOUNDS:
        return RECT{icon.left, bounds.top, label.right, bounds.bottom};
      default:
        // For column 0 the whole row is the answer; in the other columns the default is the cell
        // alone.
        return bounds;
    }
  }
  const int left = ColumnLeft(column);
  const RECT cell{left, bounds.top, left + ColWidth(column), bounds.bottom};
  // Sub-items reserve room for an icon only under LVS_EX_SUBITEMIMAGES; otherwise their icon part
  // is empty and the label fills the cell.
  const int iconWidth = (m_small && (m_exStyle & LVS_EX_SUBITEMIMAGES)) ? m_small->GetImageSize().cx : 0;
  switch (code) {
    case LVIR_ICON:
      return RECT{cell.left, cell.top, std::min<LONG>(cell.left + iconWidth, cell.right), cell.bottom};
    case LVIR_LABEL:
      return RECT{std::min<LONG>(cell.left + iconWidth, cell.right), cell.top, cell.right, cell.bottom};
    default:
      return cell;
  }
}

// Returns the row under the point, or -1, and fills info either way. Without subItems or full-row
// selection, a point outside column 0 counts as a miss.
int CListCtrl::HitTestRow(LVHITTESTINFO* info, bool subItems) {
  info->flags = LVHT_NOWHERE;
  info->iItem = -1;
  info->iSubItem = 0;
  const int height = RowHeight();
  const int y = info->pt.y - HeaderHeight();
  // Must come before the division, which rounds toward zero and would take a point just inside the
  // header for the first row.
  if (y < 0 || info->pt.x < 0) return -1;
  const int row = m_top + y / height;
  if (!ValidRow(row)) return -1;
  int column = -1;
  for (const int c : DisplayOrder()) {
    const int left = ColumnLeft(c);
    if (info->pt.x >= left && info->pt.x < left + ColWidth(c)) column = c;
  }
  if (column < 0) return -1;
  if (column == 0) {
    RECT state;
    RECT icon;
    RECT label;
    ColumnZeroParts(row, &state, &icon, &label);
    if (CRect(state).PtInRect(info->pt))
      info->flags = (m_stateImages || (m_exStyle & LVS_EX_CHECKBOXES)) ? LVHT_ONITEMSTATEICON : LVHT_ONITEMLABEL;
    else if (CRect(icon).PtInRect(info->pt))
      info->flags = LVHT_ONITEMICON;
    else
      info->flags = LVHT_ONITEMLABEL;
  } else if (subItems || (m_exStyle & LVS_EX_FULLROWSELECT)) {
    info->flags = LVHT_ONITEMLABEL;
  } else {
    return -1;
  }
  info->iItem = row;
  info->iSubItem = subItems ? column : 0;
  return row;
}

// Bits outside mask keep their value, and a call that changes nothing sends no notice and causes
// no repaint.
void CListCtrl::SetRowState(int row, UINT state, UINT mask) {
  if (!ValidRow(row)) return;
  Row& r = m_rows[std::size_t(row)];
  const UINT old = r.state;
  r.state = (r.state & ~mask) | (state & mask);
  if (r.state == old) return;
  // Giving a row the focus takes it from the others, without a notice for them and before the
  // parent hears of the new one.
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
    for (std::size_t i = 0; i < m_rows.size(); ++i)
      if (int(i) != row) m_rows[i].state &= ~LVIS_FOCUSED;
  NMLISTVIEW nm;
  nm.iItem = row;
  nm.uNewState = r.state;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  nm.lParam = r.data;
  Notify(&nm.hdr, LVN_ITEMCHANGED);
  Invalidate();
}

// Old rows are deselected before the new one is selected, so the parent gets the notices in that
// order. An invalid row such as -1 just clears the selection.
void CListCtrl::SelectOnly(int row) {
  for (int i = 0; i < int(m_rows.size()); ++i)
    if (i != row && (m_rows[std::size_t(i)].state & LVIS_SELECTED)) SetRowState(i, 0, LVIS_SELECTED);
  if (ValidRow(row)) SetRowState(row, LVIS_SELECTED, LVIS_SELECTED);
}

void CListCtrl::MoveFocus(int row) {
  if (!ValidRow(row)) return;
  SelectOnly(row);
  SetRowState(row, LVIS_FOCUSED, LVIS_FOCUSED);
  EnsureVisible(row, FALSE);
}

void CListCtrl::ToggleCheck(int row) {
  if (!ValidRow(row)) return;
  // The state image index sits in bits 12 to 15, with 1 for unchecked and 2 for checked: 0x2000
  // gives 2, which is turned into 1, and any value but 2 becomes 2.
  const UINT image = (m_rows[std::size_t(row)].state & LVIS_STATEIMAGEMASK) >> 12;
  SetItemState(row, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

void CListCtrl::ScrollTo(int top) {
  const int page = std::max(1, GetCountPerPage());
  // The last full page is the limit: 50 rows with 12 to a page allow at most 38. The early return
  // below also ends the mutual calls with UpdateScrollBar.
  top = std::clamp(top, 0, std::max(0, int(m_rows.size()) - page));
  if (top == m_top) return;
  m_top = top;
  UpdateScrollBar();
  Invalidate();
}

// The header tells its own place (HDM_LAYOUT) in the band over the rows, scrolled with them.
void CListCtrl::LayoutHeader() {
  if (!m_header || !m_header->m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  // The band covers at least the visible width, even when scrolled: with m_scrollX 30, RowsRight
  // 200 and columns totalling 150 it runs from -30 to 200.
  RECT band{-m_scrollX, 0, -m_scrollX + std::max(RowsRight() + m_scrollX, TotalWidth()), client.bottom};
  RECT place{};
  HDLAYOUT layout;
  layout.prc = &band;
  layout.pwpos = &place;
  if (!m_header->SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout))) return;
  // A list without column headers keeps the header window, since it still holds widths and order,
  // but gives it no height.
  if (GetStyle() & LVS_NOCOLUMNHEADER) place.bottom = place.top;
  m_header->MoveWindow(place);
}

LRESULT CListCtrl::DefaultHeaderNotify(WPARAM, LPARAM lParam) {
  const auto* nm = reinterpret_cast<const NMHEADERW*>(lParam);
  if (!m_header || nm->hdr.hwndFrom != m_header->m_hWnd) return 0;
  switch (nm->hdr.code) {
    case HDN_ITEMCLICKW: {
      NMLISTVIEW click;
      click.iItem = -1;
      click.iSubItem = nm->iItem;
      Notify(&click.hdr, LVN_COLUMNCLICK);
      return 0;
    }
    case HDN_ITEMCHANGEDW:
    case HDN_ITEMCHANGEDA:
      LayoutHeader();
      Invalidate();
      return 0;
    case HDN_DIVIDERDBLCLICKW:
    case HDN_DIVIDERDBLCLICKA:
      SetColumnWidth(nm->iItem, LVSCW_AUTOSIZE);
      return 0;
    default:
      return 0;
  }
}

// The list's own messages, by family.
LRESULT CListCtrl::ListMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LVM_INSERTCOLUMNW:
    case LVM_DELETECOLUMN:
    case LVM_GETCOLUMNW:
    case LVM_SETCOLUMNW:
    case LVM_GETCOLUMNWIDTH:
    case LVM_SETCOLUMNWIDTH:
    case LVM_GETCOLUMNORDERARRAY:
    case LVM_SETCOLUMNORDERARRAY:
    case LVM_GETHEADER:
      return Columns(*this).Answer(message, wParam, lParam);
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT:
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
    case LVM_GETTOPINDEX:
    case LVM_GETCOUNTPERPAGE:
    case LVM_ENSUREVISIBLE:
      return GeometryMessage(message, wParam, lParam);
    default:
      return ItemMessage(message, wParam, lParam);
  }
}

// The header goes over the rows and the scroll bar beside them once the window is there.
LRESULT CListCtrl::OnCreate(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CWnd::WindowProc(WM_CREATE, wParam, lParam);
  // A header set beforehand is kept; otherwise the list makes one and owns it through m_ownHeader.
  if (!m_header) {
    m_ownHeader = std::make_unique<CHeaderCtrl>();
    m_header = m_ownHeader.get();
  }
  const int height = (GetStyle() & LVS_NOCOLUMNHEADER) ? 0 : 20;
  RECT client;
  GetClientRect(&client);
  m_header->Create(WS_CHILD | ((GetStyle() & LVS_NOCOLUMNHEADER) ? 0 : WS_VISIBLE), RECT{0, 0, client.right, height},
                   this, 0);
  Widget()->setFocusPolicy(ControlFocusPolicy());
  m_vbar = CreateVerticalScrollBar(Widget());
  if (m_vbar) {
    m_vbar->hide();
    // actionTriggered fires for slider actions and not for setValue, so UpdateScrollBar cannot set
    // off a scroll. With the bar as context the connection ends with it.
    QObject::connect(m_vbar, &QAbstractSlider::actionTriggered, m_vbar, [this](int action) { OnScrollAction(action); });
  }
  LayoutHeader();
  return result;
}

LRESULT CListCtrl::OnSetFont(WPARAM wParam, LPARAM lParam) {
  if (m_header && m_header->m_hWnd) m_header->SetFont(reinterpret_cast<CFont*>(wParam));
  const LRESULT result = CWnd::WindowProc(WM_SETFONT, wParam, lParam);
  UpdateScrollBar();
  return result;
}

LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= LVM_GETBKCOLOR && message <= LVM_CANCELEDITLABEL) return ListMessage(message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      return OnCreate(wParam, lParam);
    case WM_SIZE:
      LayoutHeader();
      UpdateScrollBar();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_SETFONT:
      return OnSetFont(wParam, lParam);
    case WM_NOTIFY: {
      LRESULT result = 0;
      // A handler in OnNotify goes first; the list's own reaction to its header follows only if it
      // declines.
      if (OnNotify(wParam, lParam, &result)) return result;
      return DefaultHeaderNotify(wParam, lParam);
    }
    case WM_ERASEBKGND:
      m_painter->EraseBackground(reinterpret_cast<CDC*>(wParam));
      return TRUE;
    case WM_PAINT:
      m_painter->Paint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_CONTEXTMENU:
      if (GetParent()) return GetParent()->SendMessage(message, wParam, lParam);
      return 0;
    case WM_DESTROY:
      // Cleared so that later calls to UpdateScrollBar and RowsRight do not touch the deleted bar.
      m_vbar = nullptr;  // goes with the widget
      m_labels->clear();
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      break;
  }
  const LRESULT input = Input(*this).Answer(message, wParam, lParam);
  if (input != Input::kNotInput) return input;
  return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CListCtrl::ItemMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const int index = int(wParam);
  switch (message) {
    case LVM_GETITEMCOUNT:
      return LRESULT(m_rows.size());
    case LVM_INSERTITEMW:
      return InsertRow(reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_DELETEITEM:
      return DeleteRow(index);
    case LVM_DELETEALLITEMS:
      return DeleteAllRows();
    case LVM_GETITEMW:
      return ReadItem(reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMW:
      return WriteItem(reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMTEXTW:
      return ReadItemText(index, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW:
      return WriteItemText(index, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMSTATE:
      return ValidRow(index) ? LRESULT(m_rows[std::size_t(index)].state & UINT(lParam)) : 0;
    case LVM_SETITEMSTATE:
      return WriteItemState(index, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETNEXTITEM:
      return NextItem(index, UINT(lParam));
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_FINDITEMW:
      return FindRow(index, reinterpret_cast<const LVFINDINFOW*>(lParam));
    case LVM_SORTITEMS:
      return SortRows(reinterpret_cast<PFNLVCOMPARE>(lParam), LPARAM(wParam));
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return LRESULT(m_exStyle);
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
      // A mask of 0 means all bits, so the new style replaces the old one whole.
      return WriteExtendedStyle(wParam ? DWORD(wParam) : 0xFFFFFFFF, DWORD(lParam));
    case LVM_SETIMAGELIST:
      return reinterpret_cast<LRESULT>(ApplyImageList(index, reinterpret_cast<CImageList*>(lParam)));
    case LVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(ImageListSlot(index));
    case LVM_GETBKCOLOR:
      return LRESULT(m_bkColour);
    case LVM_SETBKCOLOR:
      m_bkColour = COLORREF(lParam);
      Invalidate();
      return TRUE;
    case LVM_SETBKIMAGEW:
      return m_painter->SetBkImage(reinterpret_cast<const LVBKIMAGEW*>(lParam));
    case LVM_GETHOTITEM:
      return m_hot;
    case LVM_SETHOTITEM:
      return ApplyHotItem(index);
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
      return reinterpret_cast<LRESULT>(m_labels->begin(index));
    case LVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(m_labels->Control());
    case LVM_CANCELEDITLABEL:
      m_labels->end(true);
      return 0;
    default:
      return 0;
  }
}

LRESULT CListCtrl::InsertRow(const LVITEMW* item) {
  if (!item || item->iItem < 0 || item->iSubItem != 0) return -1;
  Row row;
  // Even with no columns a row has cell 0, which ValidCell and ColumnZeroParts rely on.
  row.cells.resize(std::max<std::size_t>(1, m_columns.size()));
  if (item->mask & LVIF_TEXT) {
    // The callback marker is compared before the pointer is read, as it is not the address of a
    // text.
    row.cells[0].callback = item->pszText == LPSTR_TEXTCALLBACKW;
    if (!row.cells[0].callback && item->pszText) row.cells[0].text = QString::fromUtf16(item->pszText);
  }
  if (item->mask & LVIF_IMAGE) row.cells[0].image = item->iImage;
  if (item->mask & LVIF_INDENT) row.cells[0].indent = item->iIndent;
  if (item->mask & LVIF_PARAM) row.data = item->lParam;
  if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
  if ((m_exStyle & LVS_EX_CHECKBOXES) && !(row.state & LVIS_STATEIMAGEMASK)) row.state |= INDEXTOSTATEIMAGEMASK(1);
  int at = std::min(item->iItem, int(m_rows.size()));
  const DWORD style = GetStyle();
  // A sorting style overrides the requested index unless the text comes from a callback. Inserting
  // b into a, c ascending passes a and stops at c, giving index 1; an equal text goes after those
  // already there.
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
  m_labels->RowInserted(at);
  m_pendingEdit = port::ui::IndexAfterInsert(m_pendingEdit, at);
  UpdateScrollBar();
  Invalidate();
  return at;
}

// The label editor is closed and LVN_DELETEITEM sent while the row still exists, so a handler can
// still read it; then the row goes and remembered indices move.
LRESULT CListCtrl::DeleteRow(int index) {
  if (!ValidRow(index)) return FALSE;
  if (m_labels->Row() == index) m_labels->end(true);
  NMLISTVIEW nm;
  nm.iItem = index;
  nm.lParam = m_rows[std::size_t(index)].data;
  Notify(&nm.hdr, LVN_DELETEITEM);
  m_rows.erase(m_rows.begin() + index);
  m_labels->RowRemoved(index);
  m_pendingEdit = port::ui::IndexAfterRemove(m_pendingEdit, index);
  if (m_hot == index) m_hot = -1;
  // Fewer rows may put m_top past the last page, and ScrollTo clamps it. It returns early when
  // m_top stays, so the bar's range needs the call after it.
  ScrollTo(m_top);
  UpdateScrollBar();
  Invalidate();
  return TRUE;
}

LRESULT CListCtrl::DeleteAllRows() {
  if (m_labels->Control()) m_labels->end(true);
  NMLISTVIEW nm;
  nm.iItem = -1;
  // A nonzero answer to LVN_DELETEALLITEMS means the parent wants no notice for the single rows.
  const bool quiet = Notify(&nm.hdr, LVN_DELETEALLITEMS) != 0;
  for (int i = 0; !quiet && i < int(m_rows.size()); ++i) {
    NMLISTVIEW each;
    each.iItem = i;
    each.lParam = m_rows[std::size_t(i)].data;
    Notify(&each.hdr, LVN_DELETEITEM);
  }
  m_rows.clear();
  m_top = 0;
  m_hot = -1;
  UpdateScrollBar();
  Invalidate();
  return TRUE;
}

bool CListCtrl::ValidCell(int row, int column) const {
  return ValidRow(row) && column >= 0 && column < std::max(1, ColumnCount());
}

LRESULT CListCtrl::ReadItem(LVITEMW* item) {
  if (!item || !ValidCell(item->iItem, item->iSubItem)) return FALSE;
  const Row& row = m_rows[std::size_t(item->iItem)];
  const Cell& cell = row.cells[std::size_t(item->iSubItem)];
  if (item->mask & LVIF_TEXT) {
    // The callback marker is handed back as it is; the parent is not asked here, unlike
    // ReadItemText, which goes through CellText.
    if (cell.callback)
      item->pszText = LPSTR_TEXTCALLBACKW;
    else
      port::ui::CopyToBuffer(cell.text, item->pszText, item->cchTextMax);
  }
  if (item->mask & LVIF_IMAGE) item->iImage = cell.image;
  if (item->mask & LVIF_INDENT) item->iIndent = cell.indent;
  if (item->mask & LVIF_PARAM) item->lParam = row.data;
  if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
  return TRUE;
}

LRESULT CListCtrl::WriteItem(const LVITEMW* item) {
  if (!item || !ValidCell(item->iItem, item->iSubItem)) return FALSE;
  Row& row = m_rows[std::size_t(item->iItem)];
  Cell& cell = row.cells[std::size_t(item->iSubItem)];
  if (item->mask & LVIF_TEXT) {
    cell.callback = item->pszText == LPSTR_TEXTCALLBACKW;
    cell.text = cell.callback || !item->pszText ? QString() : QString::fromUtf16(item->pszText);
  }
  if (item->mask & LVIF_IMAGE) cell.image = item->iImage;
  if (item->mask & LVIF_INDENT) cell.indent = item->iIndent;
  if (item->mask & LVIF_PARAM) row.data = item->lParam;
  // State comes last because SetRowState notifies the parent, which then finds the other fields
  // already written.
  if (item->mask & LVIF_STATE) SetRowState(item->iItem, item->state, item->stateMask);
  Invalidate();
  return TRUE;
}

LRESULT CListCtrl::ReadItemText(int index, LVITEMW* item) {
  if (!item || !ValidCell(index, item->iSubItem)) return 0;
  const QString text = CellText(index, item->iSubItem);
  port::ui::CopyToBuffer(text, item->pszText, item->cchTextMax);
  // The length that fits, leaving room for the terminating null: a text of 20 in a buffer of 10
  // gives 9.
  return std::min<LRESULT>(text.size(), std::max(0, item->cchTextMax - 1));
}

LRESULT CListCtrl::WriteItemText(int index, const LVITEMW* item) {
  if (!item) return FALSE;
  LVITEMW set = *item;
  set.mask = LVIF_TEXT;
  set.iItem = index;
  return WindowProc(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set));
}

LRESULT CListCtrl::WriteItemState(int index, const LVITEMW* item) {
  if (!item) return FALSE;
  if (index == -1) {
    for (int i = 0; i < int(m_rows.size()); ++i) SetRowState(i, item->state, item->stateMask);
    return TRUE;
  }
  if (!ValidRow(index)) return FALSE;
  SetRowState(index, item->state, item->stateMask);
  return TRUE;
}

// Starts after the given row, so -1 searches from the top. With both flags set a row must be
// selected and focused; with neither the next row matches.
LRESULT CListCtrl::NextItem(int after, UINT flags) const {
  for (int i = after + 1; i < int(m_rows.size()); ++i) {
    const UINT state = m_rows[std::size_t(i)].state;
    if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) continue;
    if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)) continue;
    return i;
  }
  return -1;
}

LRESULT CListCtrl::FindRow(int after, const LVFINDINFOW* info) {
  if (!info) return -1;
  const int count = int(m_rows.size());
  const int start = after + 1;
  // With wrapping all rows are tried, the starting one last: of 5 rows after 3 the order is 4, 0,
  // 1, 2, 3. Without it the search ends at the last row.
  const int span = (info->flags & LVFI_WRAP) ? count : count - std::max(0, start);
  for (int k = 0; k < span; ++k) {
    const int i = (std::max(0, start) + k) % std::max(1, count);
    if ((info->flags & LVFI_PARAM) && m_rows[std::size_t(i)].data == info->lParam) return i;
    if ((info->flags & LVFI_STRING) && info->psz &&
        QString::compare(CellText(i, 0), QString::fromUtf16(info->psz), Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

LRESULT CListCtrl::SortRows(PFNLVCOMPARE compare, LPARAM data) {
  if (!compare) return FALSE;
  // compare gets the two rows' data, not their numbers. Whole rows move, so text, state and images
  // go with them, and rows that compare equal keep their order.
  std::stable_sort(m_rows.begin(), m_rows.end(),
                   [&](const Row& a, const Row& b) { return compare(a.data, b.data, data) < 0; });
  Invalidate();
  return TRUE;
}

LRESULT CListCtrl::WriteExtendedStyle(DWORD mask, DWORD style) {
  const DWORD old = m_exStyle;
  m_exStyle = (m_exStyle & ~mask) | (style & mask);
  // Rows that were there before checkboxes were turned on get state image 1, unchecked, unless
  // they have one already.
  if ((m_exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
    for (Row& row : m_rows)
      if (!(row.state & LVIS_STATEIMAGEMASK)) row.state |= INDEXTOSTATEIMAGEMASK(1);
  Invalidate();
  return LRESULT(old);
}

CImageList*& CListCtrl::ImageListSlot(int which) {
  return which == LVSIL_SMALL ? m_small : (which == LVSIL_STATE ? m_stateImages : m_normal);
}

// The control keeps the bare pointer and returns the former one; nothing is copied or freed here.
CImageList* CListCtrl::ApplyImageList(int which, CImageList* list) {
  CImageList* old = std::exchange(ImageListSlot(which), list);
  Invalidate();
  return old;
}

int CListCtrl::ApplyHotItem(int row) {
  const int old = m_hot;
  m_hot = ValidRow(row) ? row : -1;
  if (old != m_hot) Invalidate();
  return old;
}

LRESULT CListCtrl::GeometryMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const int index = int(wParam);
  switch (message) {
    case LVM_GETITEMRECT:
      return ReadItemRect(index, reinterpret_cast<RECT*>(lParam));
    case LVM_GETSUBITEMRECT:
      return ReadSubItemRect(index, reinterpret_cast<RECT*>(lParam));
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      return info ? HitTestRow(info, message == LVM_SUBITEMHITTEST) : -1;
    }
    case LVM_GETTOPINDEX:
      return m_top;
    case LVM_GETCOUNTPERPAGE: {
      RECT client;
      GetClientRect(&client);
      // Counts whole rows only: a client 200 high with a header of 20 and rows of 17 gives 10. A
      // client lower than the header gives 0.
      return std::max(0, int(client.bottom - HeaderHeight()) / RowHeight());
    }
    case LVM_ENSUREVISIBLE:
      return ScrollIntoView(index);
    default:
      return 0;
  }
}

// The rectangle's left names the part wanted.
LRESULT CListCtrl::ReadItemRect(int row, RECT* rect) {
  if (!rect || !ValidRow(row)) return FALSE;
  const int code = rect->left;
  *rect = code == LVIR_BOUNDS ? RowBounds(row) : SubItemRect(row, 0, code);
  return TRUE;
}

// The rectangle's top names the sub-item, its left the part wanted.
LRESULT CListCtrl::ReadSubItemRect(int row, RECT* rect) {
  if (!rect || !ValidCell(row, rect->top)) return FALSE;
  *rect = SubItemRect(row, rect->top, rect->left);
  return TRUE;
}

LRESULT CListCtrl::ScrollIntoView(int row) {
  if (!ValidRow(row)) return FALSE;
  const int page = std::max(1, int(WindowProc(LVM_GETCOUNTPERPAGE, 0, 0)));
  // Moves no farther than needed: with m_top 0 and a page of 10, row 12 gives a top of 3, which
  // makes it the last full row.
  if (row < m_top)
    ScrollTo(row);
  else if (row >= m_top + page)
    ScrollTo(row - page + 1);
  return TRUE;
}

QScrollBar* CListCtrl::CreateVerticalScrollBar(QWidget* parent) { return new QScrollBar(Qt::Vertical, parent); }

int CListCtrl::RowsRight() const {
  RECT client;
  GetClientRect(&client);
  // isHidden tells whether the bar itself was hidden; isVisible would also be false while the
  // list's window is not yet shown.
  if (m_vbar && !m_vbar->isHidden()) client.right -= m_vbar->width();
  return std::max<int>(0, client.right);
}

void CListCtrl::UpdateScrollBar() {
  if (!m_vbar || !Widget()) return;
  const int page = std::max(1, GetCountPerPage());
  const int rows = int(m_rows.size());
  const bool overflow = rows > page;
  const bool wasShown = !m_vbar->isHidden();
  const QSignalBlocker block(m_vbar);
  m_vbar->setRange(0, std::max(0, rows - page));
  m_vbar->setPageStep(page);
  m_vbar->setSingleStep(1);
  m_vbar->setValue(m_top);
  const int width = m_vbar->sizeHint().width();
  m_vbar->setGeometry(Widget()->width() - width, 0, width, Widget()->height());
  m_vbar->setVisible(overflow);
  // Showing or hiding the bar changes RowsRight, on which the header's width depends.
  if (wasShown != overflow) LayoutHeader();
  // When everything fits, the list goes back to the top. ScrollTo calls this method once more, now
  // with m_top 0, so it ends there.
  if (!overflow && m_top > 0) ScrollTo(0);
}

// The bar moves by messages, as the window would be scrolled by any other scroll bar; the
// bar then shows where the rows really are.
void CListCtrl::OnScrollAction(int action) {
  // m_vbar is tested again because handling the message can destroy the window, and WM_DESTROY
  // clears it.
  if (port::ui::SendScrollAction(*this, *m_vbar, action) && m_vbar) m_vbar->setSliderPosition(m_top);
}
