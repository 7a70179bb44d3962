/*
 * Checks an owner-drawn combo box and a picture button by sampling the pixels they paint in each
 * state. Solid-coloured bitmaps stand for the state pictures, so one pixel tells which picture was
 * drawn. The combo box's button pictures are static and shared, so the tests also cover what a
 * further instance or a failed load does to them.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "controls_support.h"
#include "lookkit/drawing.h"
#include "lookkit/graph_combo.h"
#include "testing/manual_clock.h"

using namespace controls_test;

namespace {

constexpr COLORREF kNormal = RGB(200, 0, 0);
constexpr COLORREF kDropped = RGB(0, 0, 200);
constexpr COLORREF kHover = RGB(0, 200, 0);
constexpr COLORREF kBack = RGB(250, 250, 0);

class ComboFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{10, 10, 130, 32}, &parent, 8));
    // Constructing a combo box reloads the shared pictures, so they are replaced here, after the
    // member exists. All arguments are evaluated before the call, so n.bmp is already written when
    // the fourth argument names it again.
    CGraphComboBox::SetButtonBMP(pictures.solid(QStringLiteral("n.bmp"), 20, 20, kNormal),
                                 pictures.solid(QStringLiteral("d.bmp"), 20, 20, kDropped),
                                 pictures.solid(QStringLiteral("h.bmp"), 20, 20, kHover),
                                 pictures.path(QStringLiteral("n.bmp")));
    combo.AddString(QStringLiteral("first"));
    combo.SetCurSel(0);
  }
  // The control is 130 - 10 = 120 wide, so this samples x = 110, ten pixels in from the right
  // edge.
  QRgb buttonPixel() { return pixel(combo, 120 - 10, 10); }

  // Members are destroyed in reverse order, so the clock outlives the parent and the combo box.
  testing_support::ScopedManualClock timers;
  Pictures pictures;
  RecordingParent parent;
  CGraphComboBox combo;
};

TEST_F(ComboFixture, ButtonPictureFollowsTheState) {
  EXPECT_EQ(buttonPixel(), rgb(kNormal));
  combo.EnableWindow(FALSE);
  EXPECT_EQ(buttonPixel(), rgb(kNormal));  // the disabled picture is combo-n as well
  combo.EnableWindow(TRUE);

  QTest::mouseMove(combo.GetComboBox(), QPoint(30, 10));
  EXPECT_TRUE(combo.IsHovering());
  EXPECT_EQ(buttonPixel(), rgb(kHover));

  // The mouse still hovers here, so the dropped picture has to win over the hover one.
  combo.ShowDropDown(TRUE);
  EXPECT_TRUE(combo.GetDroppedState());
  EXPECT_EQ(buttonPixel(), rgb(kDropped));
  combo.ShowDropDown(FALSE);
  EXPECT_FALSE(combo.GetDroppedState());
  // The comparison is exact, so a further recorded message from hovering or from enabling the
  // window would fail it.
  EXPECT_EQ(parent.messages(), (std::vector<UINT>{WM_COMMAND, WM_COMMAND}));  // drop-down, close-up
}

TEST_F(ComboFixture, BackgroundIsStretchedToTheWidthAtItsOwnHeight) {
  combo.SetBkBmp(pictures.solid(QStringLiteral("bk.bmp"), 10, 8, kBack), QString(), QString());
  const QImage image = grab(combo);
  // The 10 by 8 picture is widened to reach x = 60 but keeps its 8 rows: y = 4 and y = 7 show it,
  // y = 15 lies below it.
  EXPECT_EQ(image.pixel(60, 4), rgb(kBack));
  EXPECT_EQ(image.pixel(2, 7), rgb(kBack));
  EXPECT_NE(image.pixel(60, 15), rgb(kBack));
  // A failed file keeps the picture.
  combo.SetBkBmp(pictures.path(QStringLiteral("none.bmp")), QString(), QString());
  EXPECT_EQ(pixel(combo, 60, 4), rgb(kBack));
}

TEST_F(ComboFixture, AnotherComboBoxRestoresTheSkinPictures) {
  EXPECT_EQ(CGraphComboBox::m_butDrapdown()[CGraphButtonEx::Normal].GetImage().pixel(5, 5), rgb(kNormal));
  CGraphComboBox second;
  CBitmap skin;
  // The skin file may be absent where the test runs. The shared slot must then be empty instead of
  // keeping the fixture's red picture, so both outcomes are checked.
  const bool present =
      skin.LoadFromFile(lookkit::SkinPath(QStringLiteral("public\\combobox\\combo-n.bmp")), kGraphKeyColour);
  const CBitmap& shared = CGraphComboBox::m_butDrapdown()[CGraphButtonEx::Normal];
  EXPECT_EQ(shared.IsNull(), !present);
  if (present) {
    EXPECT_EQ(shared.GetImage(), skin.GetImage());
  }
  // Missing pictures leave the button area without a picture.
  CGraphComboBox::SetButtonBMP(pictures.path(QStringLiteral("a.bmp")), pictures.path(QStringLiteral("b.bmp")),
                               pictures.path(QStringLiteral("c.bmp")), pictures.path(QStringLiteral("d.bmp")));
  // Unlike SetBkBmp, a failed load here drops the previous picture.
  EXPECT_TRUE(CGraphComboBox::m_butDrapdown()[CGraphButtonEx::Normal].IsNull());
  EXPECT_NE(buttonPixel(), rgb(kNormal));
}

TEST(GraphButton, DrawsItsPicturesAndHoverState) {
  testing_support::ScopedManualClock timers;
  Pictures pictures;
  RecordingParent parent;
  CGraphButtonEx button;
  ASSERT_TRUE(button.Create(QStringLiteral("Go"), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | BS_BITMAP, RECT{0, 0, 30, 20},
                            &parent, 3));
  button.LoadImage(CGraphButtonEx::Normal, pictures.solid(QStringLiteral("n.bmp"), 30, 20, kNormal));
  button.LoadImage(CGraphButtonEx::Hover, pictures.solid(QStringLiteral("h.bmp"), 30, 20, kHover));
  // kDropped serves only as a third distinct colour for the disabled state.
  button.LoadImage(CGraphButtonEx::Disabled, pictures.solid(QStringLiteral("u.bmp"), 30, 20, kDropped));
  EXPECT_EQ(pixel(button, 15, 10), rgb(kNormal));
  QTest::mouseMove(button.Widget(), QPoint(5, 5));
  EXPECT_TRUE(button.IsHovering());
  EXPECT_EQ(pixel(button, 15, 10), rgb(kHover));
  // The button was hovering just before, so this also shows that the disabled picture takes
  // precedence.
  button.EnableWindow(FALSE);
  EXPECT_EQ(pixel(button, 15, 10), rgb(kDropped));
}

}  // namespace
