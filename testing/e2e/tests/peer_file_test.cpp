// A file goes from one buddy to the other: Alice drops a file on her chat window with Bob,
// Bob's chat window shows the offer, Bob accepts it there, and the file lands byte for byte in
// his received-files folder, brought over the connection the two clients set up: directly, or,
// with the service standing behind a firewall that lets no direct connection through, through
// the service's relay server. A receiver stopped half-way takes the file up again where its
// temporary file ends when the same file is offered once more.
#include <signal.h>
#include <sys/types.h>

#include <functional>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "client_fixture.h"
#include "scenario_controls.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kCancelButton = 4103;
constexpr int kAcceptButton = 4104;
constexpr qint64 kLargeFile = 10 * 1024 * 1024;

// The files named `name` under the folder.
QStringList filesNamed(const QString& folder, const QString& name) {
  QStringList found;
  for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    if (const QString file = it.next(); it.fileName() == name) found.append(file);
  return found;
}

QByteArray sha256Of(const QString& path) {
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

class PeerFileTest : public TwoClientsTest {
 protected:
  const QString m_aliceWindow = QString::fromUtf16(kBob.name);
  const QString m_bobWindow = QString::fromUtf16(kAlice.name);

  // One end of a transfer: the client, its home and its chat window with the other user.
  struct End {
    ClientProcess& client;
    TestHome& home;
    const QString& window;
  };
  End alice() { return {m_client, m_home, m_aliceWindow}; }
  End bob() { return {m_peer, m_peerHome, m_bobWindow}; }

  // Writes `size` bytes into the sender's outbox as `name`, every byte counting (a damaged,
  // short or shifted transfer shows); returns the path, empty on failure.
  QString offeredFile(const QString& name, qint64 size) { return offeredFile(alice(), name, size); }
  QString offeredFile(const End& sender, const QString& name, qint64 size) {
    if (!QDir().mkpath(sender.home.path(u"outbox"_s))) return {};
    const QString path = sender.home.path(u"outbox/"_s + name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    QByteArray block(64 * 1024, '\0');
    for (qint64 at = 0; at < size; at += block.size()) {
      for (qsizetype i = 0; i < block.size(); ++i) {
        const qint64 n = at + i;
        block[i] = char((n * 131 + n / 977) & 0xFF);
      }
      const qint64 part = std::min<qint64>(block.size(), size - at);
      if (file.write(block.constData(), part) != part) return {};
    }
    return path;
  }

  // Both users signed in, each with the chat window with the other open.
  ::testing::AssertionResult chatsOpen() {
    signInBoth(kAlice, kBob);
    if (HasFatalFailure()) return ::testing::AssertionFailure() << "the clients did not start";
    if (auto listed = mainWindowLists(m_client, {kBob.uin}); !listed) return listed;
    if (auto listed = mainWindowLists(m_peer, {kAlice.uin}); !listed) return listed;
    if (auto open = openChat(m_client, kBob.uin, m_aliceWindow); !open) return open;
    return openChat(m_peer, kAlice.uin, m_bobWindow);
  }

  // Both users signed in, Alice with her chat window with Bob open and Bob with none.
  ::testing::AssertionResult onlyAlicesChatOpen() {
    signInBoth(kAlice, kBob);
    if (HasFatalFailure()) return ::testing::AssertionFailure() << "the clients did not start";
    if (auto listed = mainWindowLists(m_client, {kBob.uin}); !listed) return listed;
    if (auto listed = mainWindowLists(m_peer, {kAlice.uin}); !listed) return listed;
    if (!m_peer.waitUntil([&] { return !trayPicture(m_peer).isEmpty(); }))
      return ::testing::AssertionFailure() << "Bob's tray shows nothing";
    return openChat(m_client, kBob.uin, m_aliceWindow);
  }

  // Bob's tray shows something else than `before` (an offer announced), within the limit.
  ::testing::AssertionResult bobsTrayChangesFrom(const QString& before) {
    if (m_peer.waitUntil([&] { return trayPicture(m_peer) != before; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "Bob's tray announces nothing; the service said: "
                                         << m_platform.lines(u"handshake"_s).join(u"; "_s).toStdString();
  }

  // Bob's chat window offers a file to accept.
  ::testing::AssertionResult bobIsOffered() {
    if (m_peer.waitUntil([&] { return m_peer.control(m_bobWindow, kAcceptButton).value(u"visible"_s).toBool(); }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "Bob's chat window shows no offer; the service said: "
                                         << m_platform.lines(u"handshake"_s).join(u"; "_s).toStdString();
  }

  // Alice drops the file on her chat window and Bob accepts the offer.
  ::testing::AssertionResult offerAccepted(const QString& offered) { return offerAccepted(alice(), bob(), offered); }
  // The sender drops the file on its chat window and the receiver accepts the offer.
  ::testing::AssertionResult offerAccepted(const End& sender, const End& receiver, const QString& offered) {
    if (!sender.client.dropFiles(sender.window, {offered})) return ::testing::AssertionFailure() << "the drop failed";
    if (!receiver.client.waitUntil(
            [&] { return receiver.client.control(receiver.window, kAcceptButton).value(u"visible"_s).toBool(); }))
      return ::testing::AssertionFailure() << "the receiver's chat window shows no offer; the service said: "
                                           << m_platform.lines(u"handshake"_s).join(u"; "_s).toStdString();
    receiver.client.click(receiver.window, kAcceptButton);
    return ::testing::AssertionSuccess();
  }

  // The length of Bob's (or the receiver's) temporary file for the file `name` (the name's
  // stem and ".tmp"); -1 while there is none.
  qint64 partialBytes(const QString& name) { return partialBytes(bob(), name); }
  static qint64 partialBytes(const End& receiver, const QString& name) {
    const QStringList partial = filesNamed(receiver.home.path({}), QFileInfo(name).completeBaseName() + u".tmp"_s);
    return partial.isEmpty() ? -1 : QFileInfo(partial.first()).size();
  }

  // Waits until `done` holds for as long as the receiver's temporary file for `name` keeps
  // growing: the limit of each wait only guards against a transfer that stopped.
  bool whileGrowing(const QString& name, const std::function<bool()>& done) { return whileGrowing(bob(), name, done); }
  bool whileGrowing(const End& receiver, const QString& name, const std::function<bool()>& done) {
    // Each look walks Bob's home and may read the whole file: five looks a second leave the
    // processors to the clients, whose transfer is what is measured.
    constexpr qint64 kLookEveryMs = 200;
    QElapsedTimer sinceLook;
    for (qint64 seen = -2;;) {
      // Latched: the wait asks once more after it ended, and by then the temporary file may
      // have been renamed.
      bool reached = false;
      bool moved = false;
      if (!receiver.client.waitUntil([&] {
            if (moved || (sinceLook.isValid() && sinceLook.elapsed() < kLookEveryMs)) return moved;
            sinceLook.start();
            moved = (reached = done()) || partialBytes(receiver, name) > seen;
            return moved;
          }))
        return false;
      if (reached) return true;
      seen = partialBytes(receiver, name);
    }
  }

  // The file lands in Bob's (or the receiver's) home under its name with the sent file's digest.
  ::testing::AssertionResult landsIntact(const QString& offered) { return landsIntact(bob(), offered); }
  ::testing::AssertionResult landsIntact(const End& receiver, const QString& offered) {
    const QString name = QFileInfo(offered).fileName();
    const qint64 size = QFileInfo(offered).size();
    const QByteArray digest = sha256Of(offered);
    QStringList landed;
    if (whileGrowing(receiver, name, [&] {
          landed = filesNamed(receiver.home.path({}), name);
          return landed.size() == 1 && QFileInfo(landed.first()).size() == size && sha256Of(landed.first()) == digest;
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "received: " << landed.join(u", "_s).toStdString()
                                         << "; partly: " << partialBytes(receiver, name) << " bytes; the service said: "
                                         << m_platform.lines(u"handshake"_s).join(u"; "_s).toStdString();
  }

  // Puts the service behind its firewall before anyone connects.
  ::testing::AssertionResult directOff() {
    m_platform.send(u"direct off"_s);
    if (m_platform.waitForLine(u"direct off"_s)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the service did not turn direct connections off";
  }

  // The relay rooms Alice and Bob both joined, in the order they opened.
  QStringList sharedRooms() {
    QStringList rooms;
    for (const QString& line : m_platform.lines(u"relay-room "_s)) {
      const QStringList words = line.split(u' ');
      if (words.size() == 4 && words.mid(2).contains(QString::number(kAlice.uin)) &&
          words.mid(2).contains(QString::number(kBob.uin)))
        rooms.append(words[1]);
    }
    return rooms;
  }

  // The content bytes the service's relay server passed on in these rooms; -1 without an answer.
  qint64 relayedBytes(const QStringList& rooms) {
    qint64 total = 0;
    for (const QString& room : rooms) {
      const QString prefix = u"relayed %1 "_s.arg(room);
      const qsizetype before = m_platform.lines(prefix).size();
      m_platform.send(u"relayed "_s + room);
      if (!m_peer.waitUntil([&] { return m_platform.lines(prefix).size() > before; })) return -1;
      total += m_platform.lines(prefix).last().section(u' ', 2).toLongLong();
    }
    return total;
  }
};

TEST_F(PeerFileTest, AnAcceptedOfferLandsIntactInTheReceivedFilesFolder) {
  const QString offered = offeredFile(u"report 2026.dat"_s, 300 * 1024);
  ASSERT_FALSE(offered.isEmpty());
  ASSERT_TRUE(chatsOpen());
  ASSERT_TRUE(offerAccepted(offered));
  EXPECT_TRUE(landsIntact(offered));
}

// Bob has no chat window with Alice when her offer comes: his tray announces it, and the chat he
// opens from his contact list offers it.
TEST_F(PeerFileTest, AnOfferToAClosedChatIsAnnouncedAndShownWhenTheReceiverOpensIt) {
  const QString offered = offeredFile(u"evening 2026.dat"_s, 200 * 1024);
  ASSERT_FALSE(offered.isEmpty());
  ASSERT_TRUE(onlyAlicesChatOpen());
  const QString bobsTray = trayPicture(m_peer);
  ASSERT_TRUE(m_client.dropFiles(m_aliceWindow, {offered}));
  ASSERT_TRUE(bobsTrayChangesFrom(bobsTray));
  ASSERT_TRUE(openChat(m_peer, kAlice.uin, m_bobWindow));
  ASSERT_TRUE(bobIsOffered());
  m_peer.click(m_bobWindow, kAcceptButton);
  EXPECT_TRUE(landsIntact(offered));
}

// Alice takes her first offer back before Bob saw it and offers another: Bob, opening the chat
// from his tray, reads that the first was taken back and is offered the second.
TEST_F(PeerFileTest, AnOfferTakenBackAndTheNextOneBothShowWhenTheReceiverOpensTheChat) {
  const QString first = offeredFile(u"first 2026.dat"_s, 100 * 1024);
  const QString second = offeredFile(u"second 2026.dat"_s, 100 * 1024);
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  ASSERT_TRUE(onlyAlicesChatOpen());
  const QString bobsTray = trayPicture(m_peer);
  ASSERT_TRUE(m_client.dropFiles(m_aliceWindow, {first}));
  ASSERT_TRUE(bobsTrayChangesFrom(bobsTray));
  ASSERT_TRUE(
      m_client.waitUntil([&] { return m_client.control(m_aliceWindow, kCancelButton)[u"visible"_s].toBool(); }));
  m_client.click(m_aliceWindow, kCancelButton);
  ASSERT_TRUE(
      m_client.waitUntil([&] { return !m_client.control(m_aliceWindow, kCancelButton)[u"visible"_s].toBool(); }));
  const qsizetype asked = m_platform.lines(u"handshake 1 "_s).size();
  ASSERT_TRUE(m_client.dropFiles(m_aliceWindow, {second}));
  ASSERT_TRUE(m_peer.waitUntil([&] { return m_platform.lines(u"handshake 1 "_s).size() > asked; }));

  ASSERT_TRUE(m_peer.ask({{u"op"_s, u"tray-activate"_s}, {u"how"_s, u"click"_s}}).value(u"ok"_s).toBool());
  ASSERT_TRUE(bobIsOffered());
  EXPECT_TRUE(m_peer.waitUntil([&] {
    return m_peer.richText(m_bobWindow, kMessageView).contains(u"对方取消了发送文件“firs...026.dat”"_s);
  })) << m_peer.richText(m_bobWindow, kMessageView).toStdString();
  m_peer.click(m_bobWindow, kAcceptButton);
  EXPECT_TRUE(landsIntact(second));
}

// Ten megabytes each way over the connections the clients make to each other directly: no
// relay room.
TEST_F(PeerFileTest, TenMegabytesGoDirectlyBothWays) {
  const QString toBob = offeredFile(alice(), u"market 2026.dat"_s, kLargeFile);
  const QString toAlice = offeredFile(bob(), u"quotes 2026.dat"_s, kLargeFile);
  ASSERT_FALSE(toBob.isEmpty());
  ASSERT_FALSE(toAlice.isEmpty());
  ASSERT_TRUE(chatsOpen());
  ASSERT_TRUE(offerAccepted(alice(), bob(), toBob));
  EXPECT_TRUE(landsIntact(bob(), toBob));
  ASSERT_TRUE(offerAccepted(bob(), alice(), toAlice));
  EXPECT_TRUE(landsIntact(alice(), toAlice));
  EXPECT_EQ(m_platform.lines(u"relay-room "_s), QStringList());
}

// Behind the firewall the clients' direct connectors fail and the file goes through a relay
// room both join. Bob's client is killed when half the file is in; started again, it is
// offered the same file once more, and only the rest passes the relay: the transfer takes up
// where Bob's temporary file ends. The file that lands is the one sent.
TEST_F(PeerFileTest, TenMegabytesThroughTheRelayResumeAfterTheReceiverWasStoppedHalfWay) {
  const QString offered = offeredFile(u"market 2026.dat"_s, kLargeFile);
  const QString name = QFileInfo(offered).fileName();
  ASSERT_FALSE(offered.isEmpty());
  ASSERT_TRUE(directOff());
  ASSERT_TRUE(chatsOpen());
  ASSERT_TRUE(offerAccepted(offered));
  ASSERT_TRUE(whileGrowing(name, [&] { return partialBytes(name) >= kLargeFile / 2; }))
      << "partly: " << partialBytes(name) << " bytes";
  ASSERT_EQ(::kill(pid_t(m_peer.processId()), SIGKILL), 0);
  ASSERT_TRUE(m_peer.waitForExit());
  m_peer.stop();
  const QStringList firstRooms = sharedRooms();
  ASSERT_FALSE(firstRooms.isEmpty()) << "the first half went through no relay room";
  const qint64 kept = partialBytes(name);
  ASSERT_GE(kept, kLargeFile / 2);
  ASSERT_LT(kept, kLargeFile);

  startClient(m_peer, m_peerHome);
  ASSERT_FALSE(HasFatalFailure());
  signIn(m_peer, kBob);
  ASSERT_TRUE(mainWindowLists(m_peer, {kAlice.uin}));
  ASSERT_TRUE(openChat(m_peer, kAlice.uin, m_bobWindow));
  ASSERT_TRUE(offerAccepted(offered));
  EXPECT_TRUE(landsIntact(offered));
  QStringList laterRooms = sharedRooms();
  for (const QString& room : firstRooms) laterRooms.removeAll(room);
  ASSERT_FALSE(laterRooms.isEmpty()) << "the rest went through no relay room";
  // The rest of the file and the packets' own bytes; a transfer from the start would pass
  // the whole file again.
  const qint64 rest = relayedBytes(laterRooms);
  EXPECT_GE(rest, kLargeFile - kept);
  EXPECT_LT(rest, kLargeFile - kept + kLargeFile / 10);
}

}  // namespace
}  // namespace e2e
