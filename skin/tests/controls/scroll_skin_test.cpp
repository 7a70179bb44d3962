#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QTest>

#include "controls_support.h"
#include "lookkit/drawing.h"
#include "lookkit/menu_xp.h"
#include "lookkit/module_skin.h"
#include "lookkit/scroll_skin.h"
#include "lookkit/skin_scroll_bar.h"
#include "testing/event_loop.h"

using namespace controls_test;
using lookkit::ScrollBarPieces;

namespace {

NMCSBCUSTOMDRAW request(CDC* dc, UINT bar, UINT part, UINT state, RECT rect) {
  NMCSBCUSTOMDRAW draw;
  draw.hdr.code = NM_COOLSB_CUSTOMDRAW;
  draw.dwDrawStage = CDDS_ITEMPREPAINT;
  draw.hdc = dc;
  draw.rect = rect;
  draw.uItem = part;
  draw.uState = state;
  draw.nBar = bar;
  return draw;
}

// A skin whose every pixel encodes its own position, so a copied pixel tells its source.
class ScrollSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    QImage skin(64, 256, QImage::Format_RGB32);
    for (int y = 0; y < skin.height(); ++y)
      for (int x = 0; x < skin.width(); ++x) skin.setPixel(x, y, qRgb(x * 4, y, 77));
    InitSkin(pictures.save(QStringLiteral("sbskin.bmp"), skin));
  }
  void TearDown() override { InitSkin(QString()); }
  static QRgb source(int x, int y) { return qRgb(x * 4, y, 77); }
  Pictures pictures;
};

TEST(ScrollBarPieces, ThumbAndArrowSlicesFollowTheTables) {
  // A 13-pixel horizontal thumb: the left body has no width and the grip starts at the left.
  const auto thumb = ScrollBarPieces(SB_HORZ, HTSCROLL_THUMB, CDIS_DEFAULT, RECT{100, 0, 113, 16});
  ASSERT_EQ(thumb.size(), 5u);
  EXPECT_EQ(thumb[0].target, CRect(100, 0, 102, 16));
  EXPECT_EQ(thumb[1].target.Width(), 0);
  EXPECT_EQ(thumb[2].target, CRect(100, 0, 110, 16));
  EXPECT_EQ(thumb[4].target, CRect(111, 0, 113, 16));
  EXPECT_EQ(thumb[2].source, CRect(7, 144, 12, 160));

  // Pressed: the horizontal thumb looks normal while the arrows have their own slices.
  const auto pressed = ScrollBarPieces(SB_HORZ, HTSCROLL_THUMB, CDIS_SELECTED, RECT{100, 0, 113, 16});
  for (std::size_t i = 0; i < thumb.size(); ++i) EXPECT_EQ(pressed[i].source, thumb[i].source);
  EXPECT_EQ(ScrollBarPieces(SB_HORZ, HTSCROLL_LEFT, CDIS_SELECTED, RECT{0, 0, 16, 16})[0].source,
            CRect(32, 32, 48, 48));
  EXPECT_EQ(ScrollBarPieces(SB_HORZ, HTSCROLL_LEFT, CDIS_HOT, RECT{0, 0, 16, 16})[0].source, CRect(16, 32, 32, 48));
  EXPECT_EQ(ScrollBarPieces(SB_VERT, HTSCROLL_RIGHT, CDIS_DISABLED, RECT{0, 0, 14, 14})[0].source,
            CRect(0, 14, 14, 28));

  // A vertical thumb: two-pixel ends around the body.
  const auto vertical = ScrollBarPieces(SB_VERT, HTSCROLL_THUMB, CDIS_HOT, RECT{0, 20, 14, 60});
  ASSERT_EQ(vertical.size(), 3u);
  EXPECT_EQ(vertical[0].target, CRect(0, 20, 14, 22));
  EXPECT_EQ(vertical[1].target, CRect(0, 22, 14, 60));
  EXPECT_EQ(vertical[1].source, CRect(14, 67, 28, 70));
  EXPECT_EQ(vertical[2].target, CRect(0, 58, 14, 60));

  EXPECT_EQ(ScrollBarPieces(SB_BOTH, 0, 0, RECT{0, 0, 14, 14})[0].source, CRect(0, 192, 14, 206));
  EXPECT_TRUE(ScrollBarPieces(2, HTSCROLL_LEFT, CDIS_DEFAULT, RECT{0, 0, 14, 14}).empty());
}

TEST_F(ScrollSkin, CustomDrawPaintsSlicesAndAnswersTheKit) {
  QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::white);
  {
    CDC dc(&canvas);
    NMCSBCUSTOMDRAW prepaint = request(&dc, SB_VERT, HTSCROLL_LEFT, CDIS_DEFAULT, RECT{0, 0, 14, 14});
    prepaint.dwDrawStage = CDDS_PREPAINT;
    EXPECT_EQ(HandleCustomDraw(0, &prepaint), CDRF_SKIPDEFAULT);
    NMCSBCUSTOMDRAW unknownBar = request(&dc, 2, HTSCROLL_LEFT, CDIS_DEFAULT, RECT{0, 0, 14, 14});
    EXPECT_EQ(HandleCustomDraw(0, &unknownBar), CDRF_DODEFAULT);
  }
  // Neither request drew.
  EXPECT_EQ(canvas.pixel(5, 5), qRgb(255, 255, 255));

  {
    CDC dc(&canvas);
    NMCSBCUSTOMDRAW hotUp = request(&dc, SB_VERT, HTSCROLL_LEFT, CDIS_HOT, RECT{10, 10, 24, 24});
    EXPECT_EQ(HandleCustomDraw(0, &hotUp), CDRF_SKIPDEFAULT);
  }
  EXPECT_EQ(canvas.pixel(10, 10), source(14, 0));
  EXPECT_EQ(canvas.pixel(23, 23), source(27, 13));
  EXPECT_EQ(canvas.pixel(9, 9), qRgb(255, 255, 255));
}

TEST_F(ScrollSkin, ScrollBarWidgetPaintsFromTheSkin) {
  QListWidget list;
  lookkit::InstallSkinScrollBars(&list);
  for (int i = 0; i < 100; ++i) list.addItem(QString::number(i));
  list.resize(120, 150);
  list.show();
  QScrollBar* bar = list.verticalScrollBar();
  ASSERT_NE(dynamic_cast<lookkit::SkinScrollBar*>(bar), nullptr);
  EXPECT_EQ(bar->sizeHint().width(), 14);
  const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Every painted pixel comes from the skin (its blue channel marks it).
  int fromSkin = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) fromSkin += qBlue(image.pixel(x, y)) == 77 ? 1 : 0;
  EXPECT_EQ(fromSkin, image.width() * image.height());
}

// With the default skin the thumb is a plain bar across the bar's width, lit under the
// mouse and again while pressed.
TEST(SkinScrollBarLook, TheThumbIsAPlainBarWithHoverAndPressedLooks) {
  InitSkin(lookkit::SkinPath(QStringLiteral("public\\scrollbar\\sbskin.bmp")));
  QListWidget list;
  lookkit::InstallSkinScrollBars(&list);
  for (int i = 0; i < 100; ++i) list.addItem(QString::number(i));
  list.resize(120, 150);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  QScrollBar* bar = list.verticalScrollBar();
  const auto shown = [bar] { return bar->grab().toImage().convertToFormat(QImage::Format_RGB32); };
  // The thumb: the run of rows below the up arrow whose middle pixel differs from the track.
  QImage image = shown();
  const int middle = image.width() / 2;
  const QRgb track = image.pixel(middle, image.height() - 20);
  int top = 14;
  while (top < image.height() && image.pixel(middle, top) == track) ++top;
  int bottom = top;
  while (bottom < image.height() - 14 && image.pixel(middle, bottom) != track) ++bottom;
  ASSERT_GT(bottom - top, 10);
  const QRgb normal = image.pixel(middle, (top + bottom) / 2);
  for (int y = top + 2; y < bottom - 2; ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y), normal) << x << "," << y;

  const QPoint onThumb(middle, (top + bottom) / 2);
  QTest::mouseMove(bar, onThumb);
  ASSERT_TRUE(testing_support::runUntil([&] { return shown().pixel(onThumb) != normal; }));
  const QRgb hot = shown().pixel(onThumb);
  QTest::mousePress(bar, Qt::LeftButton, {}, onThumb);
  EXPECT_NE(shown().pixel(onThumb), hot);
  EXPECT_NE(shown().pixel(onThumb), normal);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, onThumb);
  InitSkin(QString());
}

// A module's share of the skin: the skin's own scroll-bar bitmap and the menu frame, the frame
// going again when the module stops.
TEST(ModuleSkin, StartingLoadsTheScrollBarSkinAndInstallsTheMenuFrameUntilStopped) {
  InitSkin(QString());
  CMenuWndHook::UnInstallHook();
  ASSERT_TRUE(lookkit::ScrollBarSkin().isNull());
  lookkit::StartModuleSkin();
  const QImage shipped(lookkit::SkinPath(QStringLiteral("public\\scrollbar\\sbskin.bmp")));
  ASSERT_FALSE(shipped.isNull());
  EXPECT_EQ(lookkit::ScrollBarSkin().size(), shipped.size());
  EXPECT_TRUE(CMenuWndHook::IsInstalled());
  lookkit::StopModuleSkin();
  EXPECT_FALSE(CMenuWndHook::IsInstalled());
  InitSkin(QString());
}

}  // namespace
