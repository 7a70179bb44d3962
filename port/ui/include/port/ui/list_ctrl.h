// The report-view list control: columns (kept by its header control), rows of cells with
// text (or LPSTR_TEXTCALLBACKW, asked of the parent with LVN_GETDISPINFOW), image, indent,
// state and item data; selection, focus, check boxes (LVS_EX_CHECKBOXES), sorting with the
// application's comparison, hit tests and item geometry, in-place label editing with a CEdit,
// custom drawing (NM_CUSTOMDRAW at the pre-paint, item and sub-item stages) or owner drawing
// (LVS_OWNERDRAWFIXED: DrawItem for every row). Member functions send the LVM_* messages and
// the base WindowProc answers them, so a derived class intercepts any of them first.
// Notifications reach the parent as WM_NOTIFY (offered to this control first, as reflection).
// The rows scroll with the wheel, the keyboard and WM_VSCROLL; a vertical scroll bar appears
// at the right edge while the rows overflow the page and scrolls them by WM_VSCROLL. A
// background picture (LVM_SETBKIMAGEW) is drawn below the rows.
#pragma once

#include <memory>
#include <vector>

#include "port/ui/commctrl.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class CEdit;
class CHeaderCtrl;
class CImageList;
class QScrollBar;
class QWidget;

inline constexpr int LVSCW_AUTOSIZE = -1;
inline constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;
inline constexpr UINT ODT_LISTVIEW = 102;

class ZV_API CListCtrl : public CWnd {
 public:
  CListCtrl();
  ~CListCtrl() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // --- Columns -------------------------------------------------------------------------
  int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  int InsertColumn(int column, const LVCOLUMNW* description) {
    return int(SendMessage(LVM_INSERTCOLUMNW, WPARAM(column), LPARAM(description)));
  }
  BOOL DeleteColumn(int column) { return BOOL(SendMessage(LVM_DELETECOLUMN, WPARAM(column))); }
  BOOL GetColumn(int column, LVCOLUMNW* description) {
    return BOOL(SendMessage(LVM_GETCOLUMNW, WPARAM(column), LPARAM(description)));
  }
  BOOL SetColumn(int column, const LVCOLUMNW* description) {
    return BOOL(SendMessage(LVM_SETCOLUMNW, WPARAM(column), LPARAM(description)));
  }
  int GetColumnWidth(int column) { return int(SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(column))); }
  BOOL SetColumnWidth(int column, int width) {
    return BOOL(SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(column), MAKELPARAM(WORD(SHORT(width)), 0)));
  }
  BOOL GetColumnOrderArray(int* order, int count) {
    return BOOL(SendMessage(LVM_GETCOLUMNORDERARRAY, WPARAM(count), LPARAM(order)));
  }
  BOOL SetColumnOrderArray(int count, const int* order) {
    return BOOL(SendMessage(LVM_SETCOLUMNORDERARRAY, WPARAM(count), LPARAM(order)));
  }
  CHeaderCtrl* GetHeaderCtrl() { return reinterpret_cast<CHeaderCtrl*>(SendMessage(LVM_GETHEADER)); }

  // --- Items ---------------------------------------------------------------------------
  int InsertItem(const LVITEMW* item) { return int(SendMessage(LVM_INSERTITEMW, 0, LPARAM(item))); }
  int InsertItem(int index, const QString& text, int image = -1);
  BOOL DeleteItem(int index) { return BOOL(SendMessage(LVM_DELETEITEM, WPARAM(index))); }
  BOOL DeleteAllItems() { return BOOL(SendMessage(LVM_DELETEALLITEMS)); }
  BOOL GetItem(LVITEMW* item) { return BOOL(SendMessage(LVM_GETITEMW, 0, LPARAM(item))); }
  BOOL SetItem(const LVITEMW* item) { return BOOL(SendMessage(LVM_SETITEMW, 0, LPARAM(item))); }
  QString GetItemText(int index, int subItem);
  BOOL SetItemText(int index, int subItem, const QString& text);
  DWORD_PTR GetItemData(int index);
  BOOL SetItemData(int index, DWORD_PTR data);
  UINT GetItemState(int index, UINT mask) { return UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(index), LPARAM(mask))); }
  BOOL SetItemState(int index, UINT state, UINT mask);
  BOOL GetCheck(int index) { return ((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
  BOOL SetCheck(int index, BOOL check = TRUE) {
    return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
  }
  int GetItemCount() { return int(SendMessage(LVM_GETITEMCOUNT)); }
  int GetNextItem(int start, UINT flags) { return int(SendMessage(LVM_GETNEXTITEM, WPARAM(start), LPARAM(flags))); }
  UINT GetSelectedCount() { return UINT(SendMessage(LVM_GETSELECTEDCOUNT)); }
  int FindItem(const LVFINDINFOW* info, int start = -1) {
    return int(SendMessage(LVM_FINDITEMW, WPARAM(start), LPARAM(info)));
  }
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
    return BOOL(SendMessage(LVM_SORTITEMS, WPARAM(data), reinterpret_cast<LPARAM>(compare)));
  }

  // --- Geometry ------------------------------------------------------------------------
  BOOL GetItemRect(int index, RECT* rect, int code);
  BOOL GetSubItemRect(int index, int subItem, int code, RECT& rect);
  int HitTest(LVHITTESTINFO* info) { return int(SendMessage(LVM_HITTEST, 0, LPARAM(info))); }
  int SubItemHitTest(LVHITTESTINFO* info) { return int(SendMessage(LVM_SUBITEMHITTEST, 0, LPARAM(info))); }
  int GetTopIndex() { return int(SendMessage(LVM_GETTOPINDEX)); }
  int GetCountPerPage() { return int(SendMessage(LVM_GETCOUNTPERPAGE)); }
  BOOL EnsureVisible(int index, BOOL partialOk) {
    return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(index), partialOk));
  }
  BOOL RedrawItems(int first, int last) { return BOOL(SendMessage(LVM_REDRAWITEMS, WPARAM(first), LPARAM(last))); }
  int GetScrollPos(int bar) const { return bar == SB_HORZ ? m_scrollX : m_top; }

  // --- Looks and editing ---------------------------------------------------------------
  DWORD GetExtendedStyle() { return DWORD(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  DWORD SetExtendedStyle(DWORD style) { return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(style))); }
  CImageList* SetImageList(CImageList* list, int which) {
    return reinterpret_cast<CImageList*>(SendMessage(LVM_SETIMAGELIST, WPARAM(which), LPARAM(list)));
  }
  CImageList* GetImageList(int which) {
    return reinterpret_cast<CImageList*>(SendMessage(LVM_GETIMAGELIST, WPARAM(which)));
  }
  COLORREF GetBkColor() { return COLORREF(SendMessage(LVM_GETBKCOLOR)); }
  BOOL SetBkColor(COLORREF colour) { return BOOL(SendMessage(LVM_SETBKCOLOR, 0, LPARAM(colour))); }
  int GetHotItem() { return int(SendMessage(LVM_GETHOTITEM)); }
  int SetHotItem(int index) { return int(SendMessage(LVM_SETHOTITEM, WPARAM(index))); }
  CEdit* EditLabel(int index) { return reinterpret_cast<CEdit*>(SendMessage(LVM_EDITLABELW, WPARAM(index))); }
  CEdit* GetEditControl() { return reinterpret_cast<CEdit*>(SendMessage(LVM_GETEDITCONTROL)); }
  void CancelEditLabel() { SendMessage(LVM_CANCELEDITLABEL); }
  int RowHeight() const;
  int HeaderHeight() const;
  // The vertical scroll bar (null before creation); shown while the rows overflow.
  QScrollBar* GetVerticalScrollBar() const { return m_vbar; }

  // Owner drawing of a row (LVS_OWNERDRAWFIXED): itemID, itemState (ODS_SELECTED, ODS_FOCUS),
  // rcItem (the row's bounds), itemData (the row's item data) and the paint context.
  virtual void DrawItem(DRAWITEMSTRUCT*) {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // The header object the list shows: a derived class gives its own before creation.
  void UseHeader(CHeaderCtrl* header) { m_header = header; }
  // The control's own handling of a notification from its header.
  ZV_LOCAL LRESULT DefaultHeaderNotify(WPARAM wParam, LPARAM lParam);
  // Makes the vertical scroll bar when the window is created; a derived class gives a
  // skinned one.
  virtual QScrollBar* CreateVerticalScrollBar(QWidget* parent);

 private:
  struct Cell {
    QString text;
    bool callback = false;
    int image = -1;
    int indent = 0;
  };
  struct Row {
    UINT state = 0;
    LPARAM data = 0;
    std::vector<Cell> cells;
  };
  struct Column {
    int format = LVCFMT_LEFT;
    int image = -1;
    int subItem = 0;
    // Takes the format, image and sub-item the description's mask names.
    ZV_LOCAL void Take(const LVCOLUMNW& description);
  };
  // The jobs the list hands over: each works on the list it is given.
  class Columns;
  class Input;
  class Painter;
  class LabelEditor;

  ZV_LOCAL LRESULT Notify(NMHDR* header, UINT code);
  ZV_LOCAL LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT ListMessage(UINT message, WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT ItemMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // One handler each for the item messages that do more than read or set a field.
  ZV_LOCAL LRESULT InsertRow(const LVITEMW* item);
  ZV_LOCAL LRESULT DeleteRow(int index);
  ZV_LOCAL LRESULT DeleteAllRows();
  ZV_LOCAL LRESULT ReadItem(LVITEMW* item);
  ZV_LOCAL LRESULT WriteItem(const LVITEMW* item);
  ZV_LOCAL LRESULT ReadItemText(int index, LVITEMW* item);
  ZV_LOCAL LRESULT WriteItemText(int index, const LVITEMW* item);
  ZV_LOCAL LRESULT WriteItemState(int index, const LVITEMW* item);
  ZV_LOCAL LRESULT NextItem(int after, UINT flags) const;
  ZV_LOCAL LRESULT FindRow(int after, const LVFINDINFOW* info);
  ZV_LOCAL LRESULT SortRows(PFNLVCOMPARE compare, LPARAM data);
  ZV_LOCAL LRESULT WriteExtendedStyle(DWORD mask, DWORD style);
  ZV_LOCAL CImageList*& ImageListSlot(int which);
  ZV_LOCAL CImageList* ApplyImageList(int which, CImageList* list);
  ZV_LOCAL int ApplyHotItem(int row);
  ZV_LOCAL LRESULT GeometryMessage(UINT message, WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT ReadItemRect(int row, RECT* rect);
  ZV_LOCAL LRESULT ReadSubItemRect(int row, RECT* rect);
  ZV_LOCAL LRESULT ScrollIntoView(int row);
  ZV_LOCAL QString CellText(int row, int column);
  bool ValidRow(int row) const { return row >= 0 && row < int(m_rows.size()); }
  // A row and a column of it (column 0 when there are no columns).
  ZV_LOCAL bool ValidCell(int row, int column) const;
  int ColumnCount() const { return int(m_columns.size()); }
  bool ValidColumn(int column) const { return column >= 0 && column < ColumnCount(); }
  ZV_LOCAL std::vector<int> DisplayOrder();
  ZV_LOCAL int ColWidth(int column);
  ZV_LOCAL int ColumnLeft(int column);
  ZV_LOCAL int TotalWidth();
  ZV_LOCAL RECT RowBounds(int row);
  ZV_LOCAL void ColumnZeroParts(int row, RECT* state, RECT* icon, RECT* label);
  ZV_LOCAL RECT SubItemRect(int row, int column, int code);
  ZV_LOCAL int HitTestRow(LVHITTESTINFO* info, bool subItems);
  ZV_LOCAL void SetRowState(int row, UINT state, UINT mask);
  ZV_LOCAL void SelectOnly(int row);
  ZV_LOCAL void MoveFocus(int row);
  ZV_LOCAL void ToggleCheck(int row);
  ZV_LOCAL void ScrollTo(int top);
  ZV_LOCAL void LayoutHeader();
  ZV_LOCAL void UpdateScrollBar();
  ZV_LOCAL void OnScrollAction(int action);
  // The right edge of the rows: the client's, less a shown scroll bar.
  ZV_LOCAL int RowsRight() const;

  std::unique_ptr<CHeaderCtrl> m_ownHeader;
  CHeaderCtrl* m_header = nullptr;
  std::vector<Column> m_columns;
  std::vector<Row> m_rows;
  DWORD m_exStyle = 0;
  CImageList* m_small = nullptr;
  CImageList* m_stateImages = nullptr;
  CImageList* m_normal = nullptr;
  COLORREF m_bkColour;
  QScrollBar* m_vbar = nullptr;
  int m_top = 0;
  int m_scrollX = 0;
  int m_hot = -1;
  int m_selectedColumn = -1;
  int m_pendingEdit = -1;
  std::unique_ptr<Painter> m_painter;
  std::unique_ptr<LabelEditor> m_labels;
};
