// On a screen of twice the pixel density, windows draw text and shapes at the screen's
// resolution and scale skin pictures smoothly, instead of drawing at one pixel a unit and
// blowing each pixel up into a 2 × 2 block.
#include <gtest/gtest.h>

#include <functional>

#include <QImage>
#include <QTest>
#include <QWidget>

#include "port/ui/gdi.h"
#include "port/ui/wnd.h"

namespace {

// A child window whose painting is a test's drawing.
class Canvas : public CWnd {
 public:
  std::function<void(CDC*)> draw;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) {
      draw(reinterpret_cast<CDC*>(wParam));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// How many aligned 2 × 2 blocks of the picture hold more than one colour: none when the
// drawing was made at one pixel a unit and blown up.
int detailedBlocks(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y + 1 < image.height(); y += 2)
    for (int x = 0; x + 1 < image.width(); x += 2) {
      const QRgb c = image.pixel(x, y);
      count += image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c || image.pixel(x + 1, y + 1) != c;
    }
  return count;
}

class ScaledDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP | WS_VISIBLE, RECT{0, 0, 120, 60}, nullptr, 0));
    ASSERT_TRUE(canvas.Create(QStringLiteral("Canvas"), {}, WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 40}, &host, 1));
    ASSERT_EQ(host.Widget()->devicePixelRatioF(), 2.0);
  }
  QImage shown() {
    const QImage picture = canvas.Widget()->grab().toImage();
    EXPECT_EQ(picture.width(), 200);  // device pixels
    return picture;
  }
  CWnd host;
  Canvas canvas;
};

TEST_F(ScaledDrawing, TextIsDrawnAtTheScreensResolution) {
  canvas.draw = [](CDC* dc) {
    dc->FillSolidRect(RECT{0, 0, 100, 40}, RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(QStringLiteral("帐号 Zorvik"), RECT{2, 2, 98, 38}, DT_SINGLELINE | DT_VCENTER);
  };
  EXPECT_GT(detailedBlocks(shown()), 20);
}

TEST_F(ScaledDrawing, ADrawingBufferKeepsTheResolution) {
  canvas.draw = [](CDC* dc) {
    CBitmap buffer;
    ASSERT_TRUE(buffer.CreateCompatibleBitmap(dc, 100, 40, RGB(255, 255, 255)));
    EXPECT_EQ(buffer.Width(), 100);
    EXPECT_EQ(buffer.GetImage().width(), 200);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    memory.SelectObject(&buffer);
    memory.SetBkMode(TRANSPARENT);
    memory.DrawText(QStringLiteral("密码"), RECT{2, 2, 98, 38}, DT_SINGLELINE | DT_VCENTER);
    dc->BitBlt(0, 0, 100, 40, &memory, 0, 0, SRCCOPY);
  };
  EXPECT_GT(detailedBlocks(shown()), 10);
}

TEST_F(ScaledDrawing, SkinPicturesAreScaledSmoothly) {
  // A picture of black and white columns, drawn at its own size in units.
  CBitmap stripes;
  ASSERT_TRUE(stripes.CreateBitmap(20, 10, RGB(255, 255, 255)));
  for (int x = 0; x < 20; x += 2)
    for (int y = 0; y < 10; ++y) stripes.GetImage().setPixel(x, y, qRgb(0, 0, 0));
  canvas.draw = [&stripes](CDC* dc) { dc->DrawBitmap(RECT{0, 0, 20, 10}, stripes); };
  const QImage picture = shown().convertToFormat(QImage::Format_RGB32);
  int between = 0;
  for (int x = 2; x < 38; ++x) between += qGray(picture.pixel(x, 10)) > 30 && qGray(picture.pixel(x, 10)) < 225;
  EXPECT_GT(between, 5);
}

}  // namespace
