// A long connection that is one started channel and nothing else: what the file sender and
// receiver send goes to the channel, what the channel delivers and its readiness to send go to
// the one user, as the session layer passes them on once a channel carries the session. The
// handshake operations are not needed there and answer E_NOTIMPL.
#pragma once

#include "interfaces/long_connection.h"
#include "interfaces/peer_channel.h"
#include "testing/stubs/fake_long_connection_config.h"

namespace transfer_bench {

class ChannelConnection final
    : public ComObject<ChannelConnection, SingleThreadCount, ILongConnection, ILongCnnChannelSink> {
 public:
  explicit ChannelConnection(ILongCnnChannel* channel) : m_channel(channel) {}

  // The session and channel facts the users read; the test fills them in.
  ComPtr<testing_stubs::FakeLongConnectionConfig> config = testing_stubs::FakeLongConnectionConfig::Make();

  // The channel is up: the users hear it as the session layer tells them.
  void Establish() {
    if (const ComPtr<ILongConnectionSink> user = m_user)
      (void)user->OnConnectionEvent(this, LongCnnEvent::kConnected, nullptr);
  }
  // Starts and stops hearing the channel (which holds a reference while it is heard).
  void Attach() { (void)m_channel->Advise(this); }
  void Detach() { (void)m_channel->Unadvise(this); }

  HRESULT Advise(ILongConnectionSink* sink) override {
    if (!sink) return E_INVALIDARG;
    m_user = sink;
    return S_OK;
  }
  HRESULT Unadvise(ILongConnectionSink* sink) override {
    if (m_user.get() == sink) m_user.reset();
    return S_OK;
  }
  HRESULT Close() override { return S_OK; }
  HRESULT GetConfig(ILongConnectionConfig** out) override {
    if (!out) return E_INVALIDARG;
    *out = ComPtr<ILongConnectionConfig>(config).Detach();
    return S_OK;
  }
  HRESULT GetState(DWORD* state) override {
    if (!state) return E_INVALIDARG;
    *state = LongCnnState::kConnected;
    return S_OK;
  }
  HRESULT Connect(DWORD, IBaseData*) override { return E_NOTIMPL; }
  HRESULT Cancel(IBaseData*) override { return E_NOTIMPL; }
  HRESULT Accept(DWORD, IBaseData*) override { return E_NOTIMPL; }
  HRESULT Refuse(IBaseData*) override { return E_NOTIMPL; }
  HRESULT StartManualConnect() override { return E_NOTIMPL; }
  HRESULT Send(IBaseData* sendInfo, const BYTE* data, DWORD length) override {
    return m_channel->Send(sendInfo, data, length);
  }
  HRESULT Reserved(DWORD) override { return S_OK; }
  HRESULT SwitchConnector(WORD, DWORD) override { return E_NOTIMPL; }

  HRESULT OnRecvData(IBaseData* header, const BYTE* data, DWORD length, ILongCnnChannel*) override {
    if (const ComPtr<ILongConnectionSink> user = m_user) (void)user->OnRecvData(this, header, data, length);
    return S_OK;
  }
  HRESULT OnSendReady(ILongCnnChannel*) override {
    if (const ComPtr<ILongConnectionSink> user = m_user)
      (void)user->OnConnectionEvent(this, LongCnnEvent::kSendReady, nullptr);
    return S_OK;
  }
  HRESULT OnClosed(IBaseData*, ILongCnnChannel*) override { return S_OK; }
  HRESULT OnFired(BYTE, ILongCnnChannel*) override { return S_OK; }
  HRESULT OnNotice(DWORD, ILongCnnChannel*) override { return S_OK; }

 private:
  ~ChannelConnection() = default;

  ComPtr<ILongCnnChannel> m_channel;
  ComPtr<ILongConnectionSink> m_user;
};

}  // namespace transfer_bench
