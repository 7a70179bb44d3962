// A screenshot from a chat window reaches the buddy: Alice presses the screenshot button of
// her chat window with Bob, drags out a region of the screen with the X server's pointer (as
// her mouse would), copies it through the capture's menu, and sends what her input box then
// holds; Bob's window shows the picture. While she drags, the region is tinted and its size
// shows; once she lets go, the tool bar shows: read from the X server's screen, as she sees it
// above the full-screen capture window kept on top. The screen grab needs an X server: the run
// under Xvfb and a window manager (ZV_E2E_PLATFORM=xcb) takes it, the offscreen run skips it.
#include <cstdlib>

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>

#include "client_fixture.h"
#include "on_screen.h"
#include "scenario_controls.h"
#include "support/x_pointer.h"
#include "support/x_screen.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kQuickBar = 59413;
constexpr int kQuickCapture = 1003;
constexpr int kCaptureMenuCopy = 1006;
constexpr int kSizeLabel = 48;
constexpr int kCaptureToolBar = 28;
const QString kCaptureWindow = u"截图工具"_s;

// The clean screen's colour under the capture's light blue tint.
QRgb Tinted(QRgb clean) {
  constexpr int kAlpha = 80;
  const auto blend = [](int under, int tint) { return (under * (255 - kAlpha) + tint * kAlpha) / 255; };
  return qRgb(blend(qRed(clean), 220), blend(qGreen(clean), 220), blend(qBlue(clean), 255));
}

bool NearlyEqual(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// The picture files under a home that a view's in-text objects name ("OSRoot:" paths or a
// file name under a folder alias).
QStringList pictureFiles(const QString& homeRoot, const QJsonArray& objects) {
  QStringList files;
  for (const QJsonValue& object : objects)
    for (const QJsonValue& text : object.toArray()) {
      const QString path = text.toString();
      const qsizetype alias = path.indexOf(u':');
      if (alias <= 0) continue;
      if (path.startsWith(u"OSRoot:"_s)) {
        if (QFile::exists(path.mid(alias + 1))) files.append(path.mid(alias + 1));
        continue;
      }
      const QString name = path.mid(alias + 1).section(u'/', -1);
      for (QDirIterator it(homeRoot, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        if (const QString file = it.next(); it.fileName() == name) files.append(file);
    }
  return files;
}

class ScreenshotTest : public TwoClientsTest {};

TEST_F(ScreenshotTest, ASelectedRegionReachesTheBuddy) {
  if (qEnvironmentVariable("ZV_E2E_PLATFORM") != u"xcb"_s) GTEST_SKIP() << "the screen grab needs an X server";
  const QString aliceWindow = QString::fromUtf16(kBob.name);
  const QString bobWindow = QString::fromUtf16(kAlice.name);
  signInBoth(kAlice, kBob);
  ASSERT_TRUE(mainWindowLists(m_client, {kBob.uin}));
  ASSERT_TRUE(openChat(m_client, kBob.uin, aliceWindow));

  XPointer pointer;
  XScreen screen;
  ASSERT_TRUE(pointer.ok() && screen.ok()) << "no X server with the XTEST extension";
  // Away from the top corners, where the information window sits.
  const QPoint from(300, 250), to(500, 400), inside(400, 325);
  const auto shownAt = [&](QPoint at) { return screen.Grab(QRect(at, QSize(1, 1))).pixel(0, 0); };
  const QRgb clean = shownAt(inside);
  m_client.clickButton(aliceWindow, kQuickBar, kQuickCapture);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(kCaptureWindow); }));
  pointer.MoveTo(from);
  ASSERT_TRUE(m_client.waitUntil([&] { return pointer.WindowUnderPointer() == pointer.Screen(); }))
      << "the capture does not cover the screen";
  pointer.DragHeld(from, to, 10);
  EXPECT_TRUE(m_client.waitUntil([&] {
    return m_client.control(kCaptureWindow, kSizeLabel)[u"text"_s].toString() == u"200 × 150"_s;
  })) << "the size label does not tell the size while the button is held";
  EXPECT_TRUE(shownOnScreen(m_client, screen, kCaptureWindow, kSizeLabel)) << "no size label in sight";
  // The tint worker may finish after the last move: a move a pixel further and back shows it.
  QColor dragged;
  EXPECT_TRUE(m_client.waitUntil([&] {
    pointer.MoveTo(to + QPoint(1, 1));
    pointer.MoveTo(to);
    dragged = QColor(shownAt(inside));
    return NearlyEqual(dragged.rgb(), Tinted(clean));
  })) << dragged.name().toStdString()
      << " on the screen where the tint gives " << QColor(Tinted(clean)).name().toStdString();
  EXPECT_FALSE(m_client.control(kCaptureWindow, kCaptureToolBar)[u"visible"_s].toBool());
  pointer.Release(1);
  EXPECT_TRUE(shownOnScreen(m_client, screen, kCaptureWindow, kCaptureToolBar)) << "no tool bar in sight";
  EXPECT_FALSE(m_client.control(kCaptureWindow, kSizeLabel)[u"visible"_s].toBool());
  pointer.MoveTo(inside);
  pointer.Press(3);
  pointer.Release(3);
  ASSERT_TRUE(m_client.waitUntil([&] {
    const QJsonArray menus = m_client.ask({{u"op"_s, u"menus"_s}}).value(u"items"_s).toArray();
    return std::any_of(menus.begin(), menus.end(), [](const QJsonValue& item) {
      return item.toObject().value(u"id"_s).toInt() == kCaptureMenuCopy;
    });
  }));
  m_client.choose(kCaptureMenuCopy);
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(kCaptureWindow); }));

  // The chat window pasted the capture into its input box.
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.richObjects(aliceWindow, kInputBox).size() == 1; }));
  const QStringList pasted = pictureFiles(m_home.path({}), m_client.richObjects(aliceWindow, kInputBox));
  ASSERT_EQ(pasted.size(), 1);
  EXPECT_EQ(QImage(pasted.first()).size(), QSize(200, 150));
  m_client.press(aliceWindow, kInputBox, u"Return"_s, {u"Control"_s});
  ASSERT_TRUE(m_platform.waitForLine(u"message %1 %2"_s.arg(kAlice.uin).arg(kBob.uin)));

  ASSERT_TRUE(mainWindowLists(m_peer, {kAlice.uin}));
  ASSERT_TRUE(openChat(m_peer, kAlice.uin, bobWindow));
  QStringList shown;
  EXPECT_TRUE(m_peer.waitUntil([&] {
    shown = pictureFiles(m_peerHome.path({}), m_peer.richObjects(bobWindow, kMessageView));
    return std::any_of(shown.begin(), shown.end(),
                       [](const QString& file) { return QImage(file).size() == QSize(200, 150); });
  })) << shown.join(u", "_s).toStdString();
}

}  // namespace
}  // namespace e2e
