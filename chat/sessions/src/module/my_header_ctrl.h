// The flat list header of the stock side panel: a plain strip of one colour, whatever items
// it holds. Columns can be neither clicked nor resized; the pointer becomes a hand over the
// strip's link area.
#pragma once

#include "port/ui/header_ctrl.h"
#include "port/visibility.h"

class ZV_TEST_API CMyHeaderCtrl : public CHeaderCtrl {
 public:
  static constexpr COLORREF kFace = RGB(226, 229, 234);
  // The area in which the pointer becomes a hand, in client coordinates.
  static constexpr RECT kHandArea{85, 2, 160, 18};

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
