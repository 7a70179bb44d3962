/*
 * Gets the screen picture and the documents folder from Qt, and lets one static pointer divert
 * callers to another implementation. The pointer is read on each InstalledCaptureDesktop call, so
 * a swap affects later calls, not references already handed out.
 */
#include "capture/capture_desktop.h"

#include <utility>

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>

namespace camera {
namespace {

class RealDesktop final : public CaptureDesktop {
 public:
  QImage GrabScreen() override {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  }
  QString DocumentsFolder() override {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath also succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
    return folder;
  }
};

CaptureDesktop* g_installed = nullptr;

}  // namespace

CaptureDesktop* SetCaptureDesktop(CaptureDesktop* desktop) { return std::exchange(g_installed, desktop); }

CaptureDesktop& InstalledCaptureDesktop() {
  static RealDesktop real;
  return g_installed ? *g_installed : real;
}

}  // namespace camera
