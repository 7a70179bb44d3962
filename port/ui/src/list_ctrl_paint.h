// The report list's painting: the background colour and picture, then the rows through the
// custom drawing stages around the control's own cells, or the owner's DrawItem for every row.
#pragma once

#include <QImage>

#include "port/ui/list_ctrl.h"
#include "port/visibility.h"

class ZV_LOCAL CListCtrl::Painter {
 public:
  // The list owns its painter and outlives it.
  explicit Painter(CListCtrl& list) : m_list(list) {}

  void Paint(CDC* dc);
  void EraseBackground(CDC* dc);
  LRESULT SetBkImage(const LVBKIMAGEW* image);

 private:
  LRESULT CustomDraw(CDC* dc, DWORD stage, int row, int column, const RECT& rect, COLORREF* text, COLORREF* back);
  void PaintCell(CDC* dc, int row, int column, const RECT& cell, COLORREF text, COLORREF back);
  void DrawCheck(CDC* dc, const RECT& rect, bool checked);

  CListCtrl& m_list;
  QImage m_bkImage;
  bool m_bkTile = false;
};
