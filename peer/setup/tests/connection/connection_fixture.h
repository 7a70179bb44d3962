// Long connections made by a real manager over fakes: the handshake manager and the login
// centre behind the service source, a fake smart channel per connection, a wall clock the
// test sets and the core's timers on a hand-driven clock.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "../support/handshake_fakes.h"
#include "connection/long_connection_mgr.h"
#include "fake_smart_channel.h"
#include "interfaces/long_connection.h"
#include "interfaces/long_connection_config.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_im_center.h"

namespace peer_test {

// What a connection tells its users, one line per call.
class RecordingConnectionSink final : public ComObject<RecordingConnectionSink, AtomicCount, ILongConnectionSink> {
 public:
  // The lines of all callbacks go into one list, so tests can check the order across different
  // kinds of call, such as "event 1" before "closed 0".
  QStringList calls;
  // The info object of the latest connection or handshake event. Closing and received data do not
  // touch it, so it may be older than the last line in calls.
  ComPtr<IBaseData> lastInfo;

  HRESULT OnConnectionClosed(ILongConnection*, DWORD reason) override {
    calls << QStringLiteral("closed %1").arg(reason);
    return S_OK;
  }
  HRESULT OnRecvData(ILongConnection*, IBaseData* header, const BYTE* data, DWORD length) override {
    // Stays 0 in the recorded line when the header has no command.
    WORD cmd = 0;
    (void)header->GetWord(u"wCmd", &cmd);
    // Latin-1 maps each byte to one character, so binary data is recorded without loss. The first
    // arg fills %1 with the command and the second puts the data at %2.
    calls
        << QStringLiteral("data %1 %2").arg(cmd).arg(QString::fromLatin1(reinterpret_cast<const char*>(data), length));
    return S_OK;
  }
  HRESULT OnConnectionEvent(ILongConnection*, DWORD event, IBaseData* info) override {
    calls << QStringLiteral("event %1").arg(event);
    lastInfo = info;
    return S_OK;
  }
  HRESULT OnHandShakeEvent(ILongConnection*, DWORD event, IBaseData* info) override {
    calls << QStringLiteral("handshake %1").arg(event);
    lastInfo = info;
    return S_OK;
  }

 private:
  friend class ComObject<RecordingConnectionSink, AtomicCount, ILongConnectionSink>;
  // Private, so that the object cannot be put on the stack or deleted directly; it goes away
  // through its reference count.
  ~RecordingConnectionSink() override = default;
};

class ConnectionTest : public ::testing::Test {
 protected:
  static constexpr DWORD kPeer = 4242;
  static constexpr WORD kFirstSession = 100;

  // Fills in the environment first and makes the manager last. The lambdas capture the fixture
  // itself, so later changes to its members are seen by the calls that follow.
  ConnectionTest() {
    environment.services = [this](REFIID riid, void** out) -> HRESULT {
      if (riid == uuidof<IHandShakeMgr>()) return handShakes->QueryInterface(riid, out);
      if (riid == uuidof<IIMCenter>()) return center->QueryInterface(riid, out);
      *out = nullptr;
      return E_NOINTERFACE;
    };
    environment.makeSmartChannel = [this](ISmartChannelSetup** setup) {
      auto channel = FakeSmartChannel::Make();
      // The answer is copied when the channel is made. A test must set preConnectAnswer before
      // that; later changes reach only later channels.
      channel->preConnectAnswer = preConnectAnswer;
      // The extra reference keeps the channel alive for the test's checks even after the
      // connection has let go of it.
      channels.push_back(channel);
      return channel->QueryInterface(uuidof<ISmartChannelSetup>(), reinterpret_cast<void**>(setup));
    };
    // Reads the member on each call, so a test moves the wall clock by assigning to now.
    environment.now = [this] { return now; };
    manager = CLongConnectionMgr::Make(environment, kFirstSession);
  }

  ComPtr<ILongConnection> NewConnection(DWORD mode = 0) {
    ComPtr<ILongConnection> connection;
    // The last argument is the session to adopt; 0 asks for a new connection.
    EXPECT_EQ(manager->CreateLongConnection(mode, connection.Put(), 0, 0), S_OK);
    if (connection) {
      connection->Advise(sink.get());
      Config(connection.get())->SetTargetUin(kPeer);
    }
    return connection;
  }
  // The requesting side after Connect, its request handed to a handshaker at once.
  ComPtr<ILongConnection> Requesting(IBaseData* request = nullptr) {
    // Must come before NewConnection, and it stays S_FALSE for connections the test makes
    // afterwards.
    preConnectAnswer = S_FALSE;
    auto connection = NewConnection();
    EXPECT_EQ(connection->Connect(0, request), S_OK);
    return connection;
  }
  // The answering side: a request of `session` parked as the reception parks it, then adopted.
  ComPtr<ILongConnection> Adopted(IBaseData* request, IBaseData* extension = nullptr, DWORD session = 777) {
    // The request, the handshaker and the pending entry must all carry the same session, since
    // CreateLongConnection finds the parked request by that number. Parking therefore has to come
    // first.
    request->SetDword(u"dwSessionId", session);
    auto shaker = FakeSmartHandShaker::Make();
    shaker->peerUin = kPeer;
    shaker->sessionId = session;
    // Kept so that the test can drive the peer's handshaker after the connection has adopted it.
    incoming = shaker;
    EXPECT_EQ(manager->AddPendingRequest(session, shaker.get(), request, extension), S_OK);
    ComPtr<ILongConnection> connection;
    EXPECT_EQ(manager->CreateLongConnection(0, connection.Put(), 0, session), S_OK);
    if (connection) connection->Advise(sink.get());
    return connection;
  }
  ComPtr<ILongConnection> Adopted() {
    ComPtr<IBaseData> request;
    (void)BaseData::CreateData(request.Put());
    return Adopted(request.get());
  }

  static ComPtr<ILongConnectionConfig> Config(ILongConnection* connection) {
    ComPtr<ILongConnectionConfig> config;
    (void)connection->GetConfig(config.Put());
    return config;
  }
  static DWORD SessionOf(ILongConnection* connection) {
    // Without a stored session the result is 0.
    DWORD session = 0;
    (void)Config(connection)->GetSessionId(&session);
    return session;
  }
  static DWORD StateOf(ILongConnection* connection) {
    // A start value of 99 makes a state that was never written stand out in a failed comparison.
    DWORD state = 99;
    (void)connection->GetState(&state);
    return state;
  }
  // The channel made last; calling this before any channel exists is undefined, because the list
  // is empty.
  FakeSmartChannel& Channel() { return *channels.back(); }
  FakeSmartHandShaker& Shaker() { return *handShakes->last(); }

  // Declared first, so it is in place before the manager is made and is destroyed after it, as
  // members go in reverse order.
  testing_support::ScopedManualClock clock{100000};
  DWORD now = 1000;
  HRESULT preConnectAnswer = S_OK;
  ComPtr<FakeHandShakeMgr> handShakes = FakeHandShakeMgr::Make();
  ComPtr<testing_stubs::FakeImCenter> center = testing_stubs::FakeImCenter::Make();
  std::vector<ComPtr<FakeSmartChannel>> channels;
  peerway::ConnectionEnvironment environment;
  ComPtr<CLongConnectionMgr> manager;
  ComPtr<FakeSmartHandShaker> incoming;
  ComPtr<RecordingConnectionSink> sink = RecordingConnectionSink::Make();
};

inline ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  (void)BaseData::CreateData(data.Put());
  return data;
}

inline QByteArray MemOf(IBaseData* data, LPCWSTR key) {
  // The result of the lookup is dropped, so a test that must tell a missing value from an empty
  // one has to ask the data object itself.
  CBuffer bytes;
  (void)BaseData::GetMem(data, key, bytes);
  return bytes.ToByteArray();
}

inline void SetMem(IBaseData* data, LPCWSTR key, const QByteArray& bytes) {
  CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
  data->SetMem(key, buffer.GetBuffer());
}

}  // namespace peer_test
