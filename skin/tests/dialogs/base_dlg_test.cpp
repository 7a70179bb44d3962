/*
 * Tests the base dialog through its visible results: button places, window shape, hit tests, keys,
 * painted frame, translucency and shadow. A small subclass supplies size and style, so dialogs are
 * created without a resource template. Several settings and the registry of dialogs are static and
 * shared by every dialog, so tests that change the settings hold a guard that puts them back.
 * Create comes first in each test, apart from switches such as EnableMax that decide which buttons
 * are built.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include "dialogs_support.h"
#include "lookkit/base_dlg.h"
#include "lookkit/shadow_image.h"

using namespace Qt::StringLiterals;
using dialogs_test::at;
using dialogs_test::placeOf;

namespace {

class TestDialog : public CBaseDlg {
 public:
  // A style of 0 keeps the one chosen by the base class. Both values are set in the constructor so
  // that they are in place when Create runs.
  explicit TestDialog(int width = 400, int height = 300, DWORD style = 0) : CBaseDlg(100) {
    m_templateSize = CSize(width, height);
    if (style) m_templateStyle = style;
  }
};

// Restores the parameters every dialog shares.
struct SharedParameters {
  ~SharedParameters() {
    CBaseDlg::m_uPerAlpha = 0;
    CBaseDlg::m_nSharpness = 8;
    CBaseDlg::m_nDarkness = 95;
    CBaseDlg::m_nSize = 5;
    CBaseDlg::m_nPosX = CBaseDlg::m_nPosY = 0;
  }
};

TEST(BaseDlg, CaptionButtonsTakeTheirPlaces) {
  TestDialog all;
  ASSERT_TRUE(all.Create(100));
  // The close button starts 400 - 351 = 49 pixels from the right edge, and the next ones follow 32
  // pixels apart: 351, 319, 287.
  EXPECT_EQ(placeOf(all, 3305).TopLeft(), CPoint(351, 1));
  EXPECT_EQ(placeOf(all, 3306).TopLeft(), CPoint(319, 1));
  EXPECT_EQ(placeOf(all, 3307).TopLeft(), CPoint(287, 1));

  TestDialog noMax;
  noMax.EnableMax(FALSE);
  ASSERT_TRUE(noMax.Create(100));
  EXPECT_EQ(noMax.GetDlgItem(3306), nullptr);
  // The remaining button moves up into the free place, leaving no gap.
  EXPECT_EQ(placeOf(noMax, 3307).TopLeft(), CPoint(319, 1));
}

TEST(BaseDlg, ButtonsFollowResizeOnlyWithACloseButton) {
  TestDialog withClose;
  ASSERT_TRUE(withClose.Create(100));
  withClose.ShowWindow(SW_SHOWNA);
  withClose.MoveWindow(0, 0, 500, 300);
  // The distance of 49 from the right edge is kept: 500 - 49 = 451.
  EXPECT_EQ(placeOf(withClose, 3305).TopLeft(), CPoint(451, 1));

  TestDialog noClose;
  noClose.EnableClose(FALSE);
  ASSERT_TRUE(noClose.Create(100));
  noClose.ShowWindow(SW_SHOWNA);
  noClose.MoveWindow(0, 0, 500, 300);
  // Without a close button this one stays where the width of 400 put it, while the content
  // rectangle below still follows the new size.
  EXPECT_EQ(placeOf(noClose, 3306).TopLeft(), CPoint(319, 1));
  // The borders are 3 at the left, right and bottom and 28 at the top: 500 - 3 = 497 and 300 - 3 =
  // 297.
  EXPECT_EQ(noClose.m_rcContent, CRect(3, 28, 497, 297));
}

TEST(BaseDlg, SteppedCornersShapeTheWindow) {
  TestDialog dialog(300, 200);
  ASSERT_TRUE(dialog.Create(100));
  dialog.ShowWindow(SW_SHOWNA);
  const QRegion& region = dialog.GetWindowRegion();
  // The first row loses two pixels at the corner and the second loses one, so (2, 0) is the first
  // pixel kept at the top.
  for (const QPoint cut : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(299, 0), QPoint(299, 199)})
    EXPECT_FALSE(region.contains(cut)) << cut.x() << "," << cut.y();
  EXPECT_TRUE(region.contains(QPoint(2, 0)));
  EXPECT_TRUE(region.contains(QPoint(150, 100)));
}

TEST(BaseDlg, HitTestThroughTheMessage) {
  TestDialog dialog(300, 200);
  ASSERT_TRUE(dialog.Create(100));
  CPoint bottom(150, 198);
  // WM_NCHITTEST carries screen coordinates, so client points are converted first. y = 198 lies in
  // the bottom border of a dialog 200 high.
  dialog.ClientToScreen(&bottom);
  EXPECT_EQ(dialog.SendMessage(WM_NCHITTEST, 0, at(bottom.x, bottom.y)), HTBOTTOM);
  CPoint middle(150, 100);
  dialog.ClientToScreen(&middle);
  // Answering HTCAPTION for the body lets the user drag the dialog by it.
  EXPECT_EQ(dialog.SendMessage(WM_NCHITTEST, 0, at(middle.x, middle.y)), HTCAPTION);
}

TEST(BaseDlg, EnterIsConsumedAndEscapeKeepsTheDialogBehaviour) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(100));
  dialog.ShowWindow(SW_SHOWNA);
  // Enter is tried first because Escape hides the dialog. Both return TRUE, so only the visibility
  // tells them apart.
  MSG enter{dialog.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(dialog.PreTranslateMessage(&enter));
  EXPECT_TRUE(dialog.IsWindowVisible());
  MSG escape{dialog.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(dialog.PreTranslateMessage(&escape));
  EXPECT_FALSE(dialog.IsWindowVisible());
}

TEST(BaseDlg, HideAllLeavesChildDialogsAlone) {
  // Held by pointer so that it can be destroyed within the test, to check that the destructor
  // takes it out of the registry.
  auto top = std::make_unique<TestDialog>();
  ASSERT_TRUE(top->Create(100));
  top->ShowWindow(SW_SHOWNA);
  TestDialog child(100, 80, WS_CHILD | WS_VISIBLE);
  ASSERT_TRUE(child.Create(101, top.get()));
  EXPECT_EQ(CBaseDlg::Dialogs().count(top.get()), 1u);
  EXPECT_EQ(CBaseDlg::Dialogs().count(&child), 0u);
  EXPECT_TRUE(CBaseDlg::HideWnd_All());
  EXPECT_FALSE(top->IsWindowVisible());
  // isHidden() tells whether the child itself was hidden. Its effective visibility would be false
  // anyway, because its parent is hidden.
  EXPECT_FALSE(child.Widget()->isHidden());
  // Kept only as a key for the lookup; it must not be dereferenced after the reset.
  CBaseDlg* gone = top.get();
  top.reset();
  EXPECT_EQ(CBaseDlg::Dialogs().count(gone), 0u);
}

// Nine frame pieces of distinct colours: corners 6 x 28 (top) and 6 x 3 (bottom).
QString writeFrame(const QString& folder) {
  const struct {
    const char16_t* name;
    int w;
    int h;
    QColor colour;
  } pieces[] = {{u"BackgroundLT.bmp", 6, 28, QColor(255, 0, 0)},  {u"BackgroundT.bmp", 1, 28, QColor(0, 255, 0)},
                {u"BackgroundRT.bmp", 6, 28, QColor(0, 0, 255)},  {u"BackgroundL.bmp", 3, 1, QColor(255, 255, 0)},
                {u"BackgroundR.bmp", 3, 1, QColor(0, 255, 255)},  {u"BackgroundB.bmp", 1, 3, QColor(128, 0, 0)},
                {u"BackgroundLB.bmp", 6, 3, QColor(0, 128, 0)},   {u"BackgroundRB.bmp", 6, 3, QColor(0, 0, 128)},
                {u"BackgroundC.bmp", 1, 1, QColor(240, 250, 252)}};
  // Edge pieces are one pixel long in the direction in which they have to fill the side, so their
  // colour must cover the whole edge.
  for (const auto& p : pieces) dialogs_test::writePicture(folder, QString::fromUtf16(p.name), p.w, p.h, p.colour);
  // The path is passed on with its trailing slash, as in the test with missing files.
  return folder + QLatin1Char('/');
}

TEST(BaseDlg, PaintsTheNinePartFrame) {
  QTemporaryDir dir;
  TestDialog dialog(200, 100);
  ASSERT_TRUE(dialog.Create(100));
  dialog.SetBitMapPath(writeFrame(dir.path()));
  EXPECT_EQ(dialog.m_szFrame[3], CSize(6, 28));
  const QImage image = dialogs_test::grabOf(dialog);
  // One probe for each piece. In a dialog of 200 by 100 the top right corner covers x 194 to 199
  // and y 0 to 27, so (197, 27) is in its last row; the bottom pieces cover y 97 to 99.
  const struct {
    int x;
    int y;
    COLORREF colour;
  } probes[] = {{3, 10, RGB(255, 0, 0)},   {40, 10, RGB(0, 255, 0)},    {197, 27, RGB(0, 0, 255)},
                {1, 50, RGB(255, 255, 0)}, {198, 50, RGB(0, 255, 255)}, {100, 98, RGB(128, 0, 0)},
                {3, 98, RGB(0, 128, 0)},   {196, 98, RGB(0, 0, 128)},   {100, 60, RGB(240, 250, 252)}};
  for (const auto& p : probes) EXPECT_EQ(dialogs_test::pixelAt(image, p.x, p.y), p.colour) << p.x << "," << p.y;
}

// The frame's sizes are known when the path is set; its pictures are read at the first
// paint, so a picture replaced in between is the one painted.
TEST(BaseDlg, FramePicturesAreReadAtTheFirstPaint) {
  QTemporaryDir dir;
  TestDialog dialog(200, 100);
  ASSERT_TRUE(dialog.Create(100));
  dialog.SetBitMapPath(writeFrame(dir.path()));
  EXPECT_EQ(dialog.m_szFrame[3], CSize(6, 28));
  EXPECT_EQ(dialog.m_szFrame[5], CSize(6, 3));
  // The replacement has the same size, so the sizes recorded above stay right. The untouched
  // bottom right corner is probed as well.
  dialogs_test::writePicture(dir.path(), u"BackgroundLT.bmp"_s, 6, 28, QColor(10, 20, 30));
  const QImage image = dialogs_test::grabOf(dialog);
  EXPECT_EQ(dialogs_test::pixelAt(image, 3, 10), RGB(10, 20, 30));
  EXPECT_EQ(dialogs_test::pixelAt(image, 196, 98), RGB(0, 0, 128));
}

TEST(BaseDlg, MissingFrameFilesPaintNothingAndRecordNoSize) {
  QTemporaryDir dir;
  TestDialog dialog(200, 100);
  ASSERT_TRUE(dialog.Create(100));
  dialog.SetBitMapPath(dir.path() + u"/"_s);
  for (const CBitmap& bitmap : dialog.m_bmpFrame) EXPECT_TRUE(bitmap.IsNull());
  for (const CSize& size : dialog.m_szFrame) EXPECT_EQ(size, CSize());
  // Painting with a caption must also get through when no frame picture was loaded.
  dialog.SetCaption(u"caption"_s, TRUE);
  EXPECT_FALSE(dialogs_test::grabOf(dialog).isNull());
}

TEST(BaseDlg, LibrarySwitchesKeepDialogsOpaqueAndWithoutShadow) {
  SharedParameters restore;
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(100));
  EXPECT_FALSE(dialog.m_bAlpha);
  EXPECT_FALSE(dialog.m_bShadow);
  EXPECT_EQ(dialog.m_shadow.Window(), nullptr);
  // The call reports success, yet the shared value stays 0 and the window does not become layered.
  EXPECT_TRUE(CBaseDlg::AlphaUpdateWnd_All(50));
  EXPECT_EQ(CBaseDlg::m_uPerAlpha, 0u);
  EXPECT_FALSE(dialog.GetExStyle() & WS_EX_LAYERED);
  EXPECT_EQ(dialog.m_shadow.Window(), nullptr);
}

TEST(BaseDlg, TranslucencyWhenTheDialogAllowsIt) {
  SharedParameters restore;
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(100));
  dialog.m_bAlpha = TRUE;
  dialog.AlphaUpdateWnd(40);
  EXPECT_TRUE(dialog.GetExStyle() & WS_EX_LAYERED);
  // 40 percent translucent leaves 255 * 60 / 100 = 153 of 255. The tolerance is about half of one
  // step of 1/255.
  EXPECT_NEAR(dialog.Widget()->windowOpacity(), 153 / 255.0, 0.002);
  dialog.AlphaUpdateWnd(0);
  EXPECT_FALSE(dialog.GetExStyle() & WS_EX_LAYERED);
  EXPECT_NEAR(dialog.Widget()->windowOpacity(), 1.0, 0.002);
}

TEST(BaseDlg, ShadowFollowsTheDialog) {
  SharedParameters restore;
  TestDialog dialog(200, 100);
  ASSERT_TRUE(dialog.Create(100));
  dialog.MoveWindow(50, 60, 200, 100);
  dialog.ShowWindow(SW_SHOWNA);
  dialog.m_bShadow = TRUE;
  dialog.UpdateShadow();
  CWnd* shadow = dialog.m_shadow.Window();
  ASSERT_NE(shadow, nullptr);
  EXPECT_TRUE(shadow->IsWindowVisible());
  EXPECT_EQ(dialog.m_shadow.m_darkness, 95);
  EXPECT_EQ(dialog.m_shadow.m_size, 5);
  CRect rect;
  shadow->GetWindowRect(&rect);
  // The shadow reaches 5 pixels beyond each side: 50 - 5 = 45, 60 - 5 = 55, 200 + 10 = 210, 100 +
  // 10 = 110.
  EXPECT_EQ(rect, CRect(45, 55, 45 + 210, 55 + 110));

  // An out-of-range darkness is ignored: the call still returns TRUE because the shadow remains
  // shown with its old value.
  EXPECT_TRUE(dialog._UpdateShadowDarkness(300));
  EXPECT_EQ(dialog.m_shadow.m_darkness, 95);
  CBaseDlg::m_nPosX = 3;
  CBaseDlg::m_nPosY = 4;
  dialog.UpdateShadow();
  EXPECT_EQ(dialog.m_shadow.m_xOffset, 3);
  // 21 is outside the accepted range. The offsets are refused as a pair, so y stays 4 although its
  // new value 0 would be valid alone.
  CBaseDlg::m_nPosX = 21;
  CBaseDlg::m_nPosY = 0;
  dialog.UpdateShadow();
  EXPECT_EQ(dialog.m_shadow.m_xOffset, 3);
  EXPECT_EQ(dialog.m_shadow.m_yOffset, 4);
  // Darkness 0 means no shadow: FALSE is returned and the window is hidden but kept, so the
  // pointer stays usable below.
  EXPECT_FALSE(dialog._UpdateShadowDarkness(0));
  EXPECT_FALSE(shadow->IsWindowVisible());

  // Showing the dialog again brings the shadow back, so the zero darkness above does not last.
  dialog.ShowWindow(SW_HIDE);
  dialog.ShowWindow(SW_SHOWNA);
  EXPECT_TRUE(shadow->IsWindowVisible());
  // Sharpness 0 hides the shadow in the same way, this time through the shared parameter.
  CBaseDlg::m_nSharpness = 0;
  dialog.UpdateShadow();
  EXPECT_FALSE(shadow->IsWindowVisible());
}

}  // namespace
