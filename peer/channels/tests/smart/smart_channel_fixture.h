// A smart channel between a fake channel manager, a real configuration and channel-base
// channels on a recording transport, with the user's events recorded in order. The timers
// run on the hand-driven clock.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../base/fake_transport_channel.h"
#include "interfaces/long_connection_config.h"
#include "interfaces/peer_channel.h"
#include "long_connection_config.h"
#include "shared/base_data.h"
#include "smart/smart_channel_object.h"
#include "testing/manual_clock.h"

namespace smart_test {

using Lines = std::vector<std::string>;

inline constexpr DWORD kSession = 0x00C0FFEE;
inline constexpr DWORD kOnDemand = 0xFFFFFFFF;

// The channel manager as the smart channel sees it: it records what it is asked and
// answers as the test sets; the test plays its call-backs.
class FakeChannelMgr final : public ComObject<FakeChannelMgr, SingleThreadCount, ILongCnnChannelMgr> {
 public:
  HRESULT Register(ILongCnnChnMgrCallback* callback, ILongConnectionConfig*) override {
    calls.push_back("register");
    if (FAILED(registerResult)) return registerResult;
    m_callback = callback;
    return S_OK;
  }
  HRESULT Unregister(ILongCnnChnMgrCallback* callback) override {
    calls.push_back("unregister");
    return callback == m_callback.get() ? S_OK : E_INVALIDARG;
  }
  HRESULT PreCreate(ILongCnnChnMgrCallback*, WORD connectorId, IBuffer* context) override {
    calls.push_back("precreate " + std::to_string(connectorId) + (context ? " with context" : ""));
    return preCreateResult;
  }
  HRESULT GetChannel(ILongCnnChnMgrCallback*, DWORD connectionType, DWORD) override {
    requests.push_back(connectionType);
    return refused.count(connectionType) ? E_FAIL : S_OK;
  }

  // The manager's call-backs.
  HRESULT Call(LONG code, IBaseData* data) { return m_callback ? m_callback->OnResult(code, data) : E_UNEXPECTED; }
  HRESULT Provide(ILongCnnChannel* channel) {
    return Call(ChnMgrCallbackCode::kChannelProvided, ChannelData(channel).get());
  }
  HRESULT Fail(WORD type) {
    ComPtr<IBaseData> data = NewData();
    (void)data->SetWord(LongCnnKey::kFeedbackFailedConnectorType, type);
    return Call(ChnMgrCallbackCode::kGetChannelFailed, data.get());
  }
  HRESULT HireResult(ILongCnnChannel* channel, BYTE code) {
    const ComPtr<IBaseData> data = ChannelData(channel);
    (void)data->SetByte(LongCnnKey::kHireErrorCode, code);
    return Call(ChnMgrCallbackCode::kPeerHired, data.get());
  }

  Lines calls;
  std::vector<DWORD> requests;
  std::set<DWORD> refused;
  HRESULT registerResult = S_OK;
  HRESULT preCreateResult = S_OK;

 private:
  static ComPtr<IBaseData> NewData() {
    ComPtr<IBaseData> data;
    EXPECT_TRUE(BaseData::CreateData(data.Put()));
    return data;
  }
  static ComPtr<IBaseData> ChannelData(ILongCnnChannel* channel) {
    ComPtr<IBaseData> data = NewData();
    (void)data->SetUnknown(LongCnnKey::kFeedbackChannel, uuidof<ILongCnnChannel>(), channel);
    return data;
  }
  ~FakeChannelMgr() override = default;

  ComPtr<ILongCnnChnMgrCallback> m_callback;
};

// The long connection's side: every event as one line.
class RecordingSmartSink final : public ComObject<RecordingSmartSink, AtomicCount, ISmartChannelSink> {
 public:
  HRESULT OnSmChnRecvData(ISmartChannelSetup*, IBaseData* header, const BYTE*, DWORD length) override {
    WORD cmd = 0;
    (void)header->GetWord(PeerHeaderKey::kCmd, &cmd);
    calls.push_back("data " + std::to_string(cmd) + " (" + std::to_string(length) + " bytes)");
    return S_OK;
  }
  HRESULT OnSmChnSwitched(ISmartChannelSetup*, IBaseData* info) override {
    calls.push_back("switched to type " + std::to_string(TypeOf(info)));
    return S_OK;
  }
  HRESULT OnSmChnBroken(ISmartChannelSetup*) override {
    calls.push_back("broken");
    return S_OK;
  }
  HRESULT OnSmChnConnected(ISmartChannelSetup*, IBaseData* info) override {
    calls.push_back("connected on type " + std::to_string(TypeOf(info)));
    return S_OK;
  }
  HRESULT OnSmChnConnectionClosed(ISmartChannelSetup*, DWORD reason) override {
    calls.push_back("closed " + std::to_string(reason));
    return S_OK;
  }
  HRESULT OnSmChnNotice(ISmartChannelSetup*, DWORD value) override {
    calls.push_back("notice " + std::to_string(value));
    return S_OK;
  }
  HRESULT OnSmChnSendReady(ISmartChannelSetup*) override {
    calls.push_back("ready");
    return S_OK;
  }

  Lines Take() { return std::exchange(calls, {}); }
  Lines calls;

 private:
  static WORD TypeOf(IBaseData* info) {
    WORD type = 0;
    if (info) (void)info->GetWord(LongCnnKey::kConnectionType, &type);
    return type;
  }
  ~RecordingSmartSink() override = default;
};

// One entry of a strategy array.
struct Entry {
  WORD type;
  int priority;
  DWORD delay;
  bool needBackup = false;
};

inline ComPtr<IBaseArray> StrategyArray(const std::vector<Entry>& entries) {
  ComPtr<IBaseArray> array;
  EXPECT_TRUE(BaseData::CreateArray(array.Put()));
  for (const Entry& entry : entries) {
    ComPtr<IBaseData> item;
    (void)array->CreateData(item.Put());
    (void)item->SetWord(LongCnnKey::kEntryType, entry.type);
    (void)item->SetInt(LongCnnKey::kEntryPriority, entry.priority);
    (void)item->SetDword(LongCnnKey::kEntryDelay, entry.delay);
    (void)item->SetBool(LongCnnKey::kEntryNeedBackup, entry.needBackup);
  }
  return array;
}

inline QByteArray SessionBytes(DWORD sessionId) {
  QByteArray bytes;
  for (int shift = 24; shift >= 0; shift -= 8) bytes.append(char(sessionId >> shift));
  return bytes;
}

class SmartChannelTest : public ::testing::Test {
 protected:
  // Sets up the configuration and hands it to the smart channel, which registers. The switch
  // strategy is the creational one unless given.
  void Configure(bool active, const std::vector<Entry>& creational, const std::vector<Entry>& switching = {}) {
    (void)config->SetSessionId(kSession);
    (void)config->SetActive(active);
    (void)config->SetHandShaked(TRUE);
    (void)config->SetCreationalConfig(StrategyArray(creational).get());
    (void)config->SetSwitchConfig(StrategyArray(switching.empty() ? creational : switching).get());
    ASSERT_EQ(smart->SetConfig(config.get()), S_OK);
    ASSERT_EQ(smart->Advise(user.get()), S_OK);
  }

  // A started channel of a connection type, set up for this session as the manager would.
  ComPtr<FakeTransportChannel> MakeChannel(WORD type, bool active = true) {
    auto channel = FakeTransportChannel::Create();
    ConnectionInfo info;
    info.remoteAddress = QStringLiteral("127.0.0.9");
    info.remotePort = 7000;
    info.targetUin = FakeTransportChannel::kPeerUin;
    info.protocolType = 1;
    info.connectorId = type;
    info.connectionType = type;
    channel->SetConnectionInfo(info);
    EXPECT_EQ(channel->Start(), S_OK);
    channel->SetSession(kSession, active);
    return channel;
  }

  // The peer acknowledges the last control packet of a kind, as a live peer would, so that
  // it does not time out and close the channel.
  void PeerAcknowledges(FakeTransportChannel* channel, BYTE subCmd) {
    const auto sent = channel->SentOf(PeerCommand::kChannelControl, subCmd);
    ASSERT_FALSE(sent.empty());
    channel->Receive(PeerCommand::kChannelControlAck, subCmd, sent.back().info.wSeq, QByteArray(1, '\0'));
  }
  // The active side's hire of a provided channel: the peer's ReHire, then the manager's
  // report of it.
  void PeerAccepts(FakeTransportChannel* channel, BYTE code = HireCode::kSuccess) {
    ASSERT_EQ(channel->State(), ChannelState::kHiring);
    PeerAcknowledges(channel, PeerCommand::kHire);
    channel->Receive(PeerCommand::kChannelControl, PeerCommand::kReHire, ++m_peerSeq,
                     QByteArray(1, char(code)) + SessionBytes(kSession));
    (void)manager->HireResult(channel, code);
  }
  // Provided by the manager and hired by the peer.
  ComPtr<FakeTransportChannel> HireChannel(WORD type) {
    auto channel = MakeChannel(type);
    EXPECT_EQ(manager->Provide(channel.get()), S_OK);
    PeerAccepts(channel.get());
    return channel;
  }
  // The passive side: the peer hires a channel, the manager reports it.
  ComPtr<FakeTransportChannel> PeerHires(WORD type) {
    auto channel = MakeChannel(type, false);
    channel->Receive(PeerCommand::kChannelControl, PeerCommand::kHire, ++m_peerSeq,
                     SessionBytes(kSession) + QByteArray(1, char(1)));
    EXPECT_EQ(channel->State(), ChannelState::kHired);
    PeerAcknowledges(channel.get(), PeerCommand::kReHire);
    EXPECT_EQ(manager->HireResult(channel.get(), HireCode::kSuccess), S_OK);
    return channel;
  }
  // A user packet from the peer.
  void PeerSends(FakeTransportChannel* channel, WORD cmd = 50) {
    channel->Receive(cmd, 0, ++m_peerSeq, QByteArray("abc"));
  }
  // A reliable user packet through the smart channel.
  HRESULT SendReliable(WORD cmd) {
    ComPtr<IBaseData> info;
    EXPECT_TRUE(BaseData::CreateData(info.Put()));
    (void)info->SetWord(SendInfoKey::kCmd, cmd);
    (void)info->SetBool(SendInfoKey::kNeedReply, TRUE);
    (void)info->SetByte(SendInfoKey::kPacketNumPerTime, 1);
    (void)info->SetByte(SendInfoKey::kRetryLimit, 10);
    (void)info->SetByte(SendInfoKey::kRetryInterval, 3);
    const BYTE payload[] = {1, 2, 3};
    return smart->Send(info.get(), payload, sizeof(payload));
  }
  int State() {
    int state = -1;
    EXPECT_EQ(smart->GetState(&state), S_OK);
    return state;
  }
  // The reasons of the Fires a channel sent.
  static std::vector<int> FireReasons(const FakeTransportChannel& channel) {
    std::vector<int> reasons;
    for (const auto& frame : channel.SentOf(PeerCommand::kChannelControl, PeerCommand::kFire))
      reasons.push_back(BYTE(frame.payload.at(0)));
    return reasons;
  }

  testing_support::ScopedManualClock clock{70000};
  ComPtr<FakeChannelMgr> manager = FakeChannelMgr::Make();
  ComPtr<CSmartChannel> smart = CSmartChannel::Create([held = manager](REFIID riid, void** service) -> HRESULT {
    return riid == uuidof<ILongCnnChannelMgr>() ? held->QueryInterface(riid, service) : E_NOINTERFACE;
  });
  ComPtr<CLongConnectionConfig> config = CLongConnectionConfig::Make();
  ComPtr<RecordingSmartSink> user = RecordingSmartSink::Make();

 private:
  WORD m_peerSeq = 100;
};

}  // namespace smart_test
