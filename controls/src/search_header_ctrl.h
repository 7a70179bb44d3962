// The skinned header of the stock search list: a stretched background, a 2-pixel splitter
// picture between items, centred item texts, 19 pixels high, no divider dragging.
#pragma once

#include "port/ui/gdi.h"
#include "port/ui/header_ctrl.h"

class CSearchHeaderCtrl : public CHeaderCtrl {
 public:
  static constexpr int kHeight = 19;

  CSearchHeaderCtrl();
  void DrawItem(DRAWITEMSTRUCT* item) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(CDC* dc);

  CBitmap m_background;
  CBitmap m_splitter;
  COLORREF m_face;
  COLORREF m_text;
};
