// A Qt bar's slider actions reach the window as the WM_VSCROLL its own bar would send, with
// the bar's slider position; actions a window bar has no code for send nothing.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "port/ui/commctrl.h"
#include "port/ui/scroll_action.h"
#include "port/ui/wnd.h"

namespace {

class ScrollRecorder : public CWnd {
 public:
  std::vector<WPARAM> scrolls;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_VSCROLL) scrolls.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(ScrollAction, SendsTheWindowBarsCodeWithTheSliderPosition) {
  ScrollRecorder window;
  ASSERT_TRUE(
      window.CreateEx(0, QStringLiteral("Test"), QStringLiteral("test"), WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0));
  QScrollBar bar;
  bar.setRange(0, 500);
  bar.setSliderPosition(42);
  const struct {
    int action;
    UINT code;
  } cases[] = {
      {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN}, {QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
      {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},   {QAbstractSlider::SliderPageStepSub, SB_PAGEUP},
      {QAbstractSlider::SliderToMinimum, SB_TOP},          {QAbstractSlider::SliderToMaximum, SB_BOTTOM},
      {QAbstractSlider::SliderMove, SB_THUMBTRACK},
  };
  for (const auto& c : cases) {
    window.scrolls.clear();
    EXPECT_TRUE(port::ui::SendScrollAction(window, bar, c.action)) << c.action;
    EXPECT_EQ(window.scrolls, std::vector<WPARAM>{MAKEWPARAM(WORD(c.code), 42)}) << c.action;
  }
  window.scrolls.clear();
  EXPECT_FALSE(port::ui::SendScrollAction(window, bar, QAbstractSlider::SliderNoAction));
  EXPECT_TRUE(window.scrolls.empty());
}

}  // namespace
