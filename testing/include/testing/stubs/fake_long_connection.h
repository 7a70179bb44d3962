// A long connection as tests watch it: one sink, the requests, accepts, refusals, cancels and
// manual connects made, the messages sent with their send-info objects; the test moves it
// along (a handshake event, connected, a message from the peer, broken). Its configuration is
// a FakeLongConnectionConfig.
#pragma once

#include <functional>
#include <vector>

#include <QByteArray>

#include "interfaces/long_connection.h"
#include "interfaces/peer_channel.h"
#include "shared/base_data.h"
#include "testing/stubs/fake_long_connection_config.h"

namespace testing_stubs {

class FakeLongConnection final : public ComObject<FakeLongConnection, SingleThreadCount, ILongConnection> {
 public:
  ComPtr<FakeLongConnectionConfig> config = FakeLongConnectionConfig::Make();
  ComPtr<ILongConnectionSink> sink;
  DWORD state = LongCnnState::kIdle;
  int requests = 0;
  int accepts = 0;
  int refusals = 0;
  int cancels = 0;
  int manualConnects = 0;
  bool closed = false;
  ComPtr<IBaseData> lastRequest;  // the data of the last Connect
  ComPtr<IBaseData> lastRefusal;  // the data of the last Refuse (may be null)
  ComPtr<IBaseData> lastCancel;   // the data of the last Cancel (may be null)
  // What Connect (when idle), Accept and StartManualConnect answer; a failure changes nothing.
  HRESULT connectResult = S_OK;
  HRESULT acceptResult = S_OK;
  HRESULT manualConnectResult = S_OK;
  std::vector<QByteArray> sent;
  std::vector<ComPtr<IBaseData>> sendInfos;  // one a message of `sent`
  // What Send answers; a failure takes nothing.
  HRESULT sendResult = S_OK;
  // Runs inside each Send that took its message, as a connection reporting from there would.
  std::function<void()> onSend;

  HRESULT Advise(ILongConnectionSink* value) override {
    if (!value) return E_INVALIDARG;
    sink = value;
    return S_OK;
  }
  HRESULT Unadvise(ILongConnectionSink* value) override {
    if (!value) return E_INVALIDARG;
    if (sink.get() == value) sink.reset();
    return S_OK;
  }
  HRESULT Close() override {
    closed = true;
    state = LongCnnState::kClosed;
    return S_OK;
  }
  HRESULT GetConfig(ILongConnectionConfig** out) override {
    if (!out) return E_INVALIDARG;
    *out = ComPtr<ILongConnectionConfig>(config).Detach();
    return S_OK;
  }
  HRESULT GetState(DWORD* value) override {
    if (!value) return E_INVALIDARG;
    *value = state;
    return S_OK;
  }
  HRESULT Connect(DWORD, IBaseData* request) override {
    if (state != LongCnnState::kIdle) return E_ACCESSDENIED;
    if (FAILED(connectResult)) return connectResult;
    ++requests;
    lastRequest = request;
    state = LongCnnState::kRequesting;
    return S_OK;
  }
  HRESULT Cancel(IBaseData* data) override {
    ++cancels;
    lastCancel = data;
    return S_OK;
  }
  HRESULT Accept(DWORD, IBaseData*) override {
    if (FAILED(acceptResult)) return acceptResult;
    ++accepts;
    state = LongCnnState::kHandShaken;
    return S_OK;
  }
  HRESULT Refuse(IBaseData* data) override {
    ++refusals;
    lastRefusal = data;
    return S_OK;
  }
  HRESULT StartManualConnect() override {
    if (FAILED(manualConnectResult)) return manualConnectResult;
    ++manualConnects;
    state = LongCnnState::kConnecting;
    return S_OK;
  }
  HRESULT Send(IBaseData* sendInfo, const BYTE* data, DWORD length) override {
    if (!sendInfo || !data || !length) return E_INVALIDARG;
    if (FAILED(sendResult)) return sendResult;
    sent.emplace_back(reinterpret_cast<const char*>(data), qsizetype(length));
    sendInfos.emplace_back(sendInfo);
    if (onSend) onSend();
    return S_OK;
  }
  HRESULT Reserved(DWORD) override { return S_OK; }
  HRESULT SwitchConnector(WORD, DWORD) override { return E_NOTIMPL; }

  // A handshake event (LongCnnHandShakeEvent) to the sink.
  void HandShake(DWORD event, IBaseData* data = nullptr) {
    if (const ComPtr<ILongConnectionSink> listener = sink) (void)listener->OnHandShakeEvent(this, event, data);
  }
  // The channel is up: state connected and event 1 to the sink.
  void Establish() {
    state = LongCnnState::kConnected;
    if (const ComPtr<ILongConnectionSink> listener = sink)
      (void)listener->OnConnectionEvent(this, LongCnnEvent::kConnected, nullptr);
  }
  // A connection event (LongCnnEvent) to the sink.
  void Notify(DWORD event) {
    if (const ComPtr<ILongConnectionSink> listener = sink) (void)listener->OnConnectionEvent(this, event, nullptr);
  }
  // The connection ends with a LongCnnCloseReason.
  void CloseWith(DWORD reason) {
    state = LongCnnState::kClosed;
    if (const ComPtr<ILongConnectionSink> listener = sink) (void)listener->OnConnectionClosed(this, reason);
  }
  // What a message sent carried: its "wCmd_SendInfo" and whether it asked for a reply.
  [[nodiscard]] WORD CommandOf(size_t message) const {
    WORD command = 0;
    (void)sendInfos.at(message)->GetWord(SendInfoKey::kCmd, &command);
    return command;
  }
  [[nodiscard]] bool IsReliable(size_t message) const {
    BOOL reliable = FALSE;
    (void)sendInfos.at(message)->GetBool(SendInfoKey::kNeedReply, &reliable);
    return reliable != FALSE;
  }
  // A message from the peer without a header.
  void Deliver(const QByteArray& bytes) {
    if (const ComPtr<ILongConnectionSink> listener = sink)
      (void)listener->OnRecvData(this, nullptr, reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size()));
  }
  // A raw message from the peer with its header ("wCmd", "wSeq", "cSubCmd", "dwFromUin": the
  // configured target); the answer of the sink.
  HRESULT Deliver(const QByteArray& bytes, WORD command, WORD seq = 0) {
    const ComPtr<ILongConnectionSink> listener = sink;
    ComPtr<IBaseData> header;
    if (!listener || !BaseData::CreateData(header.Put())) return E_FAIL;
    (void)header->SetWord(PeerHeaderKey::kCmd, command);
    (void)header->SetWord(PeerHeaderKey::kSeq, seq);
    (void)header->SetByte(PeerHeaderKey::kSubCmd, bytes.isEmpty() ? BYTE(0) : BYTE(bytes[0]));
    (void)header->SetDword(PeerHeaderKey::kFromUin, config->target);
    return listener->OnRecvData(this, header.get(), reinterpret_cast<const BYTE*>(bytes.constData()),
                                DWORD(bytes.size()));
  }
  // The channel is lost: state broken and event 4 to the sink.
  void Break() {
    state = LongCnnState::kBroken;
    if (const ComPtr<ILongConnectionSink> listener = sink)
      (void)listener->OnConnectionEvent(this, LongCnnEvent::kBroken, nullptr);
  }

 private:
  ~FakeLongConnection() = default;
};

}  // namespace testing_stubs
