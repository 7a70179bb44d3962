// A capture window over a known screen picture, driven by QTest while its modal loop runs.
#pragma once

#include <functional>

#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "capture/capture_desktop.h"
#include "capture/capture_dlg.h"
#include "testing/stubs/platform_texts.h"

namespace camera_testing {

// 400 × 300 in 50-pixel squares of four colours: few colours, and every crop shows where it
// was cut.
inline QImage KnownScreen() {
  static const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 160, 60), qRgb(40, 60, 200), qRgb(230, 220, 40)};
  QImage image(400, 300, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, colours[(x / 50 + 3 * (y / 50) + (x % 7 == 0)) % 4]);
  return image;
}

class FakeDesktop final : public camera::CaptureDesktop {
 public:
  FakeDesktop() : m_previous(camera::SetCaptureDesktop(this)) {}
  ~FakeDesktop() override { camera::SetCaptureDesktop(m_previous); }
  QImage GrabScreen() override { return screen; }
  QString DocumentsFolder() override { return documents; }

  QImage screen = KnownScreen();
  QString documents;

 private:
  camera::CaptureDesktop* m_previous;
};

// The save dialog answers `saveAnswer` (empty: cancel) and keeps the proposed names.
inline void SetCaptureTexts() {
  testing_stubs::SetPlatformTexts({{QStringLiteral("SelRectInfo"), QStringLiteral("%d x %d")},
                                   {QStringLiteral("CurrentRGBValue"), QStringLiteral("%d,%d,%d")},
                                   {QStringLiteral("FontsizeList"), QStringLiteral("8,9,10,11,12,14,16,18,20,22,")},
                                   {QStringLiteral("CameraCopyFailed"), QStringLiteral("copy failed")},
                                   {QStringLiteral("CameraSaveFailed"), QStringLiteral("save failed")}});
}

// Runs a capture of `screen` whose modal loop runs `steps`; a capture the steps left open is
// ended with IDABORT. Answers the capture's result.
inline INT_PTR RunCapture(const QImage& screen, const std::function<void(camera::CCaptureDlg&)>& steps) {
  camera::CCaptureDlg capture(screen);
  QTimer::singleShot(0, [&] {
    steps(capture);
    if (capture.IsModal() && capture.m_hWnd && capture.IsWindowVisible()) capture.EndDialog(IDABORT);
  });
  return *capture.DoModal();
}

// A left-button drag on the capture window.
inline void Drag(camera::CCaptureDlg& capture, QPoint from, QPoint to) {
  QWidget* window = capture.Widget();
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  QTest::mouseMove(window, (from + to) / 2);
  QTest::mouseMove(window, to);
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
}

}  // namespace camera_testing
