// The label beside the selection that shows its size: white text on black in a 1-pixel
// frame. It never takes the focus.
#pragma once

#include "port/ui/wnd.h"
#include "port/visibility.h"

namespace camera {

class ZV_TEST_API CSelSizeLabel : public CWnd {
 public:
  BOOL CreateLabel(CWnd* parent);
  // The text and the width it needs; position and height stay.
  void SetSizeText(const QString& text);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace camera
