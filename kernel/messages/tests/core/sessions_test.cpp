// One-to-one and temporary sessions against the fake service: sends and their outcomes
// (with the delivery state in the history), received messages stored once and handed to
// the message handlers, refusals and time-outs.
#include "interfaces/cs_processor.h"
#include "messages_fixture.h"
#include "shared/field_read.h"

namespace messages_test {
namespace {

class SessionsTest : public MessagesTest {
 protected:
  void SetUp() override {
    MessagesTest::SetUp();
    signInWithHandlers();
  }
  void signInWithHandlers() {
    ASSERT_TRUE(signIn(u"alice"_s));
    m_messages.attach();
    m_handlers = MessageHandlers::Make();
    m_core->registerSink(uuidof<IBuddyMsgExtension>(), static_cast<IBuddyMsgExtension*>(m_handlers.get()));
    m_core->registerSink(uuidof<ITempMsgExtension>(), static_cast<ITempMsgExtension*>(m_handlers.get()));
    m_buddies = m_core->service<IBuddySessionMgr>();
    ASSERT_TRUE(m_buddies);
    registerPushSink(m_buddies.get(), u"9");
  }
  // The program ends and starts again: a new core on the same folders.
  void restart() {
    m_buddies.reset();
    m_core.reset();
    m_core = std::make_unique<MessagesCore>(m_service.port(), m_dirs.path(), extraServices());
    ASSERT_TRUE(m_core->ready());
    signInWithHandlers();
  }
  void TearDown() override {
    m_buddies.reset();
    MessagesTest::TearDown();
  }

  void registerPushSink(IUnknown* manager, const char16_t* command) {
    ComPtr<IIMComponent> component;
    ComPtr<IUnknown> sink;
    ASSERT_EQ(manager->QueryInterface(component.Put()), S_OK);
    ASSERT_EQ(component->GetExtension(uuidof<ICSReceiverSink>(), GUID_NULL, nullptr, sink.Put()), S_OK);
    m_core->registerSink(uuidof<ICSReceiverSink>(), sink.get(), PushConfig(command).get());
  }

  // The records of the peer's conversation: text and delivery state.
  std::vector<std::pair<QString, BYTE>> history(DWORD peer) {
    return StoredMessages(m_core->service<IMsgStorage>().get(), MsgAspect::kBuddy, peer);
  }

  // The centre signed out (a lost connection does it) and set the own status to offline.
  static bool signedOut() {
    const auto& state = testing_login::StatusState();
    return state.status && state.status->selfStatus == 0;
  }

  QByteArray bodyOf(const QString& text, DWORD time = 1700000500) {
    auto pack = NewPack();
    AddText(pack.get(), text);
    MsgUtil::SetMsgTime(pack.get(), time);
    CBuffer body;
    EXPECT_TRUE(MsgUtil::EncodeMsgBody(pack.get(), body));
    return Bytes(body);
  }

  testing_login::FakeMessageService m_messages{m_service};
  ComPtr<MessageHandlers> m_handlers;
  ComPtr<IBuddySessionMgr> m_buddies;
};

TEST_F(SessionsTest, BuddySendsEndInOneOutcomeEachAndUpdateTheHistory) {
  ComPtr<ISession> session;
  ASSERT_EQ(m_buddies->GetSession(kPeer, session.Put()), S_OK);
  const struct {
    const char* name;
    testing_login::FakeMessageService::Answer answer;
    LONG result;
    BYTE state;
  } cases[] = {
      {"delivered", {0, {}, false}, CallbackResult::Success, MsgSendState::kSent},
      {"refused with a message", {5, u"拒绝"_s, false}, CallbackResult::ServerError, MsgSendState::kFailed},
      {"refused without a message", {5, {}, false}, CallbackResult::Failed, MsgSendState::kFailed},
  };
  int sent = 0;
  for (const auto& c : cases) {
    m_messages.setAnswer(9, c.answer);
    auto pack = NewPack();
    AddText(pack.get(), QString::fromLatin1(c.name));
    auto sink = SendSink::Make();
    ASSERT_EQ(session->SendMsg(pack.get(), sink.get()), S_OK) << c.name;
    ++sent;
    ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); })) << c.name;
    EXPECT_EQ(sink->results, std::vector<LONG>{c.result}) << c.name;
    if (c.answer.code) {
      EXPECT_EQ(sink->retCode, c.answer.code) << c.name;
    }
    const auto rows = history(kPeer);
    ASSERT_EQ(rows.size(), std::size_t(sent));
    EXPECT_EQ(rows.back(), std::make_pair(QString::fromLatin1(c.name), c.state)) << c.name;
  }
  // The server received the whole body, and decodes to what was sent.
  ASSERT_EQ(m_messages.requests().size(), 3u);
  auto back = NewPack();
  ASSERT_TRUE(MsgUtil::DecodeMsgBody(
      Buffer(testing_login::FakeMessageService::BuddyMessageOf(m_messages.requests().front().body)), back.get()));
  EXPECT_EQ(TextOf(back.get()), u"delivered"_s);
}

// The history names the sender of each line: the user's own lines carry his name too, though
// he has no contact record of his own (the message manager shows them under it).
TEST_F(SessionsTest, SentMessagesAreStoredUnderTheUsersName) {
  ComPtr<ISession> session;
  ASSERT_EQ(m_buddies->GetSession(kPeer, session.Put()), S_OK);
  m_messages.setAnswer(9, {0, {}, false});
  auto pack = NewPack();
  AddText(pack.get(), u"hello"_s);
  auto sink = SendSink::Make();
  ASSERT_EQ(session->SendMsg(pack.get(), sink.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));

  ComPtr<IMsgAspect> aspect;
  ComPtr<IMsgRecordList> records;
  ComPtr<IBaseArray> ids;
  ASSERT_EQ(m_core->service<IMsgStorage>()->OpenAspect(BStr(MsgAspect::kBuddy).get(), aspect.Put()), S_OK);
  ASSERT_EQ(aspect->OpenRecordList(LONG(kPeer), records.Put()), S_OK);
  ASSERT_TRUE(SUCCEEDED(records->GetRecordIds(ids.Put())));
  DWORD id = 0;
  ASSERT_TRUE(SUCCEEDED(ids->GetDword(0, &id)));
  ComPtr<IIMMsgPack> stored;
  ComPtr<IBaseData> attributes;
  ASSERT_EQ(records->GetRecord(LONG(id), stored.Put(), attributes.Put()), S_OK);
  EXPECT_EQ(BaseData::ReadStr(attributes.get(), u"strSenderShowName"), u"alice"_s);
}

// A send whose reply does not come may still have reached the server, the reply lost with the
// connection: it is not told failed but goes again, the same message, after the next sign-in.
TEST_F(SessionsTest, SendsWhoseReplyIsLostGoAgainAfterTheNextSignIn) {
  m_messages.setAnswer(9, {0, {}, true});
  ComPtr<ISession> session;
  ASSERT_EQ(m_buddies->GetSession(kPeer, session.Put()), S_OK);
  auto first = NewPack();
  AddText(first.get(), u"lost"_s);
  auto waiting = SendSink::Make();
  auto removed = SendSink::Make();
  ASSERT_EQ(session->SendMsg(first.get(), waiting.get()), S_OK);
  auto second = NewPack();
  AddText(second.get(), u"withdrawn"_s);
  ASSERT_EQ(session->SendMsg(second.get(), removed.get()), S_OK);
  ASSERT_EQ(session->RemoveSendSink(removed.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_messages.requests().size() == 2; }));

  // The keep-alive finds the connection gone with both replies: the sign-out drops the requests.
  ASSERT_EQ(m_core->service<IIMCenter>()->Logout(ImLogoutReason::kNetLost), S_OK);
  EXPECT_TRUE(waiting->results.empty());
  std::vector<std::pair<QString, BYTE>> rows = history(kPeer);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].second, MsgSendState::kSending);
  EXPECT_EQ(rows[1].second, MsgSendState::kSending);

  m_messages.setAnswer(9, {0, {}, false});
  ASSERT_TRUE(signIn(u"alice"_s));
  ASSERT_TRUE(testing_support::runUntil([&] { return !waiting->results.empty() && history(kPeer)[1].second != 1; }));
  EXPECT_EQ(waiting->results, std::vector<LONG>{CallbackResult::Success});
  EXPECT_TRUE(removed->results.empty());
  const auto& requests = m_messages.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(m_service.sessionBody(requests[2]), m_service.sessionBody(requests[0]));
  EXPECT_EQ(m_service.sessionBody(requests[3]), m_service.sessionBody(requests[1]));
  rows = history(kPeer);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].second, MsgSendState::kSent);
  EXPECT_EQ(rows[1].second, MsgSendState::kSent);
}

// Another account signing in does not send the first one's messages; they end timed out.
TEST_F(SessionsTest, AnotherAccountDoesNotSendTheUnansweredMessages) {
  m_messages.setAnswer(9, {0, {}, true});
  ComPtr<ISession> session;
  ASSERT_EQ(m_buddies->GetSession(kPeer, session.Put()), S_OK);
  auto pack = NewPack();
  AddText(pack.get(), u"alice's"_s);
  auto sink = SendSink::Make();
  ASSERT_EQ(session->SendMsg(pack.get(), sink.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_messages.requests().size() == 1; }));
  // The server closes the connection: its requests end without their reply.
  m_service.server().dropConnections();
  ASSERT_TRUE(testing_support::runUntil([&] { return signedOut(); }));

  ASSERT_TRUE(signIn(u"bob"_s));
  EXPECT_EQ(sink->results, std::vector<LONG>{CallbackResult::TimeOut});
  EXPECT_EQ(m_messages.requests().size(), 1u);
}

TEST_F(SessionsTest, RefusedSendsStoreNothing) {
  ComPtr<ISession> session;
  ASSERT_EQ(m_buddies->GetSession(0, session.Put()), S_OK);
  auto pack = NewPack();
  AddText(pack.get(), u"to nobody"_s);
  EXPECT_EQ(session->SendMsg(pack.get(), nullptr), E_FAIL);
  EXPECT_EQ(session->SendMsg(nullptr, nullptr), E_INVALIDARG);

  ComPtr<ISession> peer;
  ASSERT_EQ(m_buddies->GetSession(kPeer, peer.Put()), S_OK);
  auto huge = NewPack();
  // Each text fills most of a piece and two share one: 50 of them need more than 20 pieces.
  for (int i = 0; i < 50; ++i) AddText(huge.get(), QString(1390, u'x') + QString::number(i));
  EXPECT_EQ(peer->SendMsg(huge.get(), nullptr), E_FAIL);
  EXPECT_TRUE(history(kPeer).empty());
  EXPECT_TRUE(m_messages.requests().empty());
}

TEST_F(SessionsTest, ReceivedMessagesAreStoredOnceAndDelivered) {
  const QByteArray hello = bodyOf(u"hello http://x.example/a"_s);
  m_messages.pushBuddyMessage(kPeer, 101, hello);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_handlers->buddy.size() == 1; }));
  EXPECT_EQ(m_handlers->buddy.front(), std::make_pair(kPeer, u"hello http://x.example/a"_s));
  // The same message again (another sequence, so the receiver passes it on) is not stored
  // or shown twice; the next one is.
  m_messages.pushBuddyMessage(kPeer, 102, hello);
  m_messages.pushBuddyMessage(kPeer, 103, bodyOf(u"second"_s, 1700000600));
  ASSERT_TRUE(testing_support::runUntil([&] { return m_handlers->buddy.size() == 2; }));
  EXPECT_EQ(m_handlers->buddy.back().second, u"second"_s);
  const auto rows = history(kPeer);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].second, 0);  // received messages carry no delivery state

  // A malformed body is dropped without a trace.
  m_messages.pushBuddyMessage(kPeer, 104, QByteArray("MSG\x01", 4));
  m_messages.pushBuddyMessage(kPeer, 105, bodyOf(u"third"_s, 1700000700));
  ASSERT_TRUE(testing_support::runUntil([&] { return m_handlers->buddy.size() == 3; }));
  EXPECT_EQ(history(kPeer).size(), 3u);
}

// A server sends again what a lost connection may have lost, also to a client started anew,
// and not always under the number it had: a message that the history kept from an earlier run
// is neither stored nor shown again.
TEST_F(SessionsTest, AMessageKeptInAnEarlierRunIsNotStoredAgain) {
  const QByteArray hello = bodyOf(u"hello"_s);
  m_messages.pushBuddyMessage(kPeer, 101, hello);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_handlers->buddy.size() == 1; }));
  restart();
  m_messages.pushBuddyMessage(kPeer, 1, hello);
  m_messages.pushBuddyMessage(kPeer, 2, bodyOf(u"new"_s, 1700000600));
  ASSERT_TRUE(testing_support::runUntil([&] { return !m_handlers->buddy.empty(); }));
  EXPECT_EQ(m_handlers->buddy, (std::vector<std::pair<DWORD, QString>>{{kPeer, u"new"_s}}));
  EXPECT_EQ(history(kPeer).size(), 2u);
}

TEST_F(SessionsTest, EchoOfASentMessageIsNotStoredTwice) {
  ComPtr<ISession> session;
  ASSERT_EQ(m_buddies->GetSession(kPeer, session.Put()), S_OK);
  auto pack = NewPack();
  AddText(pack.get(), u"mine"_s);
  auto sink = SendSink::Make();
  ASSERT_EQ(session->SendMsg(pack.get(), sink.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
  m_messages.pushBuddyMessage(kPeer, 201,
                              testing_login::FakeMessageService::BuddyMessageOf(m_messages.requests().back().body));
  m_messages.pushBuddyMessage(kPeer, 202, bodyOf(u"after"_s));
  ASSERT_TRUE(testing_support::runUntil([&] { return !m_handlers->buddy.empty(); }));
  EXPECT_EQ(m_handlers->buddy, (std::vector<std::pair<DWORD, QString>>{{kPeer, u"after"_s}}));
  EXPECT_EQ(history(kPeer).size(), 2u);
}

class TempSessionsTest : public SessionsTest {
 protected:
  void SetUp() override {
    SessionsTest::SetUp();
    testing_login::GroupsState().groups = {{200, {kSelf, kPeer}}, {300, {kSelf, kPeer}}, {400, {kSelf}}};
    m_temps = m_core->service<ITempSessionMgr>();
    ASSERT_TRUE(m_temps);
    registerPushSink(m_temps.get(), u"10");
  }
  void TearDown() override {
    m_temps.reset();
    SessionsTest::TearDown();
  }
  ComPtr<IBaseData> info(DWORD peer, DWORD root, BYTE type) {
    ComPtr<IBaseData> data;
    EXPECT_TRUE(BaseData::CreateData(data.Put()));
    data->SetDword(u"dwToUin", peer);
    data->SetDword(u"dwRootUin", root);
    data->SetByte(u"cSessionType", type);
    return data;
  }
  ComPtr<ITempSessionMgr> m_temps;
};

TEST_F(TempSessionsTest, SessionsReRootToASharedGroupAndSend) {
  ComPtr<ITempSession> session;
  ASSERT_EQ(m_temps->GetSession(info(kPeer, 500, TempSessionType::kGroup).get(), session.Put()), S_OK);
  EXPECT_EQ(m_handlers->changed, std::vector<DWORD>{kPeer});
  ComPtr<IBaseData> stored;
  EXPECT_EQ(session->GetSessionInfo(stored.Put()), 1);
  DWORD root = 0;
  ASSERT_TRUE(stored && SUCCEEDED(stored->GetDword(u"dwRootUin", &root)));
  EXPECT_EQ(root, 200u);

  m_messages.setAnswer(10, {0, {}, false});
  auto pack = NewPack();
  AddText(pack.get(), u"temp hello"_s);
  auto sink = SendSink::Make();
  ASSERT_EQ(session->SendMsg(pack.get(), 0, sink.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
  EXPECT_EQ(sink->results, std::vector<LONG>{CallbackResult::Success});
  ASSERT_EQ(m_messages.requests().size(), 1u);
  const QByteArray body = m_messages.requests().front().body;
  EXPECT_EQ(BYTE(body[0]), TempSessionType::kGroup);
  EXPECT_EQ(body.mid(1, 4), QByteArray::fromHex("000000c8"));
  EXPECT_EQ(history(kPeer), (std::vector<std::pair<QString, BYTE>>{{u"temp hello"_s, MsgSendState::kSent}}));

  // Leaving every shared group invalidates the session.
  testing_login::GroupsState().groups.clear();
  EXPECT_EQ(session->SendMsg(pack.get(), 0, sink.get()), HResult(0xE0630001));
}

TEST_F(TempSessionsTest, PushesNeedASharedRootAndTheAcceptSetting) {
  m_messages.pushTempMessage(10, 40004, 301, TempSessionType::kGroup, 200, bodyOf(u"stranger"_s));
  m_messages.pushTempMessage(10, kPeer, 302, TempSessionType::kGroup, 300, bodyOf(u"member"_s));
  ASSERT_TRUE(testing_support::runUntil([&] { return !m_handlers->temp.empty(); }));
  EXPECT_EQ(m_handlers->temp, (std::vector<std::pair<DWORD, QString>>{{kPeer, u"member"_s}}));
  EXPECT_TRUE(history(40004).empty());

  ASSERT_EQ(m_temps->SetRefuseMsg(1), S_OK);
  DWORD refuse = 0;
  ASSERT_EQ(m_temps->GetRefuseMsg(&refuse), S_OK);
  EXPECT_EQ(refuse, 1u);
  m_messages.pushTempMessage(10, kPeer, 303, TempSessionType::kGroup, 300, bodyOf(u"refused"_s, 1700000900));
  // Pushes arrive in order: once the next one-to-one message is in, the refused one was seen.
  m_messages.pushBuddyMessage(50005, 310, bodyOf(u"marker"_s));
  ASSERT_TRUE(testing_support::runUntil([&] { return !m_handlers->buddy.empty(); }));
  ASSERT_EQ(m_temps->SetRefuseMsg(0), S_OK);
  m_messages.pushTempMessage(10, kPeer, 304, TempSessionType::kGroup, 300, bodyOf(u"accepted"_s, 1700000950));
  ASSERT_TRUE(testing_support::runUntil([&] { return m_handlers->temp.size() == 2; }));
  EXPECT_EQ(m_handlers->temp.back().second, u"accepted"_s);
  EXPECT_EQ(history(kPeer).size(), 2u);
}

}  // namespace
}  // namespace messages_test
