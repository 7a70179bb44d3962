// The real desktop's grab of the primary screen on an X server (run under Xvfb); elsewhere
// the test is skipped.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "capture/capture_desktop.h"

namespace {

TEST(XScreenGrab, TakesThePrimaryScreenWhole) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
  // A known window on the screen shows in the picture.
  QWidget window;
  window.setWindowFlag(Qt::FramelessWindowHint);
  window.setGeometry(40, 30, 120, 80);
  window.setStyleSheet(QStringLiteral("background: rgb(10, 200, 90)"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QImage screen;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    screen = camera::captureDesktop().grabScreen();
    return !screen.isNull() && screen.pixel(100, 70) == qRgb(10, 200, 90);
  }));
  EXPECT_EQ(screen.size(), QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio());
}

}  // namespace
