// The notification-area icon of a signed-in client: it shows the online state, flashes while a
// group's message waits (docked in a notification area, the mouse resting on it shows the
// pending-message box beside it) and opens the group's chat on a click; when the service closes the connection
// it shows the offline state, and the client signs in again by itself.
#include <QJsonArray>
#include <QRect>

#include "client_fixture.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

// The client's one tray icon as the probe reads it; empty while it has none.
QJsonObject trayIcon(ClientProcess& client) {
  const QJsonArray icons = client.ask({{u"op"_s, u"tray-icons"_s}}).value(u"icons"_s).toArray();
  return icons.size() == 1 ? icons.first().toObject() : QJsonObject();
}

// The screen of the Xvfb runs and the pending-message box's title.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
const QString kMessageBox = u"MsgContainerWnd"_s;

QRect placeOf(const QJsonObject& shown) {
  return QRect(shown[u"x"_s].toInt(), shown[u"y"_s].toInt(), shown[u"w"_s].toInt(), shown[u"h"_s].toInt());
}

// Where the shown window of that title lies; empty while none is shown.
QRect shownPlace(ClientProcess& client, const QString& title) {
  for (const QJsonValue& window : client.ask({{u"op"_s, u"windows"_s}}).value(u"windows"_s).toArray())
    if (window[u"title"_s].toString() == title && window[u"visible"_s].toBool()) return placeOf(window.toObject());
  return {};
}

// Waits until the icon shows a picture for which `shows` holds; gives that picture's key.
QString waitForPicture(ClientProcess& client, const std::function<bool(const QJsonObject&)>& shows) {
  QString key;
  (void)client.waitUntil([&] {
    const QJsonObject icon = trayIcon(client);
    if (!icon.value(u"visible"_s).toBool() || !shows(icon)) return false;
    key = icon.value(u"key"_s).toString();
    return true;
  });
  return key;
}

TEST_F(ClientTest, TrayIconShowsTheStateFlashesForAMessageAndSignsInAgainAfterALostConnection) {
  startClient();
  const QString offline = waitForPicture(m_client, [](const QJsonObject& icon) { return !icon[u"blank"_s].toBool(); });
  ASSERT_FALSE(offline.isEmpty()) << "no tray icon before signing in";

  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin, kDemoGroup}));
  const QString online = waitForPicture(m_client, [&](const QJsonObject& icon) {
    return !icon[u"blank"_s].toBool() && icon[u"key"_s].toString() != offline;
  });
  ASSERT_FALSE(online.isEmpty()) << "the icon keeps the offline picture after signing in ";
  EXPECT_TRUE(m_client.waitUntil([&] { return trayIcon(m_client)[u"tooltip"_s].toString() == u"alice"_s; }));
  // On an X server with a notification-area host the icon docks there and has a place.
  const bool docking = qEnvironmentVariable("ZV_E2E_PLATFORM") == u"xcb"_s;
  QRect place;
  if (docking) {
    EXPECT_TRUE(m_client.waitUntil([&] {
      place = placeOf(trayIcon(m_client));
      return !place.isEmpty();
    })) << "the icon does not dock";
  }

  // Bob writes to the group: the icon alternates between the group picture and an empty slot.
  m_platform.send(u"group %1 %2 Buy at the open?"_s.arg(kBob.uin).arg(kDemoGroup));
  ASSERT_TRUE(m_platform.waitForLine(u"group %1 %2"_s.arg(kBob.uin).arg(kDemoGroup)));
  const QString message = waitForPicture(m_client, [&](const QJsonObject& icon) {
    const QString key = icon[u"key"_s].toString();
    return !icon[u"blank"_s].toBool() && key != online && key != offline;
  });
  EXPECT_FALSE(message.isEmpty()) << "the icon does not show the message picture";
  EXPECT_TRUE(m_client.waitUntil([&] { return trayIcon(m_client)[u"blank"_s].toBool(); })) << "the icon does not flash";

  if (docking && !place.isEmpty()) {
    // The mouse resting on the docked icon opens the pending-message box beside it, inside the
    // screen: above the icon, or below it when the icon lies in the screen's upper half (the
    // notification area at the top); leaving the icon closes it.
    m_client.movePointer(place.center());
    QRect box;
    EXPECT_TRUE(m_client.waitUntil([&] {
      box = shownPlace(m_client, kMessageBox);
      return !box.isEmpty();
    })) << "no message box opens over the icon";
    if (place.center().y() < kScreenHeight / 2)
      EXPECT_GE(box.top(), place.bottom());
    else
      EXPECT_LE(box.bottom(), place.top());
    EXPECT_GE(box.top(), 0);
    EXPECT_LE(box.bottom(), kScreenHeight);
    EXPECT_LE(box.right(), kScreenWidth);
    // The box starts at the icon's point unless it would not fit; then it keeps 229 pixels to the edge.
    const int point = place.left() + 8;
    EXPECT_EQ(box.left(), kScreenWidth - point < box.width() ? kScreenWidth - 229 : point);
    m_client.movePointer({10, 10});
    EXPECT_TRUE(m_client.waitUntil([&] { return shownPlace(m_client, kMessageBox).isEmpty(); }))
        << "the message box stays after the mouse left";
  }

  // A click opens the group's chat; the icon shows the state again.
  ASSERT_TRUE(m_client.ask({{u"op"_s, u"tray-activate"_s}, {u"how"_s, u"click"_s}}).value(u"ok"_s).toBool());
  EXPECT_TRUE(m_client.waitUntil([&] { return m_client.isShown(u"Morning Market(50001)"_s); }))
      << "the click opens no chat";
  EXPECT_EQ(waitForPicture(m_client, [&](const QJsonObject& icon) { return icon[u"key"_s].toString() == online; }),
            online);

  // The service closes the connection and holds new ones back until the icon shows offline.
  const qsizetype signedIn = m_platform.lines(u"signed-in 10001"_s).size();
  m_platform.send(u"hold"_s);
  m_platform.send(u"drop"_s);
  EXPECT_EQ(waitForPicture(m_client, [&](const QJsonObject& icon) { return icon[u"key"_s].toString() == offline; }),
            offline)
      << "the icon does not show the offline state";
  m_platform.send(u"release"_s);
  EXPECT_TRUE(m_client.waitUntil([&] { return m_platform.lines(u"signed-in 10001"_s).size() > signedIn; }, 90000))
      << "the client does not sign in again";
  EXPECT_EQ(waitForPicture(m_client, [&](const QJsonObject& icon) { return icon[u"key"_s].toString() == online; }),
            online);
}

}  // namespace
}  // namespace e2e
