// The stock tip of a chat: a received message naming a stock by its code shows the code as a
// link; the pointer resting on the link opens the stock's tip strip below it, the strip stays
// for as long as the pointer rests there, however long, and goes once the pointer has left.
// The pointer is the X server's own, moved over the windows as a window manager (openbox, in
// the ctest entry under Xvfb) stacks them; the offscreen run has no stacking and skips.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRect>

#include "client_fixture.h"
#include "on_screen.h"
#include "scenario_controls.h"
#include "support/x_pointer.h"
#include "support/x_screen.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

// The strip: a window without a title, of a fixed size.
constexpr QSize kStripSize{245, 21};
// The strip's own watch looks at the pointer every 100 ms and gives it a second back on the
// link or the strip: resting three times that long shows whether it keeps the strip.
constexpr qint64 kRestMs = 3000;

class StockTipTest : public ClientTest {
 protected:
  // Where the shown strip lies; empty while none is shown.
  QRect shownStrip() {
    for (const QJsonValue& w : m_client.ask({{u"op"_s, u"windows"_s}}).value(u"windows"_s).toArray()) {
      const QRect place(w[u"x"_s].toInt(), w[u"y"_s].toInt(), w[u"w"_s].toInt(), w[u"h"_s].toInt());
      if (w[u"visible"_s].toBool() && w[u"title"_s].toString().isEmpty() && place.size() == kStripSize) return place;
    }
    return {};
  }

  XPointer m_pointer;
  XScreen m_screen;
};

TEST_F(StockTipTest, TheTipStaysWhileThePointerRestsOnTheLinkAndGoesAfterItLeft) {
  if (qEnvironmentVariable("ZV_E2E_PLATFORM") != u"xcb"_s) GTEST_SKIP() << "the pointer needs an X server";
  ASSERT_TRUE(m_pointer.ok() && m_screen.ok()) << "no X server with the XTEST extension";
  const QString chat = QString::fromUtf16(kBob.name);
  const QString code = u"600036"_s;
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  // A code becomes a link once the client holds the stock reference data; it subscribes its
  // quotes then.
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_platform.lines(u"stock subscribe "_s).isEmpty(); }))
      << "the client holds no stock data";
  ASSERT_TRUE(openChat(m_client, kBob.uin, chat));
  m_platform.send(u"message %1 %2 Watch %3 today"_s.arg(kBob.uin).arg(kAlice.uin).arg(code));
  QRect link;
  ASSERT_TRUE(m_client.waitUntil([&] {
    link = m_client.textPlace(chat, kMessageView, code);
    return !link.isEmpty();
  })) << "the message view shows \""
      << m_client.richText(chat, kMessageView).toStdString() << "\"";
  ASSERT_TRUE(shownOnScreen(m_client, m_screen, chat, kMessageView));

  m_pointer.MoveTo(link.center());
  QRect strip;
  ASSERT_TRUE(m_client.waitUntil([&] {
    strip = shownStrip();
    return !strip.isEmpty();
  })) << "no tip strip opens over the link";
  EXPECT_GT(strip.top(), link.center().y()) << "the strip covers the link";

  // The pointer rests on the link without moving.
  QElapsedTimer resting;
  resting.start();
  while (resting.elapsed() < kRestMs)
    ASSERT_FALSE(shownStrip().isEmpty()) << "the strip went after " << resting.elapsed() << " ms on the link";

  // Beside the text, off the link and the strip.
  m_pointer.MoveTo({link.right() + 200, link.center().y()});
  EXPECT_TRUE(m_client.waitUntil([&] { return shownStrip().isEmpty(); })) << "the strip stays after the pointer left";
}

}  // namespace
}  // namespace e2e
