// The toolbar of group, lecture and discussion windows.
#pragma once

#include "lookkit/dor_toolbar_ctrl.h"

class CGroupToolBar : public CDORToolBarCtrl {
 public:
  using CDORToolBarCtrl::Create;
  // Creates the bar once and fills it for the mode (1 group or lecture, 3 discussion); the
  // teaching flag adds the lesson button of mode 1.
  BOOL Create(CWnd* parent, int mode, BOOL teaching, const RECT& rect);
  // Rebuilds buttons and texts; pictures of an earlier fill stay first.
  void Fill(int mode);
  void ApplyColours();
};
