// A file goes from one buddy to the other: Alice drops a file on her chat window with Bob,
// Bob's chat window shows the offer, Bob accepts it there, and the file lands byte for byte in
// his received-files folder, brought over the connection the two clients set up.
#include <QDirIterator>
#include <QFile>

#include "client_fixture.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kAcceptButton = 4104;

QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file whose every byte counts: a damaged or short transfer shows.
QByteArray fileContent() {
  QByteArray bytes;
  for (int i = 0; i < 300 * 1024; ++i) bytes.append(char((i * 131 + i / 977) & 0xFF));
  return bytes;
}

// The files named `name` under the folder.
QStringList filesNamed(const QString& folder, const QString& name) {
  QStringList found;
  for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    if (const QString file = it.next(); it.fileName() == name) found.append(file);
  return found;
}

class PeerFileTest : public TwoClientsTest {};

TEST_F(PeerFileTest, AnAcceptedOfferLandsIntactInTheReceivedFilesFolder) {
  const QString aliceWindow = QString::fromUtf16(kBob.name);
  const QString bobWindow = QString::fromUtf16(kAlice.name);
  const QString name = u"report 2026.dat"_s;
  const QByteArray content = fileContent();
  const QString offered = m_home.path(u"outbox/"_s + name);
  ASSERT_TRUE(QDir().mkpath(m_home.path(u"outbox"_s)));
  {
    QFile file(offered);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
  }
  signInBoth(kAlice, kBob);
  ASSERT_TRUE(mainWindowLists(m_client, {kBob.uin}));
  ASSERT_TRUE(mainWindowLists(m_peer, {kAlice.uin}));
  ASSERT_TRUE(openChat(m_client, kBob.uin, aliceWindow));
  ASSERT_TRUE(openChat(m_peer, kAlice.uin, bobWindow));

  ASSERT_TRUE(m_client.dropFiles(aliceWindow, {offered}));
  ASSERT_TRUE(m_peer.waitUntil([&] { return m_peer.control(bobWindow, kAcceptButton).value(u"visible"_s).toBool(); }))
      << "Bob's chat window shows no offer; the service said: "
      << m_platform.lines(u"handshake"_s).join(u"; "_s).toStdString();
  m_peer.click(bobWindow, kAcceptButton);

  QStringList landed;
  EXPECT_TRUE(m_peer.waitUntil([&] {
    landed = filesNamed(m_peerHome.path({}), name);
    return landed.size() == 1 && contentOf(landed.first()) == content;
  })) << "received: "
      << landed.join(u", "_s).toStdString()
      << "; the service said: " << m_platform.lines(u"handshake"_s).join(u"; "_s).toStdString();
}

}  // namespace
}  // namespace e2e
