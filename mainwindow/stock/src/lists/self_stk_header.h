// The own-stock list's column header: owns the column set, lays it out on size, and holds
// the sort state that column clicks change. The sheet keeps the window hidden, so it paints
// nothing; the list pages use its column positions and sort state. The column under the
// pointer is lit and its tip shown.
#pragma once

#include <functional>

#include "lists/self_stk_columns.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "shared/service_source.h"

namespace homedeck::stock {

inline constexpr UINT kIdSelfStkHeader = 26114;

class ZV_TEST_API CSelfStkHeader : public CWnd {
 public:
  // 0 custom order (no arrow), 1 down arrow, 2 up arrow.
  enum SortState { kCustomOrder = 0, kSortDown = 1, kSortUp = 2 };

  explicit CSelfStkHeader(ServiceSource services);

  // One market index's figures as the stock panel formats them.
  struct IndexQuote {
    QString name, price, change;
    LONG changeValue = 0;
  };
  // The stock panel's formatter of its two index records (market type, code, preset name).
  std::function<IndexQuote(DWORD market, const QString& code, const QString& name)> formatIndexQuote;

  SelfStkColumnSet& Columns() { return m_columns; }
  const SelfStkColumnSet& Columns() const { return m_columns; }
  int GetSortState() const { return m_sortState; }
  void SetSortState(int state) { m_sortState = state; }
  // Loads the stored column set, or shows the whole catalogue when there is none.
  void LoadColInfo();
  bool SaveColInfo();

  // A click on a shown column: cycles the sort on it; the name column restores the custom
  // order. Then the owner re-sorts its pages.
  void ClickColumn(int index);
  // The column menu's command for catalogue column `item` (0-based): shows a hidden column
  // or hides a shown one while more than 3 remain. Answers whether the set changed.
  bool ToggleColumn(int item);
  // Called after a click re-sort is due (the sheet's ResortAllPages).
  std::function<void()> resortPages;
  // Shows the tip of the column under the pointer (empty: none).
  std::function<void(const QString&)> showTip;

  int HotColumn() const { return m_hot; }
  // Whether a column drag holds the mouse capture.
  bool Captured() const { return m_captured; }
  bool OverflowHot() const { return m_overflowHot; }
  // The tip column's tip while the column is wholly visible, else empty.
  QString TipText() const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Relayout();
  void Paint(CDC* dc);
  void PaintIndexRow(CDC* dc, const CRect& row, DWORD market, const QString& code, const QString& name);
  CRect OverflowRect() const;
  void OnMouseMove(POINT point);
  void OnMouseLeave();
  void SetTipColumn(int column);
  void OnLeftDown(POINT point);
  void OnDragMove(POINT point);
  void OnLeftUp(POINT point);
  void ClearDrag();
  // The dragged column's underline and the drop target's frame, while the drag holds the capture.
  void PaintDragMarks(CDC* dc, const CRect& client);
  void ShowColumnMenu(POINT point);
  // Where a column dragged from `source` lands when dropped at `point`; -1 nowhere.
  int DropTarget(int source, POINT point) const;

  ServiceSource m_services;
  SelfStkColumnSet m_columns;
  int m_sortState = kCustomOrder;
  CBitmap m_background, m_hotColumn, m_arrowUp, m_arrowDown, m_overflow, m_overflowLit;
  int m_hot = -1;
  bool m_overflowHot = false;
  bool m_tracking = false;
  int m_tipColumn = -1;
  int m_pressed = -1;
  bool m_dragArmed = false;
  bool m_dragging = false;
  bool m_captured = false;
  int m_dragSource = -1;
  int m_dropTarget = -1;
  POINT m_pressPoint{};
  CFont m_captionFont, m_indexNameFont, m_indexValueFont;
};

}  // namespace homedeck::stock
