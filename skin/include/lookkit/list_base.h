// Features added to a report list that derives from both CListCtrl and CListBase: columns
// the application hides, shows, enables and disables while it keeps addressing every column
// by its own stable (logical) index; a private record per item with the application's item
// data and each sub-item's text, so hidden columns keep their contents; sort column and
// direction with header arrows and a tinted sort column; the column layout saved in the
// application's profile; owner drawing with hot tracking, check boxes and label editing.
// The list hands its messages to the On… handlers; each translates logical to physical
// column indexes and lets the control do its part through Default.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "port/ui/commctrl.h"
#include "port/visibility.h"

class CDC;
class CListCtrl;
class CMenu;

namespace lookkit {
class ListTipWindow;
}

class ZV_API CListBase {
 public:
  enum VISUAL_STYLE { Unknown = 0, NotPresent = 1, Present = 2 };
  ZV_LOCAL static int m_winver;
  ZV_LOCAL static VISUAL_STYLE m_visualStyle;
  static constexpr int m_iFirstColXOff = 2;
  static constexpr int m_iNextColXOff = 6;
  static constexpr int m_iColumnSeparatorWidth = 2;

  ZV_LOCAL explicit CListBase(CListCtrl* list);
  ZV_LOCAL virtual ~CListBase();
  CListBase(const CListBase&) = delete;
  CListBase& operator=(const CListBase&) = delete;

  // --- Columns -------------------------------------------------------------------------
  int GetColumnCount() const { return int(m_columns.size()); }
  // An index out of range is refused (false).
  ZV_LOCAL int IsColumnEnabled(int column) const;
  ZV_LOCAL bool EnableColumn(int column, bool enable);
  ZV_LOCAL void EnableColumnHiding(int column, bool enable);
  ZV_LOCAL bool ShowColumn(int column, bool show);
  ZV_LOCAL bool IsColumnShown(int column) const;
  void EnableColumnSeparators(int enable) { m_columnSeparators = enable; }
  ZV_LOCAL int KeepLabelLeft(int keep = 1);
  void EnableSortIcon(bool enable = true, int sortColumn = 0);
  void SetSortColumn(int column);
  int GetSortColumn() const { return m_sortColumn; }
  int GetSortType() const { return m_sortType; }
  ZV_LOCAL int ColorSortColumn(bool enable = true, int sortColumn = 0);
  COLORREF SortColour() const { return m_sortColour; }
  void EnableExplorerStyle() {}
  void EnableSubItemTips(int enable) { m_subItemTips = enable; }
  void SetHasExtendIcon(int column) {
    m_hasExtendIcon = true;
    m_extendIconColumn = column;
  }

  // Positions are index + 1; 0 is none.
  ZV_LOCAL std::uintptr_t GetFirstCheckedItemPosition();
  ZV_LOCAL int GetNextCheckedItem(std::uintptr_t& position);

  // --- Saved layout: n, sort column, then per column shown flag, width and order. ------
  ZV_LOCAL QByteArray GetState() const;
  ZV_LOCAL int SetState(const QByteArray& state);
  ZV_LOCAL int SaveState(const QString& section, const QString& entry) const;
  ZV_LOCAL int RestoreState(const QString& section, const QString& entry);

  ZV_LOCAL int IsSubItemWidthSufficient(int item, int subItem, const QString& text);

  // --- Drawing hooks ---------------------------------------------------------------------
  virtual void DrawExtendIcon(int item, CDC* dc, int x, int y) = 0;
  virtual void DrawSmallIcon(CDC* dc, LVITEMW* item, const RECT& rect);
  virtual void DrawStateIcon(CDC* dc, LVITEMW* item, const RECT& rect);
  virtual void DrawSubItemText(CDC* dc, LVITEMW* item, LVCOLUMNW* column, RECT& rect);
  // The application tip of one sub-item (info tips with sub-item tips); setting
  // `showAsLabel` shows the text in the label tip over the cell instead. Empty by default.
  virtual QString GetToolTip(int item, int subItem, UINT hitFlags, BOOL& showAsLabel);
  // The application tip of a whole item (info tips without sub-item tips); empty by default.
  virtual QString GetToolTip(int item);

  // --- Tips: the application tip (after the initial delay, at the cursor) and the label tip
  // (at once, over a label too narrow for its text). Made when the list window is attached.
  ZV_LOCAL void InitializeSubCtrls();
  ZV_LOCAL lookkit::ListTipWindow* ApplicationTip() const;
  ZV_LOCAL lookkit::ListTipWindow* LabelTip() const;
  ZV_LOCAL int TipItem() const;
  ZV_LOCAL int TipSubItem() const;

  // --- Message handlers (the list calls them) ---------------------------------------------
  ZV_LOCAL LRESULT OnInsertColumn(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnDeleteColumn(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnGetColumn(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnSetColumn(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnGetColumnWidth(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnSetColumnWidth(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnGetColumnOrderArray(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnSetColumnOrderArray(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnInsertItem(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnDeleteItem(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnDeleteAllItems(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnGetItem(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnSetItem(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnGetItemText(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnSetItemText(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnFindItem(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnGetSubItemRect(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnHitTest(UINT message, WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnSortItems(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL LRESULT OnSetExtendedStyle(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetExtendedStyle() const { return LRESULT(m_extendedStyle); }
  ZV_LOCAL LRESULT OnSetBkColor(WPARAM wParam, LPARAM lParam);
  // With a picture the rows become transparent; the colour comes back when it goes away.
  ZV_LOCAL LRESULT OnSetBkImage(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL void OnSysColorChange();
  // Reflected notifications; TRUE when handled, with *result.
  ZV_LOCAL BOOL OnGetdispinfo(NMHDR* header, LRESULT* result);
  ZV_LOCAL BOOL OnColumnclick(NMHDR* header, LRESULT* result);
  ZV_LOCAL BOOL OnEndLabelEdit(NMHDR* header, LRESULT* result);
  ZV_LOCAL LRESULT OnCustomDraw(NMHDR* header);
  // Before the list's reflection: a column click reports the logical column.
  ZV_LOCAL void TranslateColumnClick(NMHDR* header);
  // Header notifications; TRUE when handled.
  ZV_LOCAL BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  ZV_LOCAL BOOL OnContextMenu(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL BOOL OnCommand(WPARAM wParam);
  void DrawItem(DRAWITEMSTRUCT* draw);
  ZV_LOCAL void OnMouseMove(WPARAM wParam, LPARAM lParam);
  ZV_LOCAL void OnMouseLeave();
  ZV_LOCAL void OnMouseWheel();
  ZV_LOCAL void OnSetFocus();
  ZV_LOCAL void OnKillFocus();
  ZV_LOCAL BOOL OnButtonPress(UINT message, WPARAM wParam, LPARAM lParam);
  ZV_LOCAL BOOL OnKeyDown(WPARAM wParam);
  ZV_LOCAL void OnKeyUp(WPARAM wParam);
  ZV_LOCAL void OnPaint(CDC* dc);
  ZV_LOCAL void OnDestroy();

  int HotItem() const { return m_hotItem; }

 protected:
  // The control's own handling of a message.
  virtual LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  CListCtrl* m_list;

 private:
  struct ColumnRecord;
  struct SubItem;
  struct ItemRecord;
  // The jobs the list base hands over: each works on the list base it is given.
  class Tips;
  class Painter;
  class SavedLayout;
  ZV_LOCAL int PhysicalIndex(int logical) const;
  ZV_LOCAL int LogicalIndex(int physical) const;
  ZV_LOCAL int PhysicalOrder(int logicalOrder) const;
  ZV_LOCAL int LogicalOrder(int physicalOrder) const;
  ZV_LOCAL bool Shown(int logical) const;
  ZV_LOCAL bool OwnerDrawn() const;
  ZV_LOCAL bool OwnerData() const;
  ZV_LOCAL bool SortedStyle() const;
  ZV_LOCAL ItemRecord* Record(int item) const;
  ZV_LOCAL void Hide(int column);
  ZV_LOCAL void Redisplay(int column);
  ZV_LOCAL void SetSortIcon();
  ZV_LOCAL void MoveOrder(int column, int newOrder);
  ZV_LOCAL void JustifyFirstColumn(int format);
  ZV_LOCAL void UpdateHot(POINT point);
  ZV_LOCAL void ToggleChecks(int item);

  std::vector<std::unique_ptr<ColumnRecord>> m_columns;
  std::vector<ItemRecord*> m_allRecords;
  int m_hideableColumns = 0;
  int m_firstColumnJustification = 0;
  int m_keepLabelLeft = 0;
  int m_columnSeparators = 0;
  int m_sortColumn = 0;
  int m_sortType = 1;
  int m_sortIcon = 0;
  int m_colorSortColumn = 0;
  COLORREF m_sortColour = 0;
  PFNLVCOMPARE m_compare = nullptr;
  LPARAM m_compareParam = 0;
  bool m_sortIdle = true;
  DWORD m_extendedStyle = 0;
  int m_subItemTips = 0;
  int m_hotItem = -1;
  bool m_hasExtendIcon = false;
  int m_extendIconColumn = 0;
  bool m_insideEndEdit = false;
  bool m_insideDispInfo = false;
  bool m_controlHeld = false;
  COLORREF m_hotColour;
  // Background.
  BYTE m_bkImageSet = 0;
  BYTE m_bkColourSaved = 0;
  COLORREF m_savedBkColour = 0;
  BYTE m_colourSetByUser = 0;
  int m_stateIconOffset = 4;
  std::unique_ptr<Tips> m_tips;

  ZV_LOCAL static int CompareFunc(LPARAM first, LPARAM second, LPARAM self);
};
