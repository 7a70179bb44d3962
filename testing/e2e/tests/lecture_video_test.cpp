// The teacher's video in a lesson: a window of a known colour lies in the middle of the screen;
// Alice, teaching, turns her video on from the teaching bar, her virtual camera grabs the
// screen's middle, and Bob's video window in his group window shows the colour; she then picks
// the region from the size menu's dialog (the screen's middle at the large size) and Bob's
// window shows it larger. Both log in to the video server. The screen grab needs an X server:
// the run under Xvfb (ZV_E2E_PLATFORM=xcb) takes it, the offscreen run skips it.
#include <algorithm>
#include <cstdlib>

#include <QImage>
#include <QJsonArray>

#include "lecture_fixture.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kSizeButton = 9004;
constexpr int kMenuRegion = 104;
constexpr int kRegionOk = 9507;
const QString kRegionDialog = u"区域选择"_s;
constexpr int kChannelSlack = 16;
// A small video picture shown in the window covers far more than this.
constexpr qsizetype kPictureArea = 20000;

qsizetype pixelsOfColour(const QImage& image, const QColor& colour) {
  qsizetype count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor seen = image.pixelColor(x, y);
      if (std::abs(seen.red() - colour.red()) <= kChannelSlack &&
          std::abs(seen.green() - colour.green()) <= kChannelSlack &&
          std::abs(seen.blue() - colour.blue()) <= kChannelSlack)
        ++count;
    }
  return count;
}

TEST_F(LessonVideoTest, TheTeachersScreenReachesTheListenersVideoWindow) {
  if (qEnvironmentVariable("ZV_E2E_PLATFORM") != u"xcb"_s) GTEST_SKIP() << "the screen grab needs an X server";
  ASSERT_TRUE(showKnownWindow());
  ASSERT_NO_FATAL_FAILURE(aliceTeachesAndBobJoins());
  EXPECT_EQ(pixelsOfColour(m_peer.pixels(groupWindow()), kKnownColour), 0) << "Bob's window shows the colour already";

  ASSERT_NO_FATAL_FAILURE(aliceTurnsHerVideoOn());
  ASSERT_TRUE(m_platform.waitForLine(u"media-video-login %1 %2 %3"_s.arg(kBob.uin).arg(kDemoGroup).arg(kLectureRoom)));

  qsizetype shown = 0;
  EXPECT_TRUE(m_peer.waitUntil([&] {
    return (shown = pixelsOfColour(m_peer.pixels(groupWindow()), kKnownColour)) > kPictureArea;
  })) << "pixels of the colour in Bob's window: "
      << shown;

  // She picks the region from the size menu: the dialog's fixed region, the screen's middle, at
  // the large size. Bob's window follows the size and shows the colour larger.
  ASSERT_TRUE(
      m_client.waitUntil([&] { return m_client.control(groupWindow(), kSizeButton).value(u"enabled"_s).toBool(); }));
  m_client.click(groupWindow(), kSizeButton);
  ASSERT_TRUE(m_client.waitUntil([&] {
    const QJsonArray menus = m_client.ask({{u"op"_s, u"menus"_s}}).value(u"items"_s).toArray();
    return std::any_of(menus.begin(), menus.end(),
                       [](const QJsonValue& item) { return item.toObject().value(u"id"_s).toInt() == kMenuRegion; });
  }));
  m_client.choose(kMenuRegion);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(kRegionDialog); }));
  m_client.click(kRegionDialog, kRegionOk);
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(kRegionDialog); }));
  ASSERT_TRUE(m_platform.waitForLine(lecture(u"video-size", kAlice.uin)));
  const qsizetype small = shown;
  EXPECT_TRUE(m_peer.waitUntil([&] {
    return (shown = pixelsOfColour(m_peer.pixels(groupWindow()), kKnownColour)) > small * 5 / 4;
  })) << "pixels of the colour in Bob's window: "
      << shown << " after " << small;
  EXPECT_TRUE(m_platform.lines(u"media-video-refused"_s).isEmpty()) << m_platform.lines().join(u'\n').toStdString();
}

}  // namespace
}  // namespace e2e
