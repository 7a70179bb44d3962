// Pictures in a one-to-one chat go between the two clients over peer connections: a user
// copies a picture, pastes it with Ctrl+V into the input box under a line of text and sends
// it; the message goes through the service, the receiving client asks the sender's for the
// picture through the service's handshake relay and fetches it over the connection the two
// clients set up between themselves. The receiver's chat window then shows the picture, from
// a file byte for byte the one the sender's window shows. A message holding a picture, copied
// out of a message view and pasted into the input box, goes the same way.
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonDocument>

#include "client_fixture.h"
#include "scenario_controls.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

// The files that the in-text objects of a rich text box show: "OSRoot:" paths as plain ones,
// a path under a folder alias ("UserDataImage:name.jpg") as the file of that name in the home.
QStringList shownFiles(const TestHome& home, const QJsonArray& objects) {
  QStringList files;
  for (const QJsonValue& object : objects)
    for (const QJsonValue& text : object.toArray()) {
      const QString path = text.toString();
      const qsizetype alias = path.indexOf(u':');
      if (path.startsWith(u"OSRoot:"_s)) {
        if (QFile::exists(path.mid(alias + 1))) files.append(path.mid(alias + 1));
        continue;
      }
      if (alias <= 0) continue;
      const QString name = path.mid(alias + 1).section(u'/', -1);
      // Names may hold wildcard characters: compared, not matched.
      for (QDirIterator it(home.path({}), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        if (const QString file = it.next(); it.fileName() == name) files.append(file);
    }
  return files;
}

QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One end of the conversation: its client, home and user, and the title of its chat window
// with the other end.
struct End {
  ClientProcess& client;
  const TestHome& home;
  const DemoUser& user;
  QString window;
};

class PeerPictureTest : public TwoClientsTest {
 protected:
  // A small chart with enough detail that a damaged transfer shows; `seed` makes another.
  QString drawPicture(int seed) {
    QImage image(160 + seed, 90, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixel(
            x, y,
            y >= image.height() - (x * 7 + seed) % 80 ? qRgb(x * 3 % 256, 120 + seed, 255 - y) : qRgb(255, 255, 255));
    const QString path = m_home.path(u"chart%1.png"_s.arg(seed));
    return image.save(path, "PNG") ? path : QString();
  }

  ::testing::AssertionResult open(End& end, unsigned id) { return openChat(end.client, id, end.window); }

  // The picture files an end's message view shows.
  static QStringList viewFiles(End& end) {
    return shownFiles(end.home, end.client.richObjects(end.window, kMessageView));
  }

  // `from` pastes the picture under a caption into its open chat window and sends it; returns
  // the picture file its own view then shows (empty on failure).
  QByteArray paste(End& from, const End& to, const QString& picture, const QString& caption) {
    ClientProcess& client = from.client;
    const QStringList before = viewFiles(from);
    client.type(from.window, kInputBox, caption);
    EXPECT_TRUE(client.waitUntil([&] { return client.richText(from.window, kInputBox) == caption; }));
    EXPECT_TRUE(client.copyImage(picture));
    client.press(from.window, kInputBox, u"V"_s, {u"Control"_s});
    if (!client.waitUntil([&] { return client.richObjects(from.window, kInputBox).size() == 1; })) {
      ADD_FAILURE() << "the pasted picture is not in the input box";
      return {};
    }
    client.press(from.window, kInputBox, u"Return"_s, {u"Control"_s});
    EXPECT_TRUE(m_platform.waitForLine(u"message %1 %2"_s.arg(from.user.uin).arg(to.user.uin)));
    // The own view shows what was sent: the picture as the client keeps it.
    QStringList added;
    if (!client.waitUntil([&] {
          added = viewFiles(from);
          for (const QString& file : before) added.removeAll(file);
          return !added.isEmpty();
        })) {
      ADD_FAILURE() << "the sender's view shows no new picture: "
                    << QJsonDocument(client.richObjects(from.window, kMessageView)).toJson().toStdString();
      return {};
    }
    const QByteArray sent = contentOf(added.first());
    EXPECT_EQ(QImage::fromData(sent).size(), QImage(picture).size());
    return sent;
  }

  // The receiving end's view shows a picture of exactly these bytes, among the in-text
  // objects from the `from`th on (the earlier ones may already show the same bytes).
  ::testing::AssertionResult shows(End& to, const QByteArray& bytes, qsizetype from = 0) {
    QStringList shown;
    if (to.client.waitUntil([&] {
          const QJsonArray objects = to.client.richObjects(to.window, kMessageView);
          QJsonArray later;
          for (qsizetype i = from; i < objects.size(); ++i) later.append(objects[i]);
          shown = shownFiles(to.home, later);
          return std::any_of(shown.begin(), shown.end(), [&](const QString& file) { return contentOf(file) == bytes; });
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << to.user.uin << "'s view shows " << shown.join(u", "_s).toStdString()
                                         << "; the service said: "
                                         << m_platform.lines(u"handshake"_s).join(u"; "_s).toStdString();
  }
};

// Bob's client asks Alice's for the picture through the service and fetches it over the peer
// connection; then Bob answers with a picture of his while both windows are open.
TEST_F(PeerPictureTest, PicturesReachTheBuddyOverPeerConnectionsBothWays) {
  End alice{m_client, m_home, kAlice, QString::fromUtf16(kBob.name)};
  End bob{m_peer, m_peerHome, kBob, QString::fromUtf16(kAlice.name)};
  const QString chart = drawPicture(0);
  const QString answer = drawPicture(9);
  ASSERT_FALSE(chart.isEmpty() || answer.isEmpty());
  signInBoth(kAlice, kBob);
  ASSERT_TRUE(mainWindowLists(m_client, {kBob.uin}));
  ASSERT_TRUE(mainWindowLists(m_peer, {kAlice.uin}));

  ASSERT_TRUE(open(alice, kBob.uin));
  const QString caption = u"Today's chart 走势图"_s;
  const QByteArray sent = paste(alice, bob, chart, caption);
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_TRUE(m_platform.waitForLine(u"handshake 1 %1 %2"_s.arg(kBob.uin).arg(kAlice.uin)));
  ASSERT_TRUE(open(bob, kAlice.uin));
  ASSERT_TRUE(m_peer.waitUntil([&] { return m_peer.richText(bob.window, kMessageView).contains(caption); }));
  ASSERT_TRUE(shows(bob, sent));

  const QByteArray answered = paste(bob, alice, answer, u"Mine 我的"_s);
  ASSERT_FALSE(answered.isEmpty());
  EXPECT_TRUE(shows(alice, answered));
}

// Menu items of the chat window's text boxes.
constexpr int kMenuCopy = 18996;
constexpr int kMenuPaste = 18997;
constexpr int kMenuSelectAll = 18998;

// A message of a caption and a picture, copied out of a message view and pasted into the
// input box, is sent on like a new one. The caption holds what the copy's own format must
// escape.
class CopyPictureMessageTest : public PeerPictureTest {
 protected:
  const QString m_caption = u"Copy \"this\" & <that> ]]> 走势图"_s;
  End m_alice{m_client, m_home, kAlice, QString::fromUtf16(kBob.name)};
  End m_bob{m_peer, m_peerHome, kBob, QString::fromUtf16(kAlice.name)};

  // Alice sends Bob the caption and a chart; both windows are open and show it. Returns the
  // picture's bytes (empty on failure).
  QByteArray sendChart() {
    const QString chart = drawPicture(3);
    if (chart.isEmpty()) return {};
    signInBoth(kAlice, kBob);
    if (!mainWindowLists(m_client, {kBob.uin}) || !mainWindowLists(m_peer, {kAlice.uin}) || !open(m_alice, kBob.uin))
      return {};
    const QByteArray sent = paste(m_alice, m_bob, chart, m_caption);
    if (sent.isEmpty() || !open(m_bob, kAlice.uin)) return {};
    if (!m_peer.waitUntil([&] { return m_peer.richText(m_bob.window, kMessageView).contains(m_caption); })) return {};
    return shows(m_bob, sent) ? sent : QByteArray();
  }

  // Chooses `item` in the context menu of a text box of the end's chat window.
  ::testing::AssertionResult fromMenu(End& end, int box, int item) {
    end.client.contextMenu(end.window, box);
    if (!end.client.waitUntil([&] {
          const QJsonArray items = end.client.ask({{u"op"_s, u"menus"_s}})[u"items"_s].toArray();
          return std::any_of(items.begin(), items.end(),
                             [&](const QJsonValue& i) { return i[u"id"_s].toInt() == item; });
        }))
      return ::testing::AssertionFailure() << "no menu item " << item;
    end.client.choose(item);
    return ::testing::AssertionSuccess();
  }

  // `from`'s input box holds the pasted copy; it is sent and `to` shows the caption again and,
  // as a new object, the picture of exactly these bytes. `to`'s client knows a picture by its
  // name and keeps the ones it had: those copies go first, so it has to fetch the picture from
  // `from`'s client, which serves the one its view shows.
  void sendsCopyOn(End& from, End& to, const QByteArray& picture) {
    ASSERT_TRUE(from.client.waitUntil([&] {
      return from.client.richObjects(from.window, kInputBox).size() == 1 &&
             from.client.richText(from.window, kInputBox).contains(m_caption);
    })) << "the input box holds: "
        << from.client.richText(from.window, kInputBox).toStdString();
    const QJsonArray had = to.client.richObjects(to.window, kMessageView);
    for (const QString& file : shownFiles(to.home, had)) ASSERT_TRUE(QFile::remove(file)) << file.toStdString();
    from.client.press(from.window, kInputBox, u"Return"_s, {u"Control"_s});
    EXPECT_TRUE(m_platform.waitForLine(u"message %1 %2"_s.arg(from.user.uin).arg(to.user.uin)));
    ASSERT_TRUE(to.client.waitUntil([&] { return to.client.richText(to.window, kMessageView).count(m_caption) == 2; }))
        << to.client.richText(to.window, kMessageView).toStdString();
    EXPECT_TRUE(shows(to, picture, had.size()));
  }
};

// Bob copies the message he received with Ctrl+A and Ctrl+C in his message view, pastes it
// with Ctrl+V and sends it back.
TEST_F(CopyPictureMessageTest, ReceivedMessageCopiedWithKeysGoesBack) {
  const QByteArray sent = sendChart();
  ASSERT_FALSE(sent.isEmpty());
  m_peer.press(m_bob.window, kMessageView, u"A"_s, {u"Control"_s});
  m_peer.press(m_bob.window, kMessageView, u"C"_s, {u"Control"_s});
  m_peer.press(m_bob.window, kInputBox, u"V"_s, {u"Control"_s});
  sendsCopyOn(m_bob, m_alice, sent);
  EXPECT_TRUE(m_platform.waitForLine(u"handshake 1 %1 %2"_s.arg(kAlice.uin).arg(kBob.uin)));
}

// Alice copies the message she sent through her message view's menu (select all, copy),
// pastes it through her input box's menu and sends it again.
TEST_F(CopyPictureMessageTest, SentMessageCopiedThroughTheMenusGoesAgain) {
  const QByteArray sent = sendChart();
  ASSERT_FALSE(sent.isEmpty());
  ASSERT_TRUE(fromMenu(m_alice, kMessageView, kMenuSelectAll));
  ASSERT_TRUE(fromMenu(m_alice, kMessageView, kMenuCopy));
  ASSERT_TRUE(fromMenu(m_alice, kInputBox, kMenuPaste));
  sendsCopyOn(m_alice, m_bob, sent);
}

}  // namespace
}  // namespace e2e
