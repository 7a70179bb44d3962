// The toolbar's painting: everything is drawn off screen while the background is erased, then
// copied. The toolbar's paint steps are virtual and a derived toolbar may replace any of them,
// so each step here calls the next through the toolbar.
#pragma once

#include "lookkit/dor_toolbar_ctrl.h"
#include "port/visibility.h"

class ZV_LOCAL CDORToolBarCtrl::Painter {
 public:
  explicit Painter(CDORToolBarCtrl& bar) : m_bar(bar) {}

  BOOL PaintAll(CDC* dc, const RECT& rect);
  void PaintBackground(CDC* dc, const RECT& rect);
  void PaintGripper(CDC* dc);
  void PaintButtons(CDC* dc);
  void DrawItem(CDC* dc, tagDORButtonInfo* button);
  BOOL PrepareButtonState(tagDORButtonInfo* button, tagButtonPaintInfo* info);
  void DrawButtonBk(CDC* dc, tagButtonPaintInfo* info);
  void DrawButtonBorder(CDC* dc, const tagButtonPaintInfo* info, COLORREF colour);
  void DrawButtonFore(CDC* dc, tagButtonPaintInfo* info);
  void PaintDropDownArrow(CDC* dc, const RECT& area, const RECT& button, COLORREF colour, int state);
  void PaintTiles(CDC* dc, const CDib* image, const RECT& rect, int mode, int first, int last, int edge, int cut);

 private:
  void PaintSeparator(CDC* dc, const tagDORButtonInfo& button);

  CDORToolBarCtrl& m_bar;
};
