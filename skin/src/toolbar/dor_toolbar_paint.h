// The toolbar's painting: everything is drawn off screen while the background is erased, then
// copied. The toolbar's paint steps are virtual and a derived toolbar may replace any of them,
// so each step here calls the next through the toolbar.
#pragma once

#include "lookkit/dor_toolbar_ctrl.h"
#include "port/visibility.h"

class ZV_LOCAL CDORToolBarCtrl::Painter {
 public:
  explicit Painter(CDORToolBarCtrl& bar) : m_bar(bar) {}

  BOOL paintAll(CDC* dc, const RECT& rect);
  void paintBackground(CDC* dc, const RECT& rect);
  void paintGripper(CDC* dc);
  void paintButtons(CDC* dc);
  void drawItem(CDC* dc, tagDORButtonInfo* button);
  BOOL prepareButtonState(tagDORButtonInfo* button, tagButtonPaintInfo* info);
  void drawButtonBk(CDC* dc, tagButtonPaintInfo* info);
  void drawButtonBorder(CDC* dc, const tagButtonPaintInfo* info, COLORREF colour);
  void drawButtonFore(CDC* dc, tagButtonPaintInfo* info);
  void paintDropDownArrow(CDC* dc, const RECT& area, const RECT& button, COLORREF colour, int state);
  void paintTiles(CDC* dc, const CDib* image, const RECT& rect, int mode, int first, int last, int edge, int cut);

 private:
  void paintSeparator(CDC* dc, const tagDORButtonInfo& button);

  CDORToolBarCtrl& m_bar;
};
