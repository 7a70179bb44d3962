// The owner-drawn list of the contact picker: folders (buddy folders or groups) with people
// under them, small heads, multi-selection with Ctrl and Shift, and window messages to the
// parent instead of hook operations. The left list offers people, the right list holds the
// chosen ones.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QPointer>
#include <QString>

#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class QScrollBar;

namespace homedeck::picker {
class PickerServices;
}

struct tagSelectItem {
  DWORD uin = 0;
  QString text;
  CRect rowRect;
  int ownerValue1 = -1;
  int status = 255;
  int sourceId = 0;
  int kind = 0;
  int ownerValue2 = 0;
};

struct tagSelectFolder {
  int folderId = 0;
  int collapsed = 1;
  QString name;
  std::vector<tagSelectItem> items;
  CRect headerRect;
  int buddyFolder = 0;
  int hasHeader = 1;
};

class ZV_TEST_API CGroupSelectList : public CWnd {
 public:
  // Messages to the parent.
  static constexpr UINT kSourceActivated = 2025;  // wParam 0
  static constexpr UINT kSourceSelected = 2026;   // wParam: std::vector<DWORD>* during the call
  static constexpr UINT kChosenActivated = 2027;  // wParam 0
  static constexpr UINT kChosenSelected = 2028;   // wParam: number of selected pairs
  // A key forwarded by the dialog, key code in wParam.
  static constexpr UINT kForwardedKey = 1133;
  // An entry RemoveSelected keeps.
  static constexpr int kKeptEntry = 2;
  static constexpr int kHeaderHeight = 27;
  static constexpr int kFirstRowTop = 2;
  static constexpr int kItemLeft = 16;
  static constexpr DWORD kMarkedUin = 0x7FFFFFFF;  // drawn in red

  explicit CGroupSelectList(std::shared_ptr<homedeck::picker::PickerServices> services);
  ~CGroupSelectList() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The folder's index (at the end); repaints.
  int AddFolder(const QString& name, int folderId, int collapsed, int buddyFolder, int hasHeader);
  // The item's index in its folder, or -1 when no folder has the id. No repaint.
  int AddItem(int folderId, const QString& text, int ownerValue1, int kind, int ownerValue2, BOOL sort, DWORD uin);
  void SetInitialUins(const std::vector<DWORD>& uins);
  bool IsInitialUin(DWORD uin) const;
  // Selected items in selection order, a header standing for its folder's items; each Uin once.
  void GetSelectedItems(std::vector<tagSelectItem>& items) const;
  // Appends the items whose Uins the first folder lacks; repaints.
  void AddItemsToFirstFolder(const std::vector<tagSelectItem>& items);
  // Removes the first item of each selected Uin unless it is a kept entry; clears the selection.
  void RemoveSelected();
  virtual void DrawFolder(tagSelectFolder& folder, CDC* dc, int index);

  // (folder, item) at a client point; item -1 for a header; (-1, -1) for nothing.
  std::pair<int, int> HitTest(POINT point) const;
  void Layout();

  int m_scrollOffset = 0;
  int m_contentHeight = 0;
  int m_rowHeight = 20;
  int m_showHeaders = 1;
  int m_leftMargin = 2;
  int m_headSize = 16;
  COLORREF m_headerTextColour = 0;
  int m_sourceList = 1;
  int m_anchorFolder = -1;
  int m_anchorItem = -1;
  int m_activated = 0;
  std::vector<tagSelectFolder> m_folders;
  std::vector<std::pair<int, int>> m_selection;
  std::vector<DWORD> m_initialUins;

  int ClientWidth() const;
  int ClientHeight() const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnCreate();
  void OnPaint(CDC* dc);
  void DrawHeader(tagSelectFolder& folder, CDC* dc, int index);
  void DrawItem(tagSelectItem& item, CDC* dc);
  void OnLButtonDown(WPARAM keys, POINT point);
  void OnLButtonUp(POINT point);
  void OnRButtonUp(POINT point);
  void OnDoubleClick(POINT point);
  void OnKey(UINT key);
  void MoveSelection(bool down);
  void ScrollIntoView(const CRect& rect);
  void ScrollBy(int delta);
  void OnVScroll(UINT code, int position);
  void UpdateScrollRange();
  void SortFolder(tagSelectFolder& folder);
  void NotifySelection();
  bool IsSelected(int folder, int item) const;
  void Select(int folder, int item);
  bool BandMeets(const CRect& rect) const;
  LRESULT SendParent(UINT message, WPARAM wParam);

  std::shared_ptr<homedeck::picker::PickerServices> m_services;
  CFont m_font;
  CImageList m_arrows;
  QPointer<QScrollBar> m_bar;
};
