// The virtual camera on a real X server (run under Xvfb with QT_QPA_PLATFORM=xcb; skipped
// elsewhere): a set window is caught scaled into the frame, and without one the region
// centred on the screen.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "capture/video_capture.h"
#include "capture/video_frame_target.h"
#include "capture/virtual_camera.h"
#include "testing/event_loop.h"

using fauxcam::CVideoCapture;
using fauxcam::VirtualCamera;
using testing_support::runUntil;

namespace {

class FirstFrame final : public fauxcam::VideoFrameTarget {
 public:
  void OnFrame(double, BYTE* bytes, long length) override {
    std::lock_guard lock(m_mutex);
    if (m_frame.empty()) m_frame.assign(bytes, bytes + length);
  }
  std::vector<BYTE> Frame() const {
    std::lock_guard lock(m_mutex);
    return m_frame;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<BYTE> m_frame;
};

// The RGB 5-5-5 pixel at (x, y) counted from the top of a bottom-up frame.
WORD PixelAt(const std::vector<BYTE>& frame, int width, int height, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(height - 1 - y) * width + x) * 2;
  return static_cast<WORD>(frame[at] | frame[at + 1] << 8);
}

constexpr WORD Rgb555(int r, int g, int b) { return static_cast<WORD>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)); }

TEST(XScreenGrab, CatchesTheSetWindowOrTheCentreOfTheScreen) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
  struct Case {
    const char* name;
    bool catchWindow;
    QColor colour;
  };
  const Case cases[] = {
      {"the set window", true, QColor(200, 40, 80)},
      {"the centre of the screen", false, QColor(24, 160, 232)},
  };
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, c.colour);
    window.setPalette(palette);
    // A small window for the scaling; one over the middle of the screen for the region.
    window.setGeometry(c.catchWindow ? QRect(10, 10, 120, 90)
                                     : QRect(screen.center() - QPoint(300, 200), QSize(600, 400)));
    window.show();
    ASSERT_TRUE(runUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));

    const auto camera = std::make_shared<VirtualCamera>();
    ASSERT_TRUE(camera->Load());
    camera->InputCatchWnd(c.catchWindow ? window.winId() : 0);
    camera->SetCatchRect(394, 248);
    CVideoCapture capture(camera);
    FirstFrame target;
    ASSERT_EQ(capture.StartCapture(capture.FindVirtualCamera(), nullptr, 0, 0, 394, 248, &target), 0);
    // The grab runs on this thread's event loop.
    ASSERT_TRUE(runUntil([&] { return !target.Frame().empty(); }));
    capture.StopCapture();

    const std::vector<BYTE> frame = target.Frame();
    ASSERT_EQ(frame.size(), 195'424u);
    const WORD expected = Rgb555(c.colour.red(), c.colour.green(), c.colour.blue());
    for (const QPoint at : {QPoint(0, 0), QPoint(197, 124), QPoint(393, 247)})
      EXPECT_EQ(PixelAt(frame, 394, 248, at.x(), at.y()), expected) << at.x() << "," << at.y();
  }
}

}  // namespace
