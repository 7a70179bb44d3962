/*
 * Carries each grab from the capture worker to the main thread and back. Grab posts a request and
 * sleeps on the worker's stop; the main thread takes and scales the picture, stores it under the
 * stop's lock and wakes the worker, which converts it. The post holds the request weakly, so a
 * worker that gives up leaves no request behind.
 */
#include "capture/screen_grab_source.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "capture/capture_stop.h"
#include "capture/rgb555_frame.h"
#include "port/post_to_main.h"

namespace fauxcam {

namespace {

// One picture asked of the main thread; `done` and `picture` change under the stop's lock.
struct GrabRequest {
  std::shared_ptr<CaptureStop> stop;
  bool done = false;
  QImage picture;
};

QImage GrabPicture(const CatchSettings& settings) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QSize size(settings.width, settings.height);
  QPixmap pixmap;
  if (settings.window) {
    pixmap = screen->grabWindow(settings.window);
  } else {
    const QSize screenSize = screen->size();
    // Centres the region: 394x248 on a 1920x1080 screen starts at (763, 416).
    pixmap = screen->grabWindow(0, (screenSize.width() - size.width()) / 2, (screenSize.height() - size.height()) / 2,
                                size.width(), size.height());
  }
  if (pixmap.isNull()) return {};
  QImage picture = pixmap.toImage();
  // Stretches to the exact size without keeping proportions, as the frame must have width * height
  // * 2 bytes.
  if (picture.size() != size) picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return picture;
}

}  // namespace

std::unique_ptr<FrameSource> ScreenGrabSource::IfAvailable() {
  if (QGuiApplication::platformName() != QLatin1String("xcb") || !QGuiApplication::primaryScreen()) return nullptr;
  return std::make_unique<ScreenGrabSource>();
}

bool ScreenGrabSource::Grab(const CatchSettings& settings, const std::shared_ptr<CaptureStop>& stop,
                            std::vector<BYTE>& frame) {
  auto request = std::make_shared<GrabRequest>();
  request->stop = stop;
  // Dropped unheard when the worker stopped waiting before the main thread came to it.
  const bool posted = port::PostToMain(std::weak_ptr<GrabRequest>(request), [settings](GrabRequest& asked) {
    QImage picture = GrabPicture(settings);
    asked.stop->Signal([&] {
      asked.picture = std::move(picture);
      asked.done = true;
    });
  });
  if (!posted || !stop->WaitUntil([&] { return request->done; })) return false;
  // A failed grab also sets `done`, so the worker wakes and reports no picture instead of waiting
  // on.
  if (request->picture.isNull()) return false;
  ToRgb555BottomUp(request->picture, frame);
  return true;
}

}  // namespace fauxcam
