// A picture in a one-to-one chat goes between the two clients over a peer connection: Alice
// copies a picture, pastes it with Ctrl+V into her input box under a line of text and sends
// it; the message goes through the service, Bob's client asks Alice's for the picture through
// the service's handshake relay and fetches it over the connection the two clients set up
// between themselves. Bob's chat window then shows the picture, from a file byte for byte
// the one Alice's window shows.
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonDocument>

#include "client_fixture.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kMessageView = 533;
constexpr int kInputBox = 538;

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

class PeerPictureTest : public TwoClientsTest {
 protected:
  // A small chart with enough detail that a damaged transfer shows.
  QString drawPicture() {
    QImage image(160, 90, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, y, y >= image.height() - x * 7 % 80 ? qRgb(x * 3 % 256, 120, 255 - y) : qRgb(255, 255, 255));
    const QString path = m_home.path(u"chart.png"_s);
    return image.save(path, "PNG") ? path : QString();
  }

  ::testing::AssertionResult open(ClientProcess& client, unsigned id, const QString& window) {
    client.selectTab(mainWindow(), kMainTabs, kTabContacts);
    if (!client.waitUntil([&] { return client.activateListItem(id); }))
      return ::testing::AssertionFailure() << "the entry " << id << " is not shown to be double-clicked";
    if (!client.waitUntil([&] { return client.isShown(window); }))
      return ::testing::AssertionFailure() << "no window \"" << window.toStdString() << "\" opens";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(PeerPictureTest, PictureReachesTheBuddyOverAPeerConnection) {
  const QString aliceWindow = QString::fromUtf16(kBob.name);
  const QString bobWindow = QString::fromUtf16(kAlice.name);
  const QString caption = u"Today's chart 走势图"_s;
  const QString picture = drawPicture();
  ASSERT_FALSE(picture.isEmpty());
  signInBoth(kAlice, kBob);
  ASSERT_TRUE(mainWindowLists(m_client, {kBob.uin}));
  ASSERT_TRUE(mainWindowLists(m_peer, {kAlice.uin}));

  ASSERT_TRUE(open(m_client, kBob.uin, aliceWindow));
  m_client.type(aliceWindow, kInputBox, caption);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.richText(aliceWindow, kInputBox) == caption; }));
  ASSERT_TRUE(m_client.copyImage(picture));
  m_client.press(aliceWindow, kInputBox, u"V"_s, {u"Control"_s});
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.richObjects(aliceWindow, kInputBox).size() == 1; }))
      << "the pasted picture is not in the input box";
  m_client.press(aliceWindow, kInputBox, u"Return"_s, {u"Control"_s});
  ASSERT_TRUE(m_platform.waitForLine(u"message %1 %2"_s.arg(kAlice.uin).arg(kBob.uin)));

  // Alice's view shows what she sent: the picture as her client keeps it.
  QStringList sent;
  ASSERT_TRUE(m_client.waitUntil([&] {
    sent = shownFiles(m_home, m_client.richObjects(aliceWindow, kMessageView));
    return !sent.isEmpty();
  })) << "Alice's view shows no picture of a file: "
      << QJsonDocument(m_client.richObjects(aliceWindow, kMessageView)).toJson().toStdString();
  const QByteArray sentBytes = contentOf(sent.first());
  ASSERT_FALSE(sentBytes.isEmpty());
  EXPECT_EQ(QImage::fromData(sentBytes).size(), QImage(picture).size());

  // Bob's client asks Alice's for the picture through the service.
  EXPECT_TRUE(m_platform.waitForLine(u"handshake 1 %1 %2"_s.arg(kBob.uin).arg(kAlice.uin), 60000));
  ASSERT_TRUE(open(m_peer, kAlice.uin, bobWindow));
  ASSERT_TRUE(m_peer.waitUntil([&] { return m_peer.richText(bobWindow, kMessageView).contains(caption); }));
  QStringList received;
  const bool arrived = m_peer.waitUntil(
      [&] {
        received = shownFiles(m_peerHome, m_peer.richObjects(bobWindow, kMessageView));
        return std::any_of(received.begin(), received.end(),
                           [&](const QString& file) { return contentOf(file) == sentBytes; });
      },
      120000);
  EXPECT_TRUE(arrived) << "Bob's view shows " << received.join(u", "_s).toStdString()
                       << "; the service said: " << m_platform.lines(u"handshake"_s).join(u"; "_s).toStdString();
}

}  // namespace
}  // namespace e2e
