// The capture on an X server (run under Xvfb): the real desktop's grab of the primary screen,
// and a capture copied through the real right-click menu. Elsewhere the tests are skipped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "capture/capture_desktop.h"
#include "capture/capture_dlg.h"

namespace {

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

TEST(XScreenGrab, TakesThePrimaryScreenWhole) {
  if (!OnX11()) GTEST_SKIP() << "needs an X server";
  // A known window on the screen shows in the picture.
  QWidget window;
  window.setWindowFlag(Qt::FramelessWindowHint);
  window.setGeometry(40, 30, 120, 80);
  window.setStyleSheet(QStringLiteral("background: rgb(10, 200, 90)"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QImage screen;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    screen = camera::InstalledCaptureDesktop().GrabScreen();
    return !screen.isNull() && screen.pixel(100, 70) == qRgb(10, 200, 90);
  }));
  EXPECT_EQ(screen.size(),
            QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio());
}

TEST(XScreenGrab, CopyThroughTheMenu) {
  if (!OnX11()) GTEST_SKIP() << "needs an X server";
  camera::CCaptureDlg capture(camera::InstalledCaptureDesktop().GrabScreen());
  QTimer::singleShot(0, [&] {
    QTest::mousePress(capture.Widget(), Qt::LeftButton, {}, QPoint(100, 80));
    QTest::mouseMove(capture.Widget(), QPoint(200, 150));
    QTest::mouseMove(capture.Widget(), QPoint(300, 230));
    QTest::mouseRelease(capture.Widget(), Qt::LeftButton, {}, QPoint(300, 230));
    // The menu runs its own loop: the copy item is clicked from inside it.
    QTimer::singleShot(0, [] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      for (QAction* action : menu->actions())
        if (action->data().toInt() == int(camera::kMenuCopy))
          QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
    QTest::mouseClick(capture.Widget(), Qt::RightButton, {}, QPoint(200, 150));
  });
  EXPECT_EQ(*capture.DoModal(), IDOK);
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(200, 150));
}

}  // namespace
