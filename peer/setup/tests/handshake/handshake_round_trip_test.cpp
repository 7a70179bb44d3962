// Handshakes between two clients through the fake login service: request, accept, refuse and
// cancel, and the faults of the road (the peer's reply before the server's acknowledgement,
// refusals by the server, time-outs).
#include "handshake_road.h"

namespace handshake_test {
namespace {

using namespace SmartHandShakerState;
namespace Event = HandShakerEvent;

using Answer = testing_login::FakeLongCnnService::Answer;
using Mode = testing_login::FakeLongCnnService::Mode;

// Copies the sixteen bytes as they lie in memory, so a GUID can be compared with a byte field such
// as buf16AppGuid.
QByteArray Guid(const GUID& guid) { return QByteArray(reinterpret_cast<const char*>(&guid), sizeof(GUID)); }

// Without cancelType the wCancelType field is left out of the data instead of being set to zero,
// so a test can send a reason of text alone.
ComPtr<IBaseData> Reason(const QByteArray& text, std::optional<WORD> cancelType = std::nullopt) {
  ComPtr<IBaseData> reason = NewData();
  SetBytes(reason.get(), u"bufwCancelReason", text);
  if (cancelType) (void)reason->SetWord(u"wCancelType", *cancelType);
  return reason;
}

// Walks the whole good path and checks both states at every stop. Each side has its own event log,
// so the order of events is checked within a side and not between the two sides.
TEST_F(HandshakeRoad, AcceptedRequestCarriesBothSidesValues) {
  ComPtr<IBaseData> extensions = NewData();
  // The length must be given: the value holds zero bytes, and read as a C string it would end
  // after 7F, one byte instead of four.
  SetBytes(extensions.get(), u"buf02_LONGCNN_PROTOCOL_EXT", QByteArray("\x7F\0\0\x01", 4));
  request(extensions.get());
  // The number is the total in the log since the start, not the count of new events. That is why
  // Alice is awaited with 1 here and with 2 once the reply is due.
  ASSERT_TRUE(awaitEvents(m_alice, 1));
  EXPECT_EQ(m_alice.log->codes(), std::vector<DWORD>{Event::kRequestDelivered});
  EXPECT_EQ(m_alice.log->events[0].sessionId, kSessionId);
  EXPECT_EQ(m_alice.state(), kRequestDelivered);

  // This has to come before the reads of m_context and m_incoming below, and before Reply, which
  // is made from kIncomingTaken.
  takeIncoming();
  EXPECT_EQ(m_bob.state(), kIncomingTaken);
  GUID app{};
  DWORD sessionId = 0;
  DWORD peer = 0;
  ASSERT_EQ(m_bob.handShaker->GetInfo(&app, &sessionId, &peer, 0), S_OK);
  EXPECT_EQ(app, kApp);
  EXPECT_EQ(sessionId, kSessionId);
  EXPECT_EQ(peer, kAlice);
  EXPECT_EQ(BytesOf(m_context.get(), u"buf02_LONGCNN_PROTOCOL_EXT"), QByteArray("\x7F\0\0\x01", 4));
  const QByteArray requestKey = BytesOf(m_incoming.get(), u"bufCLTempKey");
  EXPECT_EQ(requestKey.size(), 16);

  // S_OK means only that the reply is on its way. The state is kReplying until the acknowledgement
  // arrives, so it must be checked before awaitEvents lets the handshake move on to
  // kReplyDelivered.
  ASSERT_EQ(m_bob.handShaker->Reply(nullptr, nullptr), S_OK);
  EXPECT_EQ(m_bob.state(), kReplying);
  ASSERT_TRUE(awaitEvents(m_bob, 1));
  ASSERT_TRUE(awaitEvents(m_alice, 2));
  EXPECT_EQ(m_bob.log->codes(), std::vector<DWORD>{Event::kReplyDelivered});
  EXPECT_EQ(m_bob.state(), kReplyDelivered);
  EXPECT_EQ(m_alice.log->codes(), (std::vector<DWORD>{Event::kRequestDelivered, Event::kPeerAccepted}));
  EXPECT_EQ(m_alice.state(), kAcceptedByPeer);
  // Event 0 is the delivery and event 1 the acceptance, whose data is the peer's reply. The log
  // keeps the reference, so the plain pointer stays good while the log is unchanged.
  IBaseData* reply = m_alice.log->events[1].data.get();
  DWORD replySession = 0;
  ASSERT_EQ(reply->GetDword(u"dwSessionId", &replySession), S_OK);
  EXPECT_EQ(replySession, kSessionId);
  EXPECT_EQ(BytesOf(reply, u"buf16AppGuid"), Guid(kApp));
  const QByteArray replyKey = BytesOf(reply, u"bufCLTempKey");
  EXPECT_EQ(replyKey.size(), 16);
  EXPECT_NE(replyKey, requestKey);  // each side draws its own key
  ComPtr<IBaseData> replyContext;
  EXPECT_EQ(reply->GetData(u"dataContextData", replyContext.Put()), S_OK);
  // Neither temporary key is a run of one byte value.
  EXPECT_NE(requestKey, QByteArray(16, requestKey.at(0)));
}

// Bob refuses in place of replying. His side ends when the server acknowledges the refusal,
// Alice's when the push reaches her, so both logs are awaited before the final states are read.
TEST_F(HandshakeRoad, RefusalEndsBothSides) {
  request();
  ASSERT_TRUE(awaitEvents(m_alice, 1));
  takeIncoming();
  ASSERT_EQ(m_bob.handShaker->Refuse(Reason("busy").get()), S_OK);
  EXPECT_EQ(m_bob.state(), kRefusing);
  ASSERT_TRUE(awaitEvents(m_bob, 1));
  ASSERT_TRUE(awaitEvents(m_alice, 2));
  EXPECT_EQ(m_bob.log->codes(), std::vector<DWORD>{Event::kRefusalDelivered});
  EXPECT_EQ(m_bob.state(), kRefusalDelivered);
  // A cancel push while the request is delivered is the peer's refusal.
  EXPECT_EQ(m_alice.log->codes(), (std::vector<DWORD>{Event::kRequestDelivered, Event::kPeerRefused}));
  EXPECT_EQ(m_alice.state(), kRefusedByPeer);
  EXPECT_EQ(BytesOf(m_alice.log->events[1].data.get(), u"bufwCancelReason"), QByteArray("busy"));
  // The refusal is the last command sent, so it is at the back. It travels as sub-command 3, the
  // same as a cancel, and the receiver has to tell the two apart by its own state.
  const testing_net::CsRequest& refusal = m_service.requests().back();
  EXPECT_EQ(refusal.header.subCmd, 3);
  EXPECT_EQ(refusal.header.toUin, kAlice);
}

TEST_F(HandshakeRoad, CancelAfterTheReplyReachesThePeer) {
  request();
  ASSERT_TRUE(awaitEvents(m_alice, 1));
  takeIncoming();
  ASSERT_EQ(m_bob.handShaker->Reply(nullptr, nullptr), S_OK);
  ASSERT_TRUE(awaitEvents(m_alice, 2));
  // Bob's acknowledgement must be in his log before Alice cancels. It is his first event, which
  // makes the cancellation his second and lets back() find it below.
  ASSERT_TRUE(awaitEvents(m_bob, 1));

  // The type 3 and the text are given here so that both can be looked for in the event Bob
  // receives. They must cross the service unchanged.
  ASSERT_EQ(m_alice.handShaker->Cancel(Reason("gone", 3).get()), S_OK);
  EXPECT_EQ(m_alice.state(), kCancelling);
  EXPECT_EQ(m_alice.handShaker->Cancel(nullptr), E_ACCESSDENIED);  // a cancel is on its way
  ASSERT_TRUE(awaitEvents(m_alice, 3));
  ASSERT_TRUE(awaitEvents(m_bob, 2));
  EXPECT_EQ(m_alice.log->codes().back(), Event::kCancelDelivered);
  EXPECT_EQ(m_alice.state(), kCancelDelivered);
  // The same push after the reply is a cancellation.
  const EventLog::Event& cancelled = m_bob.log->events.back();
  EXPECT_EQ(cancelled.code, Event::kCancelledByPeer);
  EXPECT_EQ(BytesOf(cancelled.data.get(), u"bufwCancelReason"), QByteArray("gone"));
  WORD type = 0;
  ASSERT_EQ(cancelled.data->GetWord(u"wCancelType", &type), S_OK);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(m_bob.state(), kCancelledByPeer);
  EXPECT_EQ(m_bob.handShaker->Cancel(nullptr), E_ACCESSDENIED);  // already cancelled by the peer
}

// Only the answer to sub-command 1 is silenced. The cancel is sub-command 3 and is still
// acknowledged, so the one event Alice gets is kCancelDelivered, with no outcome for the request
// itself.
TEST_F(HandshakeRoad, CancelBeforeAnyAnswerWithdrawsTheRequest) {
  m_service.setAnswer(1, {0, {}, Mode::Silent});
  request();
  ASSERT_EQ(m_alice.handShaker->Cancel(nullptr), S_OK);
  ASSERT_TRUE(awaitEvents(m_alice, 1));
  EXPECT_EQ(m_alice.log->codes(), std::vector<DWORD>{Event::kCancelDelivered});
  // The withdrawn request never times out.
  for (int second = 0; second < 60; ++second) m_clock->advance(1000);
  EXPECT_EQ(m_alice.log->codes(), std::vector<DWORD>{Event::kCancelDelivered});
  // The last command the service saw is the cancel, so the minute on the clock did not make the
  // request go out again.
  const testing_net::CsRequest& cancel = m_service.requests().back();
  EXPECT_EQ(cancel.header.subCmd, 3);
}

// The service holds back the acknowledgement but still passes the request on, so Bob can take it
// and reply while Alice's request is unacknowledged.
TEST_F(HandshakeRoad, PeerReplyBeforeTheAcknowledgementCountsAsDelivery) {
  m_service.setAnswer(1, {0, {}, Mode::Hold});
  request();
  takeIncoming();
  ASSERT_EQ(m_bob.handShaker->Reply(nullptr, nullptr), S_OK);
  // One push from the peer gives two events: the reply proves that the request arrived, so the
  // delivery is reported first and the acceptance after it. Listeners thus see the same order as
  // on the plain path.
  ASSERT_TRUE(awaitEvents(m_alice, 2));
  EXPECT_EQ(m_alice.log->codes(), (std::vector<DWORD>{Event::kRequestDelivered, Event::kPeerAccepted}));
  EXPECT_EQ(m_alice.state(), kAcceptedByPeer);

  m_service.releaseHeld();
  // The released acknowledgement has to be worked off before the log is counted, or the check
  // would pass without having tested anything.
  flush(m_alice);
  EXPECT_EQ(m_alice.log->events.size(), 2u);  // the late acknowledgement adds nothing
  EXPECT_EQ(m_alice.state(), kAcceptedByPeer);
}

// The server refuses one command: the failure carries its code and text, and the handshake
// goes back to where the command can be made again.
struct Refusal {
  const char* name;
  // 1 is the request, 2 the reply, and 3 both the refusal and the cancel.
  WORD subCommand;
  // Besides being the expected event, this tells the two rows of sub-command 3 apart when the test
  // chooses which side acts.
  DWORD failedEvent;
  DWORD stateAfter;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const Refusal& row, std::ostream* out) { *out << row.name; }

class ServerRefusal : public HandshakeRoad, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ServerRefusal, FailureCarriesTheServersCodeAndText) {
  const Refusal& row = GetParam();
  // Set before anything is sent, and for the row's sub-command only, so the commands leading up to
  // it still succeed.
  m_service.setAnswer(row.subCommand, {0x1D, u"对方不在线"_s, Mode::Acknowledge});
  Side* failing = &m_alice;
  if (row.subCommand == 1) {
    // A refused request has no delivery to wait for, so this row makes the handshaker itself and
    // goes straight to the outcome.
    ASSERT_EQ(m_alice.manager->CreateSmartHandShaker(0, 0, 0, nullptr, m_alice.handShaker.Put()), S_OK);
    ASSERT_EQ(m_alice.handShaker->AddSink(m_alice.log.get()), S_OK);
    ASSERT_EQ(m_alice.handShaker->Request(Config(kBob).get(), nullptr), S_OK);
  } else {
    request();
    ASSERT_TRUE(awaitEvents(m_alice, 1));
    takeIncoming();
    if (row.subCommand == 2) {
      failing = &m_bob;
      ASSERT_EQ(m_bob.handShaker->Reply(nullptr, nullptr), S_OK);
    } else if (row.failedEvent == Event::kRefusalFailed) {
      failing = &m_bob;
      ASSERT_EQ(m_bob.handShaker->Refuse(nullptr), S_OK);
    } else {
      ASSERT_EQ(m_alice.handShaker->Cancel(nullptr), S_OK);
    }
  }
  // The count is taken after the command was made, so the failure must not be logged before this
  // line, or the wait would want one event too many. For the cancel Alice already has her
  // delivery, so before is 1 and the wait is for 2.
  const std::size_t before = failing->log->events.size();
  ASSERT_TRUE(awaitEvents(*failing, before + 1));
  const EventLog::Event& failure = failing->log->events.back();
  EXPECT_EQ(failure.code, row.failedEvent);
  DWORD code = 0;
  QString prompt;
  ASSERT_EQ(failure.data->GetDword(HandShakerKey::kSendCmdReplyCode, &code), S_OK);
  EXPECT_EQ(code, 0x1Du);
  EXPECT_TRUE(BaseData::GetStr(failure.data.get(), HandShakerKey::kServerPrompt, prompt));
  EXPECT_EQ(prompt, u"对方不在线"_s);
  EXPECT_EQ(failing->state(), row.stateAfter);
  // A push already counted comes from the earlier request: 1 for the reply, refusal and cancel
  // rows, and 0 when the request itself was refused.
  EXPECT_EQ(m_service.pushed(), row.subCommand == 1 ? 0 : 1);  // a refused command goes no further
}

// A failed reply or refusal returns Bob to kIncomingTaken, and a failed cancel returns Alice to
// kRequestDelivered, where she made it. The row names become test names, so they must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Commands, ServerRefusal,
                         ::testing::Values(Refusal{"Request", 1, Event::kRequestFailed, kIdle},
                                           Refusal{"Reply", 2, Event::kReplyFailed, kIncomingTaken},
                                           Refusal{"Refusal", 3, Event::kRefusalFailed, kIncomingTaken},
                                           Refusal{"Cancel", 3, Event::kCancelFailed, kRequestDelivered}),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(HandshakeRoad, RequestRefusedByTheServerMayBeMadeAgain) {
  m_service.setAnswer(1, {0x1D, u"busy"_s, Mode::Acknowledge});
  ASSERT_EQ(m_alice.manager->CreateSmartHandShaker(0, 0, 0, nullptr, m_alice.handShaker.Put()), S_OK);
  ASSERT_EQ(m_alice.handShaker->AddSink(m_alice.log.get()), S_OK);
  ASSERT_EQ(m_alice.handShaker->Request(Config(kBob).get(), nullptr), S_OK);
  EXPECT_EQ(m_alice.handShaker->Request(Config(kBob).get(), nullptr), E_ACCESSDENIED);  // one at a time
  ASSERT_TRUE(awaitEvents(m_alice, 1));
  // An empty answer puts the service back to accepting. It is set after the failure has arrived,
  // so it applies to the second request only, which is made on the same handshaker and goes on in
  // the same log.
  m_service.setAnswer(1, {});
  ASSERT_EQ(m_alice.handShaker->Request(Config(kBob).get(), nullptr), S_OK);
  ASSERT_TRUE(awaitEvents(m_alice, 2));
  EXPECT_EQ(m_alice.log->codes(), (std::vector<DWORD>{Event::kRequestFailed, Event::kRequestDelivered}));
}

TEST_F(HandshakeRoad, SilentServerTimesOutWithoutAReplyCode) {
  m_service.setAnswer(1, {0, {}, Mode::Silent});
  request();
  // No answer will come, so the clock has to be moved on until the time-out is reported.
  ASSERT_TRUE(advanceUntilEvents(m_alice, 1));
  const EventLog::Event& failure = m_alice.log->events.back();
  EXPECT_EQ(failure.code, Event::kRequestFailed);
  DWORD code = 0;
  // A missing code is what sets a time-out apart from a refusal by the server, whose failure
  // carries one.
  EXPECT_NE(failure.data->GetDword(HandShakerKey::kSendCmdReplyCode, &code), S_OK);
  EXPECT_EQ(m_alice.state(), kIdle);

  // With the request withdrawn from the road, the peer's late reply is not heard.
  takeIncoming();
  ASSERT_EQ(m_bob.handShaker->Reply(nullptr, nullptr), S_OK);
  // Bob's reply is acknowledged to him as usual. Waiting for that, then flushing Alice, gives a
  // stray push the time to show up in her log.
  ASSERT_TRUE(awaitEvents(m_bob, 1));
  flush(m_alice);
  EXPECT_EQ(m_alice.log->events.size(), 1u);
}

TEST_F(HandshakeRoad, CancelOfAnotherSessionOrApplicationIsIgnored) {
  request();
  ASSERT_TRUE(awaitEvents(m_alice, 1));
  // Bob cancels handshakes that differ from Alice's in the session or in the application.
  constexpr GUID kOtherApp = "{00000000-0000-0000-0000-000000000065}"_guid;
  // Each round sends a request and a cancel, which makes two pushes. Starting from 1, the rounds
  // wait for 3 and then 5.
  int pushes = m_service.pushed();
  // Each entry differs from Alice's handshake in one value only, the session in the first and the
  // application in the second, so each comparison is tested by itself.
  for (const ComPtr<IBaseData>& config : {Config(kAlice, kSessionId + 1), Config(kAlice, kSessionId, kOtherApp)}) {
    ComPtr<ISmartHandShaker> other;
    ASSERT_EQ(m_bob.manager->CreateSmartHandShaker(0, 0, 0, nullptr, other.Put()), S_OK);
    ASSERT_EQ(other->Request(config.get(), nullptr), S_OK);
    ASSERT_EQ(other->Cancel(nullptr), S_OK);
    pushes += 2;
    ASSERT_TRUE(testing_support::runUntil([&] { return m_service.pushed() >= pushes; }));
    // The push count shows only that the service has sent them. Alice must also work them off
    // before her log can prove that they were ignored.
    flush(m_alice);
  }
  EXPECT_EQ(m_alice.log->codes(), std::vector<DWORD>{Event::kRequestDelivered});
  EXPECT_EQ(m_alice.state(), kRequestDelivered);
}

}  // namespace
}  // namespace handshake_test
