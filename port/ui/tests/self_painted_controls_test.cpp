// The list box and the tree control paint all of their client area: they take the control
// focus policy when created, erase no background and paint on WM_PAINT.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "port/ui/gdi.h"
#include "port/ui/list_box.h"
#include "port/ui/tree_ctrl.h"

namespace {

template <class Control>
class SelfPaintedControl : public ::testing::Test {
 protected:
  // The parent is created without WS_VISIBLE and no event loop runs, so the controls paint only
  // when a test sends them the message itself.
  void SetUp() override {
    ASSERT_TRUE(
        parent.CreateEx(0, QStringLiteral("Test"), QStringLiteral("test"), WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0));
  }
  CWnd parent;
};

using SelfPaintedControls = ::testing::Types<CListBox, CTreeCtrl>;
TYPED_TEST_SUITE(SelfPaintedControl, SelfPaintedControls);

// WS_TABSTOP makes the difference: with it Tab and a click both give focus, without it only a
// click does.
TYPED_TEST(SelfPaintedControl, FocusFollowsTheTabStopStyle) {
  TypeParam tabStop;
  ASSERT_TRUE(tabStop.Create(WS_CHILD | WS_TABSTOP, RECT{0, 0, 50, 50}, &this->parent, 1));
  EXPECT_EQ(tabStop.Widget()->focusPolicy(), Qt::StrongFocus);
  TypeParam clickOnly;
  ASSERT_TRUE(clickOnly.Create(WS_CHILD, RECT{0, 0, 50, 50}, &this->parent, 2));
  EXPECT_EQ(clickOnly.Widget()->focusPolicy(), Qt::ClickFocus);
}

TYPED_TEST(SelfPaintedControl, ErasingLeavesTheCanvasAndPaintingCoversIt) {
  TypeParam control;
  ASSERT_TRUE(control.Create(WS_CHILD, RECT{0, 0, 20, 20}, &this->parent, 1));
  QImage canvas(20, 20, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::red);
  {
    CDC dc(&canvas);
    // TRUE claims the background as erased although nothing was drawn, which the pixel still being
    // red confirms.
    EXPECT_EQ(control.SendMessage(WM_ERASEBKGND, WPARAM(&dc)), TRUE);
  }
  EXPECT_EQ(canvas.pixel(10, 10), qRgb(255, 0, 0));
  {
    CDC dc(&canvas);
    EXPECT_EQ(control.SendMessage(WM_PAINT, WPARAM(&dc)), 0);
  }
  // Red stands for "not painted", so an empty control still has to fill its middle. The block
  // above ends the CDC before the image is read.
  EXPECT_NE(canvas.pixel(10, 10), qRgb(255, 0, 0));
}

}  // namespace
