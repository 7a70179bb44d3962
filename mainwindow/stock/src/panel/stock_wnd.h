// The chosen-stock window of the ask-a-question dialog: each chosen stock as a cell with its
// name and its code in parentheses, three cells to a row; a small delete button over the cell
// under the pointer removes it.
#pragma once

#include <vector>

#include <QString>

#include "lookkit/button_ex.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "questions/chosen_stock.h"

// Stretches the whole bitmap into the rectangle.
ZV_TEST_API void DrawBitmapStretched(CBitmap& bitmap, const CRect& rect, CDC* dc);

class ZV_TEST_API CStockWnd : public CWnd {
 public:
  static constexpr UINT kDeleteId = 6003;
  static constexpr int kCellWidth = 144;
  static constexpr int kCellHeight = 18;

  // The entry's rectangle is its cell, laid out at each paint.
  using Entry = homedeck::stockpanels::StockEntry;

  CStockWnd();
  ~CStockWnd() override;

  void AddEntry(const Entry& entry);
  // Copies the first entry's code and name; 0 (outputs untouched) without entries.
  int GetFirstEntry(QString& code, QString& name) const;
  void Clear();

  const std::vector<Entry>& Entries() const { return m_entries; }
  int HoveredEntry() const { return m_hovered; }
  CButtonEx& DeleteButton() { return m_delete; }
  // The cell of the entry at `index` as the layout places it.
  static CRect CellOf(int index);

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout();
  void Paint(CDC* dc);
  int EntryAt(CPoint point) const;
  void RepaintBand(int index);
  void OnMouseMove(CPoint point);
  void OnHover(CPoint point);

  std::vector<Entry> m_entries;
  CButtonEx m_delete;
  CBitmap m_hover;
  CFont m_font;
  int m_hovered = -1;
  int m_current = -1;
};
