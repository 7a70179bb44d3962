// Discussion sessions against the fake service: sends with their outcome and delivery state
// in the history, the body that does not fit its length refused, received messages stored
// and shown once (the own echo neither), and an unknown discussion learnt from its message.
#include "discuss_fixture.h"

namespace discuss_test {
namespace {

class DiscussSessionTest : public DiscussTest {
 protected:
  void SetUp() override {
    DiscussTest::SetUp();
    m_sessions = m_core->service<IDiscussSessionMgr>();
    ASSERT_TRUE(m_sessions);
    ASSERT_EQ(m_sessions.As(m_receiver), S_OK);
  }
  void TearDown() override {
    m_receiver.reset();
    m_sessions.reset();
    DiscussTest::TearDown();
  }

  // Text and delivery state of the discussion's stored messages.
  std::vector<std::pair<QString, BYTE>> history(DWORD discussion) {
    return StoredMessages(m_core->service<IMsgStorage>().get(), MsgAspect::kDiscuss, discussion);
  }

  // A message push as the router hands it over.
  ComPtr<IBaseData> push(DWORD discussion, DWORD sender, const QString& text, DWORD seq) {
    auto pack = NewPack();
    AddText(pack.get(), text);
    MsgUtil::SetMsgTime(pack.get(), 1700000000 + seq);
    CBuffer body;
    EXPECT_TRUE(MsgUtil::EncodeMsgBody(pack.get(), body));
    const QByteArray bytes = QByteArray(10, '\0') + Bytes(body);
    ComPtr<IBaseData> data;
    EXPECT_TRUE(BaseData::CreateData(data.Put()));
    (void)data->SetDword(u"dwGroupId", discussion);
    (void)data->SetByte(u"cGroupType", 2);
    (void)data->SetDword(u"dwGroupInfoSeq", 1);
    (void)data->SetDword(u"dwSendUin", sender);
    (void)data->SetDword(u"dwMsgSeq", seq);
    (void)data->SetDword(u"dwMsgTime", 1700000000 + seq);
    CBuffer buffer = Buffer(bytes);
    (void)data->SetMem(u"bufMsg", buffer.GetBuffer());
    return data;
  }

  ComPtr<IDiscussSessionMgr> m_sessions;
  ComPtr<sessionaccess::IDiscussMsgReceiver> m_receiver;
};

TEST_F(DiscussSessionTest, SendsReportTheirOutcomeAndKeepTheDeliveryState) {
  (void)known(800);
  ComPtr<ISession> session;
  ASSERT_EQ(m_sessions->GetSession(800, session.Put()), S_OK);
  EXPECT_EQ(session->RemoveSendSink(nullptr), E_NOTIMPL);
  const struct {
    const char* name;
    QByteArray answer;
    LONG result;
    BYTE state;
  } cases[] = {
      {"delivered", Result(0), CallbackResult::Success, MsgSendState::kSent},
      {"refused with a text", Result(9, u"禁言"_s), CallbackResult::ServerError, MsgSendState::kFailed},
      {"refused without a text", Result(9), CallbackResult::Failed, MsgSendState::kFailed},
  };
  std::size_t sent = 0;
  for (const auto& c : cases) {
    m_answers[5] = {c.answer};
    auto pack = NewPack();
    AddText(pack.get(), QString::fromLatin1(c.name));
    auto sink = SendSink::Make();
    ASSERT_EQ(session->SendMsg(pack.get(), sink.get()), S_OK) << c.name;
    ++sent;
    ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); })) << c.name;
    EXPECT_EQ(sink->results, std::vector<LONG>{c.result}) << c.name;
    const auto rows = history(800);
    ASSERT_EQ(rows.size(), sent) << c.name;
    EXPECT_EQ(rows.back(), std::make_pair(QString::fromLatin1(c.name), c.state)) << c.name;
  }
  // One request per message: the length, then the header 00 01 and eight zero bytes.
  const QByteArray body = requests(5).front().body;
  EXPECT_EQ(body.mid(2, 10), QByteArray("\x00\x01", 2) + QByteArray(8, '\0'));
  EXPECT_EQ(int(BYTE(body[0]) << 8 | BYTE(body[1])), body.size() - 2);

  // No answer in time: -5 and the row marked failed.
  m_silent = true;
  auto pack = NewPack();
  AddText(pack.get(), u"lost"_s);
  auto sink = SendSink::Make();
  ASSERT_EQ(session->SendMsg(pack.get(), sink.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_held.size() == 1; }));
  timeOutAll();
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
  EXPECT_EQ(sink->results, std::vector<LONG>{CallbackResult::TimeOut});
  EXPECT_EQ(history(800).back().second, MsgSendState::kFailed);
}

TEST_F(DiscussSessionTest, ABodyBeyondItsSixteenBitLengthIsRefusedBeforeSending) {
  ComPtr<ISession> session;
  ASSERT_EQ(m_sessions->GetSession(801, session.Put()), S_OK);
  auto huge = NewPack();
  // Three text parts that each fit their own length but not together.
  for (int i = 0; i < 3; ++i) AddText(huge.get(), QString(25000, u'x'));
  auto sink = SendSink::Make();
  EXPECT_EQ(session->SendMsg(huge.get(), sink.get()), E_FAIL);
  EXPECT_TRUE(sink->results.empty());
  EXPECT_TRUE(history(801).empty());
  EXPECT_TRUE(requests(5).empty());

  ComPtr<ISession> none;
  ASSERT_EQ(m_sessions->GetSession(0, none.Put()), S_OK);
  EXPECT_EQ(none->SendMsg(huge.get(), nullptr), E_FAIL);
}

TEST_F(DiscussSessionTest, GoneDiscussionIsRemovedAfterItsSenderHeard) {
  (void)known(802);
  ComPtr<ISession> session;
  ASSERT_EQ(m_sessions->GetSession(802, session.Put()), S_OK);
  m_answers[5] = {Result(kDiscussGone, u"已解散"_s)};
  auto pack = NewPack();
  AddText(pack.get(), u"anyone?"_s);
  auto sink = SendSink::Make();
  ASSERT_EQ(session->SendMsg(pack.get(), sink.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
  EXPECT_EQ(sink->results, std::vector<LONG>{CallbackResult::ServerError});
  EXPECT_TRUE(m_events->has(DiscussEvent::kRemoved, 802));
  EXPECT_EQ(m_receiver->RemoveSession(802), E_FAIL);  // the session went with it
}

TEST_F(DiscussSessionTest, ReceivedMessagesAreStoredAndShownOnceAndUnknownDiscussionsLearnt) {
  m_answers[2] = {InfoReply(u"New"_s, {{kSelf, 0}, {kPeer, 0}})};
  ASSERT_EQ(m_receiver->OnDiscussMsg(0xFF06, push(803, kPeer, u"hi"_s, 1).get()), S_OK);
  EXPECT_TRUE(m_events->has(DiscussEvent::kAdded, 803));
  ASSERT_TRUE(testing_support::runUntil([&] { return requests(2).size() == 1; }));
  // The own message coming back is neither stored again nor shown.
  ASSERT_EQ(m_receiver->OnDiscussMsg(0xFF06, push(803, kSelf, u"mine"_s, 2).get()), S_OK);
  ASSERT_EQ(m_receiver->OnDiscussMsg(0xFF06, push(803, kPeer, u"again"_s, 3).get()), S_OK);
  EXPECT_EQ(m_events->messages, (std::vector<std::pair<DWORD, QString>>{{803, u"hi"_s}, {803, u"again"_s}}));
  const auto rows = history(803);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], std::make_pair(u"hi"_s, BYTE(0)));

  // A body that does not decode is dropped.
  auto broken = push(803, kPeer, u"x"_s, 4);
  CBuffer junk = Buffer(QByteArray(12, '\x7F'));
  (void)broken->SetMem(u"bufMsg", junk.GetBuffer());
  ASSERT_EQ(m_receiver->OnDiscussMsg(0xFF06, broken.get()), S_OK);
  EXPECT_EQ(m_events->messages.size(), 2u);
  EXPECT_EQ(m_receiver->OnDiscussMsg(0xFF06, nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace discuss_test
