// A smart channel as its long connection sees it: records what it is told, answers what the
// test set, reports the listen information the test gives while connectors are prepared, and
// lets the test raise every event of the two sinks.
#pragma once

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <QByteArray>

#include "interfaces/long_connection_config.h"
#include "interfaces/peer_channel.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "smart/smart_channel.h"

namespace peer_test {

// Calls from the connection are counted or stored in the public fields for the test to read, while
// the event methods call the advised sinks directly on the test's thread. Only the sent packets
// are locked, since Send is the call the tests make from worker threads.
class FakeSmartChannel final : public ComObject<FakeSmartChannel, AtomicCount, ISmartChannelSetup, ISmartChannel> {
 public:
  struct Sent {
    WORD cmd;
    QByteArray data;
    // The thread that called Send, by which tests tell a queued packet from one sent directly.
    std::thread::id thread;
  };

  HRESULT preConnectAnswer = S_OK;  // of the preparing PreConnect(0, null)
  HRESULT connectAnswer = S_OK;
  // Listen information reported through the set-up sink while preparing.
  std::vector<std::pair<WORD, QByteArray>> ownInfo;

  ComPtr<ISmartChannelSetupSink> setupSink;
  std::vector<ComPtr<ISmartChannelSink>> sinks;
  ComPtr<ILongConnectionConfig> config;
  std::vector<std::pair<WORD, QByteArray>> peerConnectors;  // PreConnect of the peer's kinds
  int prepares = 0;
  int connects = 0;
  int closes = 0;
  std::vector<WORD> switches;

  // Returns a copy made under the lock, so a test can go through it while a worker is still
  // sending.
  std::vector<Sent> SentPackets() const {
    std::lock_guard lock(m_sentLock);
    return m_sent;
  }

  // Events towards the connection.
  void Connected(IBaseData* info) {
    // Goes through the copy from Listeners, as a sink may unadvise itself while it handles the
    // event and so change the vector. The other events do the same.
    for (const auto& sink : Listeners()) sink->OnSmChnConnected(this, info);
  }
  void Switched(IBaseData* info) {
    for (const auto& sink : Listeners()) sink->OnSmChnSwitched(this, info);
  }
  void Broken() {
    for (const auto& sink : Listeners()) sink->OnSmChnBroken(this);
  }
  void Closed(DWORD reason) {
    for (const auto& sink : Listeners()) sink->OnSmChnConnectionClosed(this, reason);
  }
  void SendReady() {
    for (const auto& sink : Listeners()) sink->OnSmChnSendReady(this);
  }
  void Received(IBaseData* header, const QByteArray& data) {
    for (const auto& sink : Listeners())
      sink->OnSmChnRecvData(this, header, reinterpret_cast<const BYTE*>(data.constData()), DWORD(data.size()));
  }
  // Fails when no set-up sink is advised, which is how a test sees that the connection has stopped
  // collecting.
  HRESULT ReportInfo(WORD kind, const QByteArray& info) {
    CBuffer bytes(info.constData(), DWORD(info.size()));
    return setupSink ? setupSink->OnConnectorInfo(kind, bytes.GetBuffer()) : E_FAIL;
  }

  // ISmartChannelSetup
  HRESULT AdviseSetupSink(ISmartChannelSetupSink* sink) override {
    setupSink = sink;
    return S_OK;
  }
  HRESULT UnadviseSetupSink(ISmartChannelSetupSink* sink) override {
    // Drops the sink only if it is the one held, so a late unadvise cannot remove a newer sink.
    if (setupSink.get() == sink) setupSink.reset();
    return S_OK;
  }
  HRESULT SetConfig(ILongConnectionConfig* given) override {
    // The configuration can be given once; a second one is refused and the first stays.
    if (config) return E_ACCESSDENIED;
    config = given;
    return S_OK;
  }
  HRESULT NotifyConfigChanged() override { return S_OK; }
  HRESULT Connect() override {
    ++connects;
    return connectAnswer;
  }
  // Serves two purposes told apart by the arguments: id 0 with null prepares this side's
  // connectors, anything else hands over information about one of the peer's.
  HRESULT PreConnect(WORD connectorId, IBuffer* bindInfo) override {
    if (connectorId == 0 && !bindInfo) {
      ++prepares;
      // The reports arrive while PreConnect is still running, so the set-up sink has to be advised
      // before preparing starts.
      for (const auto& [kind, info] : ownInfo) (void)ReportInfo(kind, info);
      return preConnectAnswer;
    }
    CBuffer bytes;
    bytes = bindInfo;
    peerConnectors.emplace_back(connectorId, bytes.ToByteArray());
    return S_OK;
  }
  // ISmartChannel
  HRESULT SwitchChn(IBaseData*) override { return S_OK; }
  HRESULT SwitchToConnector(WORD connectionType) override {
    switches.push_back(connectionType);
    return S_OK;
  }
  HRESULT Send(IBaseData* sendInfo, const BYTE* data, DWORD length) override {
    WORD cmd = 0;
    (void)sendInfo->GetWord(SendInfoKey::kCmd, &cmd);
    std::lock_guard lock(m_sentLock);
    // The bytes are copied because the caller's buffer is only borrowed for the call.
    m_sent.push_back(
        {cmd, QByteArray(reinterpret_cast<const char*>(data), qsizetype(length)), std::this_thread::get_id()});
    return S_OK;
  }
  HRESULT Advise(ISmartChannelSink* sink) override {
    sinks.emplace_back(sink);
    return S_OK;
  }
  HRESULT Unadvise(ISmartChannelSink* sink) override {
    // Sinks are matched by pointer, and every entry for that pointer goes.
    std::erase_if(sinks, [&](const auto& held) { return held.get() == sink; });
    return S_OK;
  }
  HRESULT Close() override {
    ++closes;
    return S_OK;
  }
  HRESULT GetState(int* state) override {
    *state = SmartChannelState::kInitial;
    return S_OK;
  }

 private:
  // The destructor is private, so outside code cannot delete the object past its reference count;
  // the base needs this friendship to reach it.
  friend class ComObject<FakeSmartChannel, AtomicCount, ISmartChannelSetup, ISmartChannel>;
  ~FakeSmartChannel() override = default;
  std::vector<ComPtr<ISmartChannelSink>> Listeners() const { return sinks; }

  // Mutable so that the const SentPackets can lock it.
  mutable std::mutex m_sentLock;
  std::vector<Sent> m_sent;
};

}  // namespace peer_test
