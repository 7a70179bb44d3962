// The flat edit of the main window's own nickname: a thinner frame, offset up and to the
// left, in the flat edit's colours.
#pragma once

#include "lookkit/flat_edit.h"
#include "port/visibility.h"

class ZV_TEST_API CNickNameEdit : public CFlatEdit {
 public:
  // The frame's rectangle for a client rectangle: 2 pixels out on the left, 4 on the top,
  // 1 on the right and bottom.
  static CRect FrameRect(const CRect& client);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
