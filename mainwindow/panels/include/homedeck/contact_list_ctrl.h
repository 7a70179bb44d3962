// The owner-drawn list behind the buddy, group, recent and discussion panels: folder rows
// with items under them, drawn into an off-screen image and scrolled by the skinned bar.
// The panels derive from it, set the list mode once, read and write rows and items directly
// and override the hooks through which the list tells them what the user did.
#pragma once

#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QPointer>
#include <QString>

#include "port/types.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CBitmap;
class QScrollBar;
class CDC;
class CFont;
class CImageList;
class CToolTipCtrl;
struct IBaseArray;

namespace homedeck::list {
class ContactListInput;
}

struct tagListItem {
  DWORD id = 0;
  QString text;
  CRect rowRect;
  CRect longNickRect;
  int headIndex = -1;
  int flashFlag = 0;
  int flashPhase = 0;
  int prevFlashPhase = 0;
  int status = 0;
  int kind = 1;
  DWORD sortKey = 0;
  CRect miniBlogIconRect;
  CRect miniBlogTextRect;
  int miniBlogHover = 0;
  int miniBlogMark = 0;  // 0 none, 1 animating, 2 finished
  int miniBlogTicks = 0;
  BYTE memberFlag = 0;
  int permission = 0;
};

struct tagListFolder {
  CWnd* window1 = nullptr;
  CRect window1Rect;
  CWnd* window2 = nullptr;
  CRect window2Rect;
  CWnd* window3 = nullptr;
  CRect window3Rect;
  int folderId = 0;
  int collapsed = 0;
  QString name;
  std::vector<tagListItem> items;
  CRect headerRect;
  int blinkToggle = 0;
  int flashMark = 0;
  int hasHeader = 1;

  // The first hosted window in slot order 1, 2, 3; null when none.
  CWnd* FirstWindow() const { return window1 ? window1 : window2 ? window2 : window3; }
  bool HostsWindow() const { return FirstWindow() != nullptr; }
};

class ZV_TEST_API CContactListCtrl : public CWnd {
 public:
  // List modes.
  static constexpr int kContactMode = 0;
  static constexpr int kGroupMode = 1;
  static constexpr int kRecentMode = 2;
  static constexpr int kDiscussMode = 3;
  // Item kinds.
  static constexpr int kPersonItem = 1;
  static constexpr int kGroupItem = 2;
  static constexpr int kDiscussItem = 3;
  // Timers of the window.
  static constexpr UINT_PTR kBlinkTimer = 100;
  static constexpr UINT kBlinkPeriod = 200;
  static constexpr UINT_PTR kDragTimer = 101;
  static constexpr UINT kDragDelay = 500;
  static constexpr UINT_PTR kClickTimer = 1109;
  static constexpr UINT_PTR kMiniBlogTimer = 20000;
  static constexpr UINT kMiniBlogPeriod = 250;
  static constexpr UINT_PTR kToolId = 19066;
  // Geometry.
  static constexpr int kFirstRowTop = 2;
  static constexpr int kHeaderHeight = 27;
  static constexpr int kWindowHeaderHeight = 23;
  static constexpr int kScrollBarWidth = 14;

  // Over the platform core's services.
  CContactListCtrl();
  // The list's helpers find their services through `GetServices`.
  explicit CContactListCtrl(ServiceSource services);
  ~CContactListCtrl() override;

  // --- Hooked and overridable operations, in slot order ---------------------------------
  // Returns the number of rows minus one (after sorting not necessarily the row's index).
  virtual int AddFolder(const QString& name, int folderId, int collapsed, int hasHeader, CWnd* window3 = nullptr,
                        CWnd* window1 = nullptr, CWnd* window2 = nullptr);
  // The item's index in its row before sorting, or -1 (merged into an existing item, or no
  // row with the folder id).
  virtual int AddItem(int folderId, const QString& text, int headIndex, DWORD id, int kind, DWORD sortKey,
                      BYTE memberFlag, int permission);
  virtual void OnItemDblClick(int folder, int item) {}
  virtual void OnItemRClick(int x, int y, int folder, int item) {}
  virtual void OnItemClick(int x, int y, int folder, int item) {}
  virtual void OnFolderRClick(int x, int y, int folder, int item) {}
  virtual void OnFolderToggled(int folder) {}
  virtual void OnBlankRClick(int x, int y) {}
  virtual void OnItemHover(int folder, int item, int x, int y) {}
  virtual void OnItemLeave(int folder, int item, int x, int y) {}
  virtual void OnPointerEnter() {}
  virtual void OnPointerLeave() {}
  virtual void OnItemDropped(int sourceFolder, int sourceItem, int targetFolder) {}
  virtual void DrawFolder(tagListFolder& row, CDC* dc, BOOL pointerOver, int folder);
  virtual void SetHeadMode(int mode);

  // --- Rows and items -------------------------------------------------------------------
  void UpdateFolder(int folderId, const QString& name, int collapsed, BOOL keepCollapse);
  void RemoveAll(BOOL removeRows);
  void RemoveAt(int folder, int item);
  void SetItemText(int folder, int item, const QString& text);
  DWORD GetItemId(int item, int folder) const;
  int GetItemCount(int folder) const;
  bool IsValidFolder(int folder) const;
  bool IsValidItem(int folder, int item) const;
  bool HasWindow1(int folder) const;
  bool HasWindow2(int folder) const;
  bool HasWindow3(int folder) const;
  int FindFolder(int folderId) const;
  bool FindItem(DWORD id, int& folder, int& item) const;
  void StartItemFlash(int item, int folder);
  // The row keeps its flash mark while another of its items still flashes.
  void StopItemFlash(int folder, int item);
  void SortFolder(int folder);
  void SortFolders();
  void ResetAllStatus();
  void ClearMiniBlogMarks(IBaseArray* ids);
  void CollapseAll();

  // --- Drawing --------------------------------------------------------------------------
  void DrawItem(tagListItem& item, CDC* dc, BOOL selfPaint);
  void DrawFolderHeader(tagListFolder& row, CDC* dc, int folder, BOOL selfPaint);
  void DrawHead(tagListItem& item, CDC* dc, BOOL selfPaint);
  void InvalidateItem(int item, int folder, BOOL erase);
  // (folder, item, on-head) at a client point; (-1, -1) when nothing is there.
  void HitTest(POINT point, int& folder, int& item, bool& onHead) const;
  void UpdateScrollRange();
  void LayoutRows();
  void StartMiniBlogTimer();
  // A context over the list's last shown picture, for the blink steps of the panels: what
  // they draw there shows at once, without painting the list again.
  CDC* SelfPaintDC();
  static QString GetStatusIcon(int status);

  // --- State the panels read and write --------------------------------------------------
  std::vector<tagListFolder> m_folders;
  int m_listMode = kContactMode;
  int m_headMode = 2;
  int m_headSize = 40;
  int m_rowHeight = 48;
  int m_leftMargin = 2;
  int m_rightMargin = 2;
  int m_itemIndent = 6;
  int m_scrollOffset = 0;
  int m_contentHeight = 0;
  int m_showHeaders = 1;
  int m_hoverFolder = -1;
  int m_hoverItem = -1;
  int m_pointerFolder = -1;
  int m_pointerItem = -1;
  std::vector<std::pair<int, int>> m_selection;  // first pair = keyboard position
  int m_selectedHeader = -1;
  int m_dragFolder = -1;
  int m_dragItem = -1;
  bool m_dragging = false;
  int m_doubleClicked = 0;
  UINT_PTR m_clickTimer = 0;
  int m_clickFolder = -1;
  int m_clickItem = -1;
  POINT m_clickPoint{};
  std::pair<int, int> m_scrollIntoView{-1, -1};
  COLORREF m_bkColour = 0xFFFFFF;
  COLORREF m_textColour = 0x2F1609;
  CWnd* m_inPlaceEditor = nullptr;
  bool m_redrawSuspended = false;
  int m_headerClicks = 0;
  int m_miniBlogMarks = 0;
  bool m_hoverWasOnItem = false;
  bool m_hoverIsOnItem = false;

  CFont* ListFont() const { return m_font.get(); }
  CToolTipCtrl* GetToolTip() const { return m_toolTip.get(); }
  QScrollBar* GetScrollBar() const;
  // Client size without the scroll bar.
  int ClientWidth() const;
  int ClientHeight() const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  // Where the list and its subclasses find their services.
  const ServiceSource& GetServices() const { return m_services; }
  // Whether content rows from top to bottom meet the part of the list shown.
  bool BandMeets(int top, int bottom) const;
  // An item of (id, kind) already listed (only in the folder of `folderId` when given) takes
  // the new sort key, the head when it is not -1 and the text unless the text is just the
  // number over a stored name; its folder is re-sorted. False when none is listed.
  bool RefreshListedItem(const tagListItem& item, std::optional<int> folderId = std::nullopt);
  // Adds the item to the folder of `folderId`, sorted: the index it was appended at before
  // sorting, or -1 without that folder.
  int AppendItem(int folderId, tagListItem item);

 public:
  // While a batch lasts, rows are not sorted after each addition; each row touched is sorted
  // once when the outermost batch ends, which gives the same order. For loading many items.
  class ItemBatch {
   public:
    explicit ItemBatch(CContactListCtrl& list) : m_list(list) { ++m_list.m_itemBatches; }
    ~ItemBatch() { m_list.EndItemBatch(); }
    ItemBatch(const ItemBatch&) = delete;
    ItemBatch& operator=(const ItemBatch&) = delete;

   private:
    CContactListCtrl& m_list;
  };

 protected:
  // Draws again, on the self-paint surface, the flashing items of open folders and the
  // flash-marked headers of collapsed folders that are in view.
  void RedrawFlashing();

 private:
  // The list's input scrolls through SetScrollPosition.
  friend class homedeck::list::ContactListInput;

  int OnCreate();
  void OnPaint(CDC* dc);
  void OnTimer(UINT_PTR id);
  void SetScrollPosition(int position);
  void OnBarAction(int action);
  void DrawItemTexts(tagListItem& item, CDC* dc);
  void EndItemBatch();
  DWORD SortSelfUin() const;
  // Rows changed without sorting: the next addition to one sorts the whole row.
  void MarkUnordered(int folderId);
  bool IsUnordered(int folderId) const;
  static quint64 ListedKey(DWORD id, int kind) { return (quint64(id) << 32) | quint32(kind); }

  int m_itemBatches = 0;
  std::vector<int> m_batchFolderIds;      // rows a batch left to sort
  std::vector<int> m_unorderedFolderIds;  // rows that may be out of order
  DWORD m_orderedSelf = 0;                // the own number the rows were ordered for
  // (id, kind) of every item added since the rows were last emptied. An item not in it is not
  // listed, so adding it needs no search; one in it may since have been removed.
  std::unordered_set<quint64> m_addedKeys;

  ServiceSource m_services;
  std::unique_ptr<CFont> m_font;
  std::unique_ptr<CImageList> m_arrows;
  std::unique_ptr<CToolTipCtrl> m_toolTip;
  std::unique_ptr<CBitmap> m_frame;    // the picture last shown, client-sized
  std::unique_ptr<CDC> m_selfPaintDC;  // paints on m_frame, so it is declared (and destroyed) after it
  QPointer<QScrollBar> m_bar;          // a child of the window, gone with it
  std::unique_ptr<homedeck::list::ContactListInput> m_input;
};
