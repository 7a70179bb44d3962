// Messages to a user whose connection breaks off in the middle of a stream: those sent while he
// is away wait at the service and come once his client has signed in again by itself, and every
// message the service took reaches his history once, in the order sent.
#include "client_fixture.h"
#include "interfaces/msg_storage.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

TEST_F(ClientTest, MessagesAcrossALostConnectionArriveOnceAndInOrder) {
  constexpr int kEach = 5;
  const QString accepted = u"message %1 %2"_s.arg(kAlice.uin).arg(kBob.uin);
  const QString bobSignedIn = u"signed-in %1"_s.arg(kBob.uin);
  startClient();
  signIn(kBob);
  ASSERT_TRUE(mainWindowLists({kAlice.uin}));

  QStringList sent;
  const auto aliceSends = [&] {
    for (int i = 0; i < kEach; ++i) {
      sent << u"msg-%1"_s.arg(sent.size() + 1, 3, 10, QChar(u'0'));
      m_platform.send(u"message %1 %2 %3"_s.arg(kAlice.uin).arg(kBob.uin).arg(sent.last()));
    }
    return m_client.waitUntil([&] { return m_platform.lines(accepted).size() == sent.size(); });
  };
  const auto kept = [&] { return storedMessages(m_home, kBob.uin, MsgAspect::kBuddy, kAlice.uin, kAlice.uin); };

  ASSERT_TRUE(aliceSends());
  ASSERT_TRUE(m_client.waitUntil([&] { return kept().size() == sent.size(); })) << kept().join(u' ').toStdString();
  const qsizetype signIns = m_platform.lines(bobSignedIn).size();
  m_platform.send(u"drop"_s);
  ASSERT_TRUE(m_platform.waitForLine(u"signed-out %1"_s.arg(kBob.uin)));
  ASSERT_TRUE(aliceSends());  // kept for Bob while he is away
  ASSERT_TRUE(m_client.waitUntil([&] { return m_platform.lines(bobSignedIn).size() > signIns; }, 90000))
      << "the client does not sign in again";
  ASSERT_TRUE(aliceSends());  // straight after his return

  (void)m_client.waitUntil([&] { return kept().size() >= sent.size(); });
  EXPECT_EQ(kept().join(u' ').toStdString(), sent.join(u' ').toStdString());
}

}  // namespace
}  // namespace e2e
