// Messages between two real clients whose connections break. Both clients reach the session
// server through the service's fault relay (docs/servers.md), which holds everything 200 ms on
// its way and, on command, resets or black-holes one user's connections. Alice sends Bob
// numbered messages through her chat window while it happens; then every message is counted in
// both histories: each one Alice's history shows delivered reached Bob once, in the order sent,
// none that it shows failed reached him, and none stays unknown.
#include <signal.h>

#include <QJsonDocument>

#include "client_fixture.h"
#include "interfaces/msg_storage.h"
#include "scenario_controls.h"
#include "testing/event_loop.h"
#include "testing/log_reader.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kStream = 20;  // messages of each part of a stream
// What the chat window shows instead of sending while its user is offline.
constexpr char16_t kOfflineRefusal[] = u"您当前处于离线状态，不能发送消息。";

class DeliveryTest : public TwoClientsTest {
 protected:
  QStringList serviceOptions() const override { return {u"--fault-relay"_s}; }

  void SetUp() override {
    TwoClientsTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(relay(u"delay 200"_s));
  }

  void TearDown() override {
    checkNoEchoFailures(m_home, "client");
    checkNoEchoFailures(m_peerHome, "second client");
    TwoClientsTest::TearDown();
  }

  // The stock servers' heartbeat of every minute is answered, as a working connection is.
  void checkNoEchoFailures(const TestHome& home, const char* who) {
    for (const auto& entry : testing_log::readLogFile(home.logFile()))
      EXPECT_FALSE(entry.text.contains(u"SeverEcho数据解码失败"_s) || entry.text.contains(u"0xa08-0x0"_s))
          << "the " << who << "'s log: " << entry.text.toStdString();
  }

  // A command to the relay ("delay <ms>", "reset <uin>", "blackhole <uin>"); it answers with the
  // command and, for a fault, the number of connections it broke, which must not be 0.
  ::testing::AssertionResult relay(const QString& command) {
    const QString answer = u"fault "_s + command;
    const qsizetype before = m_platform.lines(answer).size();
    m_platform.send(answer);
    if (!testing_support::runUntil([&] { return m_platform.lines(answer).size() > before; }, 60000))
      return ::testing::AssertionFailure() << "the relay did not answer \"" << command.toStdString() << "\"";
    if (m_platform.lines(answer).last() == answer + u" 0"_s)
      return ::testing::AssertionFailure() << "the relay broke no connection at \"" << command.toStdString() << "\"";
    return ::testing::AssertionSuccess();
  }

  QString aliceWindow() const { return QString::fromUtf16(kBob.name); }

  // Both sign in, and Alice opens her chat window with Bob.
  void signInAndOpenChat() {
    signInBoth(kAlice, kBob);
    ASSERT_TRUE(mainWindowLists(m_client, {kBob.uin}));
    ASSERT_TRUE(mainWindowLists(m_peer, {kAlice.uin}));
    ASSERT_TRUE(openChat(m_client, kBob.uin, aliceWindow()));
  }

  // Alice types `text` into her chat window's input box.
  void aliceTypes(const QString& text) {
    m_client.type(aliceWindow(), kInputBox, text);
    ASSERT_TRUE(m_client.waitUntil([&] { return m_client.richText(aliceWindow(), kInputBox) == text; }));
  }

  // Ctrl+Return in Alice's input box: true when the window took the message (it empties the
  // box), false when it told her that she is offline and kept the text.
  bool alicePressesSend() {
    const auto refusals = [&] {
      return m_client.richText(aliceWindow(), kMessageView).count(QString::fromUtf16(kOfflineRefusal));
    };
    const auto taken = [&] { return m_client.richText(aliceWindow(), kInputBox).isEmpty(); };
    const qsizetype before = refusals();
    m_client.press(aliceWindow(), kInputBox, u"Return"_s, {u"Control"_s});
    EXPECT_TRUE(m_client.waitUntil([&] { return taken() || refusals() > before; }))
        << m_client.richText(aliceWindow(), kInputBox).toStdString() << " stays in the input box; the windows: "
        << QJsonDocument(m_client.ask({{u"op"_s, u"windows"_s}}).value(u"windows"_s).toArray()).toJson().toStdString();
    return taken();
  }

  // The stream's next message.
  QString nextMessage() { return u"m-%1"_s.arg(++m_sent, 3, 10, QChar(u'0')); }

  // Alice sends the stream's next `count` messages through her chat window.
  void aliceSends(int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_NO_FATAL_FAILURE(aliceTypes(nextMessage()));
      ASSERT_TRUE(alicePressesSend()) << "the window refused to send";
    }
  }

  // Waits until the service printed one more line starting with `prefix` than `before`.
  ::testing::AssertionResult anotherLine(const QString& prefix, qsizetype before) {
    if (m_client.waitUntil([&] { return m_platform.lines(prefix).size() > before; }, 120000))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the service never printed another \"" << prefix.toStdString() << "\"";
  }

  // Every message Alice sent ends delivered or failed in her history, and Bob's history holds
  // each delivered one once, in the order sent, and no failed one.
  void expectEveryDeliveredMessageOnceInOrder() {
    QStringList delivered;
    QStringList failed;
    QStringList unknown;
    const auto count = [&] {
      delivered.clear();
      failed.clear();
      unknown.clear();
      for (const auto& [text, state] : storedSends(m_home, kAlice.uin, kBob.uin))
        (state == MsgSendState::kSent ? delivered : state == MsgSendState::kFailed ? failed : unknown) << text;
    };
    const auto received = [&] {
      return storedMessages(m_peerHome, kBob.uin, MsgAspect::kBuddy, kAlice.uin, kAlice.uin);
    };
    // The limit covers a black-holed connection: noticed at a keep-alive at most 80 s on.
    (void)m_client.waitUntil(
        [&] {
          count();
          return delivered.size() + failed.size() == m_sent && received() == delivered;
        },
        180000);
    count();
    const QStringList got = received();
    EXPECT_EQ(delivered.size() + failed.size(), m_sent) << "unknown: " << unknown.join(u' ').toStdString();
    EXPECT_EQ(got.join(u' ').toStdString(), delivered.join(u' ').toStdString());
    for (const QString& text : failed) EXPECT_FALSE(got.contains(text)) << text.toStdString() << " was told failed";
    EXPECT_GT(delivered.size(), qsizetype(kStream)) << "too few messages went through to show anything";
  }

  QStringList streamAcrossBobsFault(const QString& fault);

  qsizetype m_sent = 0;
};

// Bob's connection breaks ("reset" or "blackhole") after the first part of the stream; the
// second part goes while it is broken, and his client signs in again by itself. The notice of
// the lost connection goes then too. The service's lines up to then; empty on a failure.
QStringList DeliveryTest::streamAcrossBobsFault(const QString& fault) {
  signInAndOpenChat();
  if (HasFatalFailure()) return {};
  const qsizetype bobSignedIn = m_platform.lines(u"signed-in 10002"_s).size();
  aliceSends(kStream);
  const ::testing::AssertionResult broke = relay(fault + u" 10002"_s);
  EXPECT_TRUE(broke);
  if (!broke || HasFatalFailure()) return {};
  aliceSends(kStream);
  const ::testing::AssertionResult back = anotherLine(u"signed-in 10002"_s, bobSignedIn);
  EXPECT_TRUE(back) << "Bob's client does not sign in again";
  if (!back || HasFatalFailure()) return {};
  const QString box = QString::fromUtf16(kBoxTitle);
  EXPECT_TRUE(m_peer.waitUntil([&] { return !m_peer.isShown(box); })) << "the notice stays after the sign-in";
  return m_platform.lines();
}

TEST_F(DeliveryTest, TheReceiversConnectionResetMidStream) {
  // What the relay holds for Bob dies with his connection.
  ASSERT_FALSE(streamAcrossBobsFault(u"reset"_s).isEmpty());
  aliceSends(kStream);
  expectEveryDeliveredMessageOnceInOrder();
}

TEST_F(DeliveryTest, TheReceiversConnectionBlackHoledMidStream) {
  const QStringList events = streamAcrossBobsFault(u"blackhole"_s);
  ASSERT_FALSE(events.isEmpty());
  // The service gave the silent client up before the client gave the service up and signed in
  // again.
  const auto silent = events.indexOf(u"silent 10002"_s);
  EXPECT_GE(silent, 0) << "the service never gave the silent client up";
  EXPECT_LT(silent, events.lastIndexOf(u"signed-in 10002"_s)) << "the service still took Bob for signed in";
  aliceSends(kStream);
  expectEveryDeliveredMessageOnceInOrder();
}

TEST_F(DeliveryTest, TheReceiverKilledAndStartedAgain) {
  signInAndOpenChat();
  aliceSends(kStream);
  ASSERT_EQ(::kill(pid_t(m_peer.processId()), SIGKILL), 0);
  ASSERT_TRUE(m_peer.waitForExit());
  m_peer.stop();
  ASSERT_TRUE(m_platform.waitForLine(u"signed-out 10002"_s));
  aliceSends(kStream);
  startClient(m_peer, m_peerHome);
  ASSERT_FALSE(HasFatalFailure());
  const qsizetype bobSignedIn = m_platform.lines(u"signed-in 10002"_s).size();
  signIn(m_peer, kBob);
  ASSERT_TRUE(anotherLine(u"signed-in 10002"_s, bobSignedIn));
  aliceSends(kStream);
  expectEveryDeliveredMessageOnceInOrder();
}

TEST_F(DeliveryTest, TheSendersConnectionResetMidStream) {
  signInAndOpenChat();
  const qsizetype aliceSignedIn = m_platform.lines(u"signed-in 10001"_s).size();
  aliceSends(kStream);
  // The replies the relay holds for Alice die with her connection: those messages may have
  // reached Bob.
  ASSERT_TRUE(relay(u"reset 10001"_s));
  // She is told, and goes on typing meanwhile. The window sends nothing while she is offline
  // and keeps the text, which goes once she has signed in again (the notice goes then too).
  const QString box = QString::fromUtf16(kBoxTitle);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(box); })) << "the lost connection is not told";
  const QString typed = nextMessage();
  ASSERT_NO_FATAL_FAILURE(aliceTypes(typed));
  const bool taken = alicePressesSend();
  ASSERT_TRUE(anotherLine(u"signed-in 10001"_s, aliceSignedIn)) << "Alice's client does not sign in again";
  EXPECT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(box); })) << "the notice stays after the sign-in";
  if (!taken) {
    ASSERT_EQ(m_client.richText(aliceWindow(), kInputBox), typed);
    ASSERT_TRUE(alicePressesSend()) << "the window still refuses to send after the sign-in";
  }
  aliceSends(kStream);
  expectEveryDeliveredMessageOnceInOrder();
}

// Bob's client holds the pushes of the first seconds after its sign-in back and releases them
// one by one; the stream keeps coming meanwhile and after.
TEST_F(DeliveryTest, AStreamRightAfterTheSignIn) {
  startClient(m_client, m_home);
  startClient(m_peer, m_peerHome);
  signIn(m_client, kAlice);
  ASSERT_TRUE(mainWindowLists(m_client, {kBob.uin}));
  ASSERT_TRUE(openChat(m_client, kBob.uin, aliceWindow()));
  signIn(m_peer, kBob);
  ASSERT_TRUE(m_platform.waitForLine(u"signed-in 10002"_s));
  aliceSends(2 * kStream);
  expectEveryDeliveredMessageOnceInOrder();
}

}  // namespace
}  // namespace e2e
