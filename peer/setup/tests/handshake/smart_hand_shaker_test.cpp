// A smart handshaker over two roads whose servers answer in a chosen order: the first
// acknowledgement decides, a failed road goes once the other is acknowledged, and a failure is
// reported only when every road failed.
#include "handshake/smart_hand_shaker.h"
#include "handshake_road.h"

namespace handshake_test {
namespace {

namespace Event = HandShakerEvent;

// A login connection that keeps each request and its reply sink for the test to answer.
class ScriptedSender final : public ComObject<ScriptedSender, SingleThreadCount, ICSSender> {
 public:
  // Both references are counted because the answer comes after SendCommand has returned, when the
  // caller may have let go of its own.
  struct Sent {
    ComPtr<IBaseData> request;
    ComPtr<ICSReplySink> sink;
  };
  HRESULT SendCommand(IBaseData* request, IProtocolParseBase*, ICSReplySink* sink, LONG) override {
    sent.push_back({ComPtr<IBaseData>(request), ComPtr<ICSReplySink>(sink)});
    return S_OK;
  }
  // Cancelling is accepted but removes nothing from sent, so the sizes checked below count every
  // command a road was ever given.
  HRESULT CancelBySink(ICSReplySink*) override { return S_OK; }
  HRESULT CancelByRequest(IBaseData*) override { return S_OK; }

  // Answers the newest command, so at least one must have been sent. A false value plays a
  // time-out and a true one a reply with return code 0.
  void answer(bool delivered) {
    // Taken as a copy: a sink that sends again from inside its callback would grow the vector and
    // leave a reference dangling.
    const Sent last = sent.back();
    if (!delivered) {
      (void)last.sink->OnTimeOut(last.request.get());
      return;
    }
    const ComPtr<IBaseData> reply = NewData();
    (void)reply->SetDword(u"dwRetCode", 0);
    (void)last.sink->OnReply(reply.get(), last.request.get());
  }

  std::vector<Sent> sent;

 private:
  // Private, so that the object can end only through its reference count and not on the stack or
  // by a plain delete.
  ~ScriptedSender() override = default;
};

// Only the login connection is replaced; other services still come from the platform. The lambda
// captures the counted pointer by value, so the sender lives as long as the road's source does.
ServiceSource RoadOf(const ComPtr<ScriptedSender>& sender) {
  return [sender](REFIID riid, void** service) -> HRESULT {
    if (riid == uuidof<ICSSender>()) return sender->QueryInterface(riid, service);
    return peerway::PlatformService(riid, service);
  };
}

struct Order {
  const char* name;
  bool firstDelivered;
  bool secondDelivered;
  // The full list the listener should see, so an extra report from the losing road fails the row.
  std::vector<DWORD> events;
  DWORD state;
};

void PrintTo(const Order& row, std::ostream* out) { *out << row.name; }

class TwoRoads : public HandshakeRoad, public ::testing::WithParamInterface<Order> {};

// The smart handshaker is built directly, since the test needs two roads of its own choosing.
// Request sends on both before either answers, which answer() relies on.
TEST_P(TwoRoads, FirstAcknowledgementDecides) {
  const Order& row = GetParam();
  const auto smart = peerway::CSmartHandShaker::Make();
  const std::vector<ComPtr<ScriptedSender>> roads = {ScriptedSender::Make(), ScriptedSender::Make()};
  for (const auto& road : roads)
    ASSERT_EQ(smart->AddHandShaker(std::make_shared<peerway::CLongCnnHandShaker>(RoadOf(road))), S_OK);
  ASSERT_EQ(smart->AddSink(m_alice.log.get()), S_OK);
  ASSERT_EQ(smart->Request(Config(kBob).get(), nullptr), S_OK);

  // Road 0 is answered first in every row, so a row sets the order only by what each road answers.
  roads[0]->answer(row.firstDelivered);
  roads[1]->answer(row.secondDelivered);
  // In FailedThenAcknowledged the first failure must stay out of the log, because the second road
  // could still deliver.
  EXPECT_EQ(m_alice.log->codes(), row.events);
  DWORD state = 0;
  ASSERT_EQ(smart->GetState(&state), S_OK);
  EXPECT_EQ(state, row.state);

  if (row.firstDelivered || row.secondDelivered) {
    // Only the acknowledged road is left to carry the cancel.
    ASSERT_EQ(smart->Cancel(nullptr), S_OK);
    // An acknowledged road has been sent the request and the cancel, which makes 2; a dropped one
    // stays at its request, 1.
    EXPECT_EQ(roads[0]->sent.size(), row.firstDelivered ? 2u : 1u);
    EXPECT_EQ(roads[1]->sent.size(), row.secondDelivered ? 2u : 1u);
  } else {
    // Every road failed: the handshake may be requested again, on both roads.
    ASSERT_EQ(smart->Request(Config(kBob).get(), nullptr), S_OK);
    EXPECT_EQ(roads[0]->sent.size(), 2u);
    EXPECT_EQ(roads[1]->sent.size(), 2u);
  }
}

// A lone failure on either side of the acknowledgement gives the same events and state as no
// failure, while two failures give one report and not two.
INSTANTIATE_TEST_SUITE_P(
    Answers, TwoRoads,
    ::testing::Values(
        Order{
            "AcknowledgedThenFailed", true, false, {Event::kRequestDelivered}, SmartHandShakerState::kRequestDelivered},
        Order{
            "FailedThenAcknowledged", false, true, {Event::kRequestDelivered}, SmartHandShakerState::kRequestDelivered},
        Order{"BothFailed", false, false, {Event::kRequestFailed}, SmartHandShakerState::kIdle}),
    [](const ::testing::TestParamInfo<Order>& info) { return std::string(info.param.name); });

// No event is awaited here: each refusal comes back at once from the call, judged by the state the
// handshaker is in.
TEST_F(HandshakeRoad, OperationsOutOfTurnAreRefused) {
  ComPtr<ISmartHandShaker> smart;
  ASSERT_EQ(m_alice.manager->CreateSmartHandShaker(0, 0, 0, nullptr, smart.Put()), S_OK);
  DWORD peer = 0;
  EXPECT_EQ(smart->GetPeerUin(&peer), E_ACCESSDENIED);  // nothing requested yet
  EXPECT_EQ(smart->Reply(nullptr, nullptr), E_ACCESSDENIED);
  EXPECT_EQ(smart->Refuse(nullptr), E_ACCESSDENIED);
  EXPECT_EQ(smart->Ignore(nullptr), E_ACCESSDENIED);
  EXPECT_EQ(smart->Cancel(nullptr), E_ACCESSDENIED);
  const ComPtr<IBaseData> withoutTarget = Config(kBob);
  (void)withoutTarget->Remove(LongCnnKey::kTargetUin, 0);
  // A refused request must leave the handshaker idle, or the valid request on the next line would
  // be turned away too.
  EXPECT_EQ(smart->Request(withoutTarget.get(), nullptr), E_ACCESSDENIED);
  ASSERT_EQ(smart->Request(Config(kBob).get(), nullptr), S_OK);
  EXPECT_EQ(smart->Request(Config(kBob).get(), nullptr), E_ACCESSDENIED);
  ComPtr<IBaseData> request;
  ComPtr<IBaseData> context;
  EXPECT_EQ(smart->AcceptIncoming(nullptr, nullptr, request.Put(), context.Put()), E_ACCESSDENIED);
  // The peer is known as soon as the request is made, before any acknowledgement.
  ASSERT_EQ(smart->GetPeerUin(&peer), S_OK);
  EXPECT_EQ(peer, kBob);
}

}  // namespace
}  // namespace handshake_test
