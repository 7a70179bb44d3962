// Two signed-in clients in one process, Alice (10001) and Bob (10002), each with its own login
// connection to the fake login service and its own handshake manager; Kernel's push receiver is
// stood in for by a router that hands each push to the sinks registered on the core for its
// command, as the real one does. The clock is driven by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "handshake/hand_shake_mgr.h"
#include "interfaces/cs_processor.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/extension.h"
#include "interfaces/long_connection_config.h"
#include "interfaces/net_env.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"
#include "shared/field_coder.h"
#include "testing/core/network_components.h"
#include "testing/event_loop.h"
#include "testing/login/fake_long_cnn_service.h"
#include "testing/manual_clock.h"
#include "testing/net/recording_reply_sink.h"

namespace handshake_test {

using namespace Qt::StringLiterals;

// These serve both as the Uin a side signs in with and as the target in Config().
inline constexpr DWORD kAlice = 10001;
inline constexpr DWORD kBob = 10002;
inline constexpr DWORD kSessionId = 0x5EED0001;
inline constexpr GUID kApp = "{78418DE1-4726-47BD-BB23-56429C4ADFA1}"_guid;

// Reads only the first entry of the agent's "info" list. A missing configuration, entry or text
// gives 0, and so does text that is not hexadecimal.
inline DWORD CommandOf(IIMExtensionAgent* agent) {
  ComPtr<IBaseData> config;
  ComPtr<IBaseArray> info;
  ComPtr<IBaseData> item;
  QString text;
  if (FAILED(agent->GetConfig(config.Put())) || !config || FAILED(config->GetArray(u"info", info.Put())) || !info ||
      FAILED(info->GetData(0, item.Put())) || !item || !BaseData::GetStr(item.get(), u"cmd", text))
    return 0;
  // Drops the "0x" before parsing: "0xff11" becomes "ff11", which is 65297.
  return text.mid(2).toUInt(nullptr, 16);
}

// Selects the agents registered for one push command.
class CommandMatch final : public ComObject<CommandMatch, SingleThreadCount, DispatchStub<IIMExtensionAgentMatch>> {
 public:
  explicit CommandMatch(DWORD command) : m_command(command) {}
  HRESULT Match(IIMExtensionAgent* agent) override {
    if (!agent) return E_FAIL;
    // S_FALSE is a success code too, so a caller has to compare with S_OK to tell a match from a
    // mismatch.
    return CommandOf(agent) == m_command ? S_OK : S_FALSE;
  }

 private:
  ~CommandMatch() override = default;
  DWORD m_command;
};

// Both sides' processors share one router. It takes the sub-command and body out of a push, asks
// the core for the ICSReceiverSink agents whose configured command equals that code, and calls
// each in turn.
class PushRouter final : public ComObject<PushRouter, SingleThreadCount, ICSProcessorSink> {
 public:
  HRESULT OnServerPush(WORD command, IBaseData* push, IBaseData**, IUnknown**) override {
    WORD code = 0;
    ComPtr<IBuffer> body;
    ComPtr<IIMExtensionPoint> point;
    ComPtr<IBaseArray> agents;
    UINT count = 0;
    // Each step needs the result of the one before, so the order matters. A push of another
    // command, or one lacking its code or body, is dropped quietly with S_OK.
    if (command != testing_net::FakeCsServer::kPushCommand || FAILED(push->GetWord(u"wSubCmdNo:", &code)) ||
        FAILED(push->GetMem(u"bufBodyBuf", body.Put())) ||
        !CsCmd::GetExtensionPoint(uuidof<ICSReceiverSink>(), point.Put()) ||
        FAILED(point->GetAgents(CommandMatch::Make(code).get(), agents.Put())) || !agents ||
        FAILED(agents->GetCount(&count)))
      return S_OK;
    // An agent without a usable sink is skipped, and a sink's result is ignored, so neither keeps
    // the push from the agents after it.
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IIMExtensionAgent> agent;
      ComPtr<ICSReceiverSink> sink;
      if (SUCCEEDED(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), agent.PutVoid())) && agent &&
          SUCCEEDED(agent->GetProvider(sink.Put())) && sink)
        (void)sink->OnReceive(code, push, body.get());
    }
    return S_OK;
  }
  HRESULT OnConnect(LONG) override { return S_OK; }
  HRESULT OnClose(LONG) override { return S_OK; }

 private:
  ~PushRouter() override = default;
};

// What the reception would take: the request pushes (0xff11).
class RequestInbox final : public ComObject<RequestInbox, SingleThreadCount, ICSReceiverSink> {
 public:
  struct Push {
    ComPtr<IBaseData> header;
    ComPtr<IBuffer> body;
  };
  HRESULT OnReceive(DWORD, IBaseData* header, IBuffer* body) override {
    // Header and body are kept together because takeIncoming() needs both, after this call has
    // returned.
    pushes.push_back({ComPtr<IBaseData>(header), ComPtr<IBuffer>(body)});
    return S_OK;
  }
  std::vector<Push> pushes;

 private:
  ~RequestInbox() override = default;
};

// Keeps events in order of arrival; awaitEvents() and advanceUntilEvents() wait on the length of
// the list.
class EventLog final : public ComObject<EventLog, SingleThreadCount, ISmartHandShakerSink> {
 public:
  struct Event {
    DWORD code;
    DWORD sessionId;
    ComPtr<IBaseData> data;
  };
  HRESULT OnHandShakerEvent(DWORD event, DWORD sessionId, IBaseData* data) override {
    events.push_back({event, sessionId, ComPtr<IBaseData>(data)});
    return S_OK;
  }
  // Leaves out session and data, so a test can compare a whole sequence of events at once.
  std::vector<DWORD> codes() const {
    std::vector<DWORD> out;
    for (const Event& e : events) out.push_back(e.code);
    return out;
  }
  std::vector<Event> events;

 private:
  ~EventLog() override = default;
};

// Adds no fields; flush() uses it as the coder for a keep-alive.
class EmptyBody final : public CPacketFieldCoder {};

// connect() fills the Uin, processor and manager. The handshaker stays null until request() or
// takeIncoming() makes it, and state() must not be called before that.
struct Side {
  DWORD uin = 0;
  ComPtr<IIMCSProcessorForLogin> processor;
  ComPtr<peerway::CHandShakeMgr> manager;
  ComPtr<EventLog> log = EventLog::Make();
  ComPtr<ISmartHandShaker> handShaker;

  DWORD state() const {
    // This value shows when GetState wrote nothing. EXPECT is used because ASSERT cannot stand in
    // a function that returns a value.
    DWORD value = 0xFFFF;
    EXPECT_EQ(handShaker->GetState(&value), S_OK);
    return value;
  }
};

inline ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  return data;
}

inline void SetBytes(IBaseData* data, LPCWSTR name, const QByteArray& bytes) {
  CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
  (void)data->SetMem(name, buffer.GetBuffer());
}

// A missing field and an empty one both come back as an empty array, so a test cannot tell them
// apart by this.
inline QByteArray BytesOf(IBaseData* data, LPCWSTR name) {
  CBuffer buffer;
  return BaseData::GetMem(data, name, buffer) ? buffer.ToByteArray() : QByteArray();
}

// A connection's configuration as the long connection hands it over.
inline ComPtr<IBaseData> Config(DWORD target, DWORD sessionId = kSessionId, const GUID& app = kApp) {
  ComPtr<IBaseData> config = NewData();
  (void)config->SetDword(LongCnnKey::kTargetUin, target);
  (void)config->SetDword(LongCnnKey::kSessionId, sessionId);
  // The GUID travels as its 16 bytes in memory, not as text.
  SetBytes(config.get(), LongCnnKey::kAppGuid, QByteArray(reinterpret_cast<const char*>(&app), sizeof(GUID)));
  return config;
}

class HandshakeRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    auto components = testing_core::NetworkComponents();
    // Added before the core is made, because the core takes its list of components on
    // construction.
    components.push_back({u"NetworkEnv"_s, CLSID_CNetworkEnv, u"libNetWork.so"_s, {uuidof<INetworkEnv>()}});
    m_core = std::make_unique<testing_core::TestCore>(components);
    ASSERT_TRUE(m_core->started());
    ASSERT_TRUE(m_login.listen());
    // The filter has the shape CommandOf() reads, a "cmd" text in the first "info" entry, so the
    // router gives the inbox the 0xff11 pushes and no others.
    ComPtr<IBaseData> filter = NewData();
    ComPtr<IBaseArray> info;
    ComPtr<IBaseData> item;
    ASSERT_EQ(filter->CreateArray(u"info", info.Put()), S_OK);
    ASSERT_EQ(info->CreateData(item.Put()), S_OK);
    (void)item->SetStr(u"cmd", u"0xff11");
    m_core->registerExtension(uuidof<ICSReceiverSink>(), m_inbox.get(), filter.get());
    connect(m_alice, kAlice);
    connect(m_bob, kBob);
  }
  // GoogleTest runs this even when SetUp failed halfway, hence the null checks. Each side is taken
  // down in reverse order of its making: handshaker, manager, connection.
  void TearDown() override {
    for (Side* side : {&m_alice, &m_bob}) {
      side->handShaker.reset();
      if (side->manager) (void)side->manager->OnStop();
      if (side->processor) (void)side->processor->Stop();
    }
  }

  // Signs the side's connection in with the fake service (a keep-alive names its Uin).
  void connect(Side& side, DWORD uin) {
    side.uin = uin;
    const auto connections = m_core->service<IIMConnectionMgr>();
    ASSERT_TRUE(connections);
    ASSERT_EQ(connections->CreateCSProcessor(side.processor.Put()), S_OK);
    ComPtr<IBaseData> options = NewData();
    // Key and Uin are set before Start, so the connection has them from its first packet.
    SetBytes(options.get(), u"buf16SessionKey", m_login.sessionKey());
    (void)options->SetDword(u"dwUin", uin);
    ASSERT_EQ(side.processor->SetOption(options.get()), S_OK);
    ASSERT_EQ(side.processor->SetServer(BStr(u"127.0.0.1"_s).get(), m_login.port(), kConnectTcp), S_OK);
    ASSERT_EQ(side.processor->Start(), S_OK);
    (void)side.processor->SetEventSink(m_router.get());
    ComPtr<ICSSender> sender;
    ASSERT_EQ(side.processor.As(sender), S_OK);
    // The answer shows that the service has seen this side's Uin, so pushes can be addressed to it
    // before any handshake begins.
    flush(side);

    side.manager = peerway::CHandShakeMgr::Make();
    const ComPtr<ICSSender> own = sender;
    // Each manager must send through its own side's connection, or Alice's packets could leave as
    // Bob's. The lambda holds its own reference to the sender; all other interfaces come from the
    // platform.
    side.manager->SetServiceSource([own](REFIID riid, void** service) -> HRESULT {
      if (riid == uuidof<ICSSender>()) return own->QueryInterface(riid, service);
      return peerway::PlatformService(riid, service);
    });
  }

  // A keep-alive round trip: whatever the service sent the side before it has arrived.
  void flush(const Side& side) {
    ComPtr<IBaseData> keepAlive;
    ComPtr<IProtocolParseBase> coder;
    ComPtr<ICSSender> sender;
    ASSERT_TRUE(CsCmd::MakeCmdData(5, 0, keepAlive.Put()));
    ASSERT_EQ(CPacketFieldCoder::Create<EmptyBody>(coder.Put()), S_OK);
    ASSERT_EQ(side.processor.As(sender), S_OK);
    const auto answered = testing_net::RecordingReplySink::Make();
    ASSERT_EQ(sender->SendCommand(keepAlive.get(), coder.get(), answered.get(), 1), S_OK);
    // Works as a barrier because TCP keeps order: once this answer is in, so is all that was sent
    // before it on the same connection.
    ASSERT_TRUE(testing_support::runUntil([&] { return !answered->replies.empty(); }));
  }

  // Alice asks Bob; Bob's side takes the request over. Both handshakers end in `side.handShaker`.
  void request(IBaseData* extensions = nullptr) {
    // No command and no push header here, since Alice starts the handshake; takeIncoming() passes
    // both. The sink is added before Request so that no event is missed.
    ASSERT_EQ(m_alice.manager->CreateSmartHandShaker(0, 0, 0, nullptr, m_alice.handShaker.Put()), S_OK);
    ASSERT_EQ(m_alice.handShaker->AddSink(m_alice.log.get()), S_OK);
    ASSERT_EQ(m_alice.handShaker->Request(Config(kBob).get(), extensions), S_OK);
    // Any push in the inbox ends this wait, including one left from an earlier request.
    ASSERT_TRUE(testing_support::runUntil([&] { return !m_inbox->pushes.empty(); }));
  }
  void takeIncoming() {
    // Takes the newest push, so request() must have succeeded first: back() on an empty list is
    // undefined.
    const RequestInbox::Push push = m_inbox->pushes.back();
    ASSERT_EQ(m_bob.manager->CreateSmartHandShaker(0, 0, 0xff11, push.header.get(), m_bob.handShaker.Put()), S_OK);
    ASSERT_EQ(m_bob.handShaker->AddSink(m_bob.log.get()), S_OK);
    ASSERT_EQ(m_bob.handShaker->AcceptIncoming(push.body.get(), push.header.get(), m_incoming.Put(), m_context.Put()),
              S_OK);
  }
  // Until the side has heard `count` events.
  [[nodiscard]] bool awaitEvents(const Side& side, std::size_t count) {
    // Runs the event loop and leaves the manual clock alone, so it suits events that come from
    // traffic, not from timers.
    return testing_support::runUntil([&] { return side.log->events.size() >= count; });
  }
  // Moves the clock a second at a time until the side has heard `count` events.
  [[nodiscard]] bool advanceUntilEvents(const Side& side, std::size_t count) {
    // Gives up after 120 steps of 1000 ms, two minutes of manual time. Small steps stop the clock
    // within a second of the awaited event, so later timers are not run needlessly.
    for (int second = 0; second < 120 && side.log->events.size() < count; ++second) m_clock->advance(1000);
    return side.log->events.size() >= count;
  }

  // Declared first, so the manual clock is in place before the other members are made and goes
  // after them.
  testing_support::ScopedManualClock m_clock{1000000};
  std::unique_ptr<testing_core::TestCore> m_core;
  testing_login::FakeLoginService m_login;
  // Built on m_login, so it has to be declared after it.
  testing_login::FakeLongCnnService m_service{m_login};
  ComPtr<PushRouter> m_router = PushRouter::Make();
  ComPtr<RequestInbox> m_inbox = RequestInbox::Make();
  Side m_alice;
  Side m_bob;
  // Both are filled by AcceptIncoming in takeIncoming() and stay null until then.
  ComPtr<IBaseData> m_incoming;
  ComPtr<IBaseData> m_context;
};

}  // namespace handshake_test
