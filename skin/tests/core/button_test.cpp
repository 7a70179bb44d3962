/*
 * Checks a skinned button by painting it and reading single pixels back. The fixture writes small
 * one-colour BMP files into a temporary folder and opens a host window. A test creates a button on
 * that host, hands it file paths, drives it with mouse events or messages, and compares a pixel of
 * the grabbed widget with the colour of the picture due in that state. The window must exist
 * before the pictures are set, because the size checks expect that call to resize it.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "lookkit/button_ex.h"
#include "port/ui/text_extent.h"
#include "testing/manual_clock.h"

namespace {

// COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are moved one by
// one: 0xF1BE8F becomes red 0x8F, green 0xBE, blue 0xF1. qRgb also sets alpha to 255, which the
// equality checks on grabbed pixels need.
QRgb rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Skin files of one colour per state, with magenta corners.
class ButtonFixture : public ::testing::Test {
 protected:
  // Only pixel (0, 0) becomes magenta, so a probe near the middle sees the plain colour. A second
  // call with the same name overwrites the file, which the first-paint test relies on.
  QString picture(const QString& name, int width, int height, COLORREF colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(rgb(colour));
    image.setPixel(0, 0, qRgb(255, 0, 255));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
  }
  void SetUp() override {
    ASSERT_TRUE(
        parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
  }
  // grab() renders the widget synchronously, so no event loop has to run first. It also counts as
  // a paint, and can therefore be the moment at which the pictures are read.
  QRgb pixelAt(CButtonEx& button, int x, int y) { return button.Widget()->grab().toImage().pixel(x, y); }

  QTemporaryDir dir;
  CWnd parent;
};

constexpr COLORREF kNormal = RGB(200, 0, 0);
constexpr COLORREF kHover = RGB(0, 200, 0);
constexpr COLORREF kPressed = RGB(0, 0, 200);
constexpr COLORREF kFourth = RGB(200, 200, 0);
constexpr COLORREF kDisabled = RGB(90, 90, 90);

TEST_F(ButtonFixture, StateTilesFollowHoverPressAndEnable) {
  // Declared before the button so that it outlives it; hover is then driven by advance() and not
  // by real time.
  testing_support::ScopedManualClock timers;
  CButtonEx button;
  ASSERT_TRUE(button.Create({}, WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 40}, &parent, 1001));
  // The arguments run normal, hover, pressed, fourth, disabled. An empty fourth path leaves the
  // hover picture in use.
  button.SetBitmaps(picture(QStringLiteral("n.bmp"), 60, 22, kNormal), picture(QStringLiteral("h.bmp"), 60, 22, kHover),
                    picture(QStringLiteral("d.bmp"), 60, 22, kPressed), QString(),
                    picture(QStringLiteral("u.bmp"), 60, 22, kDisabled));
  CRect client;
  button.GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, 60, 22));
  EXPECT_EQ(pixelAt(button, 30, 11), rgb(kNormal));
  // The key colour of the file shows what lies behind the button.
  EXPECT_NE(pixelAt(button, 0, 0), rgb(kNormal));
  EXPECT_NE(pixelAt(button, 0, 0), qRgb(255, 0, 255));

  QTest::mouseMove(button.Widget(), QPoint(30, 11));
  // Hover starts 50 ms after the move: at 49 ms it must still be off, and one more millisecond
  // turns it on.
  timers->advance(49);
  EXPECT_FALSE(button.IsHover());
  timers->advance(1);
  EXPECT_TRUE(button.IsHover());
  EXPECT_EQ(pixelAt(button, 30, 11), rgb(kHover));

  QTest::mousePress(button.Widget(), Qt::LeftButton, {}, QPoint(30, 11));
  EXPECT_EQ(pixelAt(button, 30, 11), rgb(kPressed));
  // Leaving clears pressed as well as hover.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(button.Widget(), &leave);
  EXPECT_FALSE(button.IsPressed());
  EXPECT_EQ(pixelAt(button, 30, 11), rgb(kNormal));
  // Ends the press begun above, so the disabled check does not start with the mouse button down.
  QTest::mouseRelease(button.Widget(), Qt::LeftButton, {}, QPoint(30, 11));

  button.EnableWindow(FALSE);
  EXPECT_EQ(pixelAt(button, 30, 11), rgb(kDisabled));
}

TEST_F(ButtonFixture, MissingDisabledFileShowsNormalAndFourthReplacesHover) {
  CButtonEx button;
  ASSERT_TRUE(button.Create({}, WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 40}, &parent, 1001));
  button.SetBitmaps(picture(QStringLiteral("n.bmp"), 60, 22, kNormal), picture(QStringLiteral("h.bmp"), 60, 22, kHover),
                    QString(), picture(QStringLiteral("f.bmp"), 60, 22, kFourth),
                    dir.filePath(QStringLiteral("none.bmp")));
  // Sending the message directly skips the 50 ms wait, so this test needs no manual clock.
  button.SendMessage(WM_MOUSEHOVER);
  EXPECT_EQ(pixelAt(button, 30, 11), rgb(kFourth));
  button.EnableWindow(FALSE);
  EXPECT_EQ(pixelAt(button, 30, 11), rgb(kNormal));
}

TEST_F(ButtonFixture, EmptyStripFillsTheButton) {
  CButtonEx button;
  ASSERT_TRUE(button.Create({}, WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 40}, &parent, 1001));
  button.SetBitmaps(picture(QStringLiteral("n.bmp"), 60, 22, kNormal));
  button.SetBitmapStatus(1);  // the second set was never given
  // The fill is a COLORREF, so the pixel is red 143, green 190, blue 241. It proves that the first
  // set's picture is not used in place of the empty one.
  EXPECT_EQ(pixelAt(button, 30, 11), rgb(0xF1BE8F));
  // A missing normal file leaves the button unsized and unskinned.
  CButtonEx missing;
  ASSERT_TRUE(missing.Create({}, WS_CHILD | WS_VISIBLE, RECT{0, 50, 100, 80}, &parent, 1002));
  missing.SetBitmaps(dir.filePath(QStringLiteral("gone.bmp")));
  CRect client;
  missing.GetClientRect(&client);
  // The rectangle given to Create, 100 by 80 - 50 = 30, survives because there is no picture to
  // take a size from.
  EXPECT_EQ(client, CRect(0, 0, 100, 30));
  EXPECT_EQ(pixelAt(missing, 50, 15), rgb(0xF1BE8F));
}

// A button built hidden takes its size from the normal file at once and reads its files
// when it first paints: pictures replaced in between are the ones shown.
TEST_F(ButtonFixture, PicturesAreReadAtTheFirstPaint) {
  CButtonEx button;
  // Without WS_VISIBLE nothing paints yet, which leaves time to replace the files below.
  ASSERT_TRUE(button.Create({}, WS_CHILD, RECT{10, 10, 110, 40}, &parent, 1001));
  button.SetBitmaps(picture(QStringLiteral("n.bmp"), 60, 22, kNormal), picture(QStringLiteral("h.bmp"), 60, 22, kHover),
                    QString(), QString(), picture(QStringLiteral("u.bmp"), 60, 22, kDisabled));
  CRect client;
  button.GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, 60, 22));
  EXPECT_EQ(button.GetTile(), CRect(0, 0, 60, 22));

  // The new pictures keep the size 60 by 22, so the size already taken from the first file still
  // fits.
  picture(QStringLiteral("n.bmp"), 60, 22, kFourth);
  picture(QStringLiteral("u.bmp"), 60, 22, kPressed);
  button.ShowWindow(SW_SHOW);
  EXPECT_EQ(pixelAt(button, 30, 11), rgb(kFourth));
  EXPECT_NE(qAlpha(button.GetStrip(0).GetImage().pixel(0, 0)), 255);  // the key colour went
  button.EnableWindow(FALSE);
  EXPECT_EQ(pixelAt(button, 30, 11), rgb(kPressed));
}

TEST_F(ButtonFixture, ThreeSliceKeepsEndsAndRepeatsTheMiddle) {
  // A 30-pixel picture: left end, middle and right end in three colours.
  QImage image(30, 24, QImage::Format_RGB32);
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 24; ++y)
      image.setPixel(x, y, x < 10 ? qRgb(255, 0, 0) : (x < 20 ? qRgb(0, 255, 0) : qRgb(0, 0, 255)));
  const QString path = dir.filePath(QStringLiteral("slice.bmp"));
  ASSERT_TRUE(image.save(path, "BMP"));
  CButtonEx button;
  ASSERT_TRUE(button.Create({}, WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 24}, &parent, 1001));
  // Set before the pictures: in this style the button keeps its own width of 200, where the plain
  // style would shrink it to the picture's 30.
  button.SetDrawStyle(true);
  button.SetBitmaps(path);
  CRect client;
  button.GetClientRect(&client);
  EXPECT_EQ(client.Width(), 200);
  const QImage shown = button.Widget()->grab().toImage();
  // The probes lie 5 pixels from the left edge, in the middle, and at 194, which is 6 pixels from
  // the right edge.
  EXPECT_EQ(shown.pixel(5, 10), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(100, 10), qRgb(0, 255, 0));
  EXPECT_EQ(shown.pixel(194, 10), qRgb(0, 0, 255));
}

TEST_F(ButtonFixture, NarrowPicturesAreStretchedInsteadOfSliced) {
  // With ends of ten pixels, as in the picture above, a width of 20 leaves 20 - 20 = 0 pixels to
  // repeat and a width of 12 leaves less than none. A loop advancing by that amount would not end.
  for (const int width : {20, 12}) {
    CButtonEx button;
    ASSERT_TRUE(button.Create({}, WS_CHILD | WS_VISIBLE, RECT{0, 0, 120, 24}, &parent, 1001));
    button.SetDrawStyle(true);
    const QString path = picture(QStringLiteral("narrow%1.bmp").arg(width), width, 24, kNormal);
    button.SetBitmaps(path);
    // Painting finishes (no endless middle step) and covers the button.
    const QImage shown = button.Widget()->grab().toImage();
    EXPECT_EQ(shown.pixel(60, 12), rgb(kNormal)) << width;
    CBitmap strip;
    ASSERT_TRUE(strip.LoadFromFile(path));
    QImage target(120, 24, QImage::Format_ARGB32_Premultiplied);
    // DrawBitmap is also called directly. The white ground makes an unpainted pixel differ from
    // kNormal.
    target.fill(Qt::white);
    CDC dc(&target);
    CRect rect(0, 0, 120, 24);
    button.DrawBitmap(&dc, &strip, &rect);
    EXPECT_EQ(target.pixel(60, 12), rgb(kNormal)) << width;
  }
}

// A layout measures a button's caption in the font it is drawn with, also after a change.
TEST_F(ButtonFixture, TheCaptionIsMeasuredInItsOwnFont) {
  CButtonEx button;
  ASSERT_TRUE(button.Create(QStringLiteral("另存为"), WS_CHILD | WS_VISIBLE, RECT{0, 0, 60, 22}, &parent, 1001));
  // Changing the font after Create is the point: a measurement kept from the first font would give
  // another size.
  button.SetFont(30, FW_BOLD);
  CFont drawn;
  (void)drawn.CreateFont(30, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, QStringLiteral("宋体"));
  const QFontMetrics metrics(drawn.GetQFont());
  // The expected size comes from an equal font and not from fixed numbers, because glyph widths
  // depend on the fonts installed.
  EXPECT_EQ(TextExtentOf(button), CSize(metrics.horizontalAdvance(QStringLiteral("另存为")), metrics.height()));
}

TEST_F(ButtonFixture, HandCursorAndTooltip) {
  CButtonEx button;
  ASSERT_TRUE(button.Create({}, WS_CHILD | WS_VISIBLE, RECT{0, 0, 60, 22}, &parent, 1001));
  QTest::mouseMove(button.Widget(), QPoint(5, 5));
  EXPECT_EQ(button.Widget()->cursor().shape(), Qt::PointingHandCursor);
  button.SetHasHand(FALSE);
  // The position differs from the last one so that a real move reaches the button before the
  // cursor is read again.
  QTest::mouseMove(button.Widget(), QPoint(6, 6));
  EXPECT_EQ(button.Widget()->cursor().shape(), Qt::ArrowCursor);

  button.SetToolTip(QStringLiteral("save"));
  EXPECT_EQ(button.GetToolTipCtrl().TipTextAt(&button, POINT{5, 5}), QStringLiteral("save"));
  button.SendMessage(WM_MOUSELEAVE);
  // Leaving may hide the tip but must not drop its text, or the next hover would have nothing to
  // show.
  EXPECT_EQ(button.GetToolTipCtrl().GetToolText(&button), QStringLiteral("save"));
}

}  // namespace
