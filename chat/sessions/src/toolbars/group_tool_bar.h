// The toolbar of group, lecture and discussion windows.
#pragma once

#include <array>
#include <memory>

#include "lookkit/dor_toolbar_ctrl.h"
#include "port/visibility.h"

class ZV_TEST_API CGroupToolBar : public CDORToolBarCtrl {
 public:
  CGroupToolBar();
  ~CGroupToolBar() override;
  using CDORToolBarCtrl::Create;
  // Creates the bar once and fills it for the mode (1 group or lecture, 3 discussion); the
  // teaching flag adds the lesson button of mode 1.
  BOOL Create(CWnd* parent, int mode, BOOL teaching, const RECT& rect);
  // Rebuilds buttons and texts; pictures of an earlier fill stay first.
  void Fill(int mode);
  // Fills mode 1 again with or without the lesson button, placed at `rect`.
  void Rebuild(BOOL teaching, const RECT& rect);
  void ApplyColours();

 private:
  BOOL m_teaching = FALSE;
  std::array<std::unique_ptr<CImageList>, 4> m_pictures;  // normal, hot, pressed, disabled
};
