// One own-stock folder's list: two-line quote cards of its stocks, kept in the folder's
// custom order or the sort band's column order; changes arrive as the service's notifications.
#pragma once

#include <memory>
#include <optional>

#include "lists/my_base_list.h"
#include "lists/stock_list_rules.h"
#include "port/ui/gdi.h"

namespace homedeck::stock {

class CSelfStkListSheet;
class CStkListDropTarget;
class CStockMiniCardDlg;
class StockSortStrip;

inline constexpr UINT kIdFirstListPage = 26128;
inline constexpr int kStockItemHeight = 45;

class ZV_TEST_API CSelfStkListPage : public CMyBaseList {
 public:
  CSelfStkListPage(DWORD folder, CSelfStkListSheet& sheet, StockListSource& source, StockSortStrip* strip);
  ~CSelfStkListPage() override;

  DWORD Folder() const { return m_rules.Folder(); }
  const std::vector<StockKey>& Items() const { return m_rules.Items(); }
  // After the window exists: reads and sorts the folder.
  void Initialise();
  void LoadStocks();
  void SortStocks();
  // Re-sorts, keeping the selected stock selected.
  void ResortStocks();
  void ApplyStockChanges(IBaseArray* changes);
  // Repaints the stocks whose ids are listed (dwords), and the mini card while it is shown.
  void UpdateQuotes(IBaseArray* ids);
  bool SelectStock(const StockKey& key, bool scroll, bool redraw);
  void EnsureVisible(int index, bool partial) override;
  // A scroll request made while detached, replayed when the sheet shows the page.
  void ReplayPendingScroll();
  CStockMiniCardDlg& MiniCard() { return *m_card; }
  // The item under the pointer and the state of its delete button (0 none, 1 normal,
  // 2 hover, 3 pressed).
  int HotItem() const { return m_hot; }
  int DeleteButtonState() const { return m_deleteState; }
  CRect DeleteButtonRect(int index) const;
  // The row a drag over a client point aims at (the last row below them all); at the first
  // or last visible row the list scrolls one row on and aims at that one.
  int DragOver(POINT point);
  // The page's own drag ended over a point: the dragged stock moves to the target's place.
  bool DropOwnDrag(int dragged, POINT point);
  CStkListDropTarget& DropTarget() { return *m_dropTarget; }
  // The tooltip of a row: its name and code.
  QString ToolTipText(int index) const;
  // Back to the folder's custom order: clears the header's and the sort band's sort.
  void RestoreDefaultOrder();
  // The context menu at a client point: the item menu for the focus item when the point is
  // on an item, else the list's own menu; runs the chosen command.
  void ShowContextMenu(POINT point);
  // The stored scroll positions while the page is hidden.
  int storedHorz = 0;
  int storedVert = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void DrawItem(DRAWITEMSTRUCT* item) override;
  void DrawBackground(CDC* dc, const CRect& clip) override;
  void DrawForeground(CDC* dc, const CRect& clip) override;

 private:
  StockSortOrder Order() const;
  void RunItemCommand(UINT command, const StockKey& key, const std::vector<std::pair<DWORD, QString>>& others);
  void LoadBitmaps();
  void OnMouseMove(POINT point);
  void OnLeftUp(POINT point);
  void DeleteStockByButton();
  void StartDrag(int item);

  CSelfStkListSheet& m_sheet;
  StockListSource& m_source;
  StockSortStrip* m_strip;
  StockListRules m_rules;
  std::optional<std::pair<int, bool>> m_pendingScroll;
  std::unique_ptr<CStockMiniCardDlg> m_card;
  CFont m_cellFont;
  CBitmap m_rowEven, m_rowOdd, m_rowHot, m_rowFocus;
  CBitmap m_delete[3];  // normal, hover, pressed
  CBitmap m_veil;
  int m_hot = -1;
  int m_deleteState = 0;
  bool m_tracking = false;
  bool m_buttonHeld = false;
  bool m_dragging = false;
  POINT m_pressPoint{};
  int m_pressItem = -1;
  std::unique_ptr<CStkListDropTarget> m_dropTarget;
};

}  // namespace homedeck::stock
