/*
 * Carries packets over one TCP connection. Open starts a connector, which delivers the stream to
 * OnConnect; until then the sender is paused and queues what SendData accepts. Received packets,
 * time-outs and closing are passed on to the sinks, with a reference to the channel held meanwhile
 * because a sink may release it.
 */
#include "tcp_channel.h"

#include "channel_util.h"
#include "network/socket_factory.h"
#include "proto_log.h"
#include "shared/base_data.h"

CTCPChannel::CTCPChannel() {
  m_sender.SetTimeOutCallback(this);
  m_sender.PauseSendData(1);
}

CTCPChannel::~CTCPChannel() {
  ReleaseStream();
  if (m_connector) {
    m_connector->RemoveSink(this);
    m_connector->Release();
  }
}

void CTCPChannel::ReleaseStream() {
  // The member is cleared first, so a call made back into the channel meanwhile no longer sees
  // this stream.
  if (VTCPSocket* stream = std::exchange(m_stream, nullptr)) {
    stream->RemoveSink(this);
    stream->Release();
  }
}

ULONG CTCPChannel::AddRef() { return ComObject::AddRef(); }
ULONG CTCPChannel::Release() { return ComObject::Release(); }

// A connection cannot change its server; a new address needs another Open.
HRESULT CTCPChannel::SetServerAddr(BSTR, WORD) { return E_NOTIMPL; }

HRESULT CTCPChannel::Open(BSTR address, WORD port, IBaseData* options) {
  if (port == 0 || !address || !options) return E_INVALIDARG;
  m_address = ToQString(address);
  m_port = port;
  if (VConnectTCP* old = std::exchange(m_connector, nullptr)) {
    old->RemoveSink(this);
    old->Release();
  }

  // Packets from an earlier connection are dropped without a time-out, and the sender stays
  // without a socket until OnConnect supplies one.
  m_sender.DeleteAllPacket();
  m_sender.SetSocket(nullptr);
  m_sender.PauseSendData(1);

  INT lengthPos = 0;
  INT lengthKind = 0;
  BOOL netOrder = FALSE;
  if (FAILED(options->GetInt(u"nPKLenPos", &lengthPos)) || FAILED(options->GetInt(u"nPKLenDataType", &lengthKind)) ||
      FAILED(options->GetBool(u"bPKLenNetOrder", &netOrder)))
    return E_INVALIDARG;

  VConnectTCP* connector = nullptr;
  if (!Network::CreateConnectTCP(0, &connector)) return E_FAIL;
  m_connector = connector;

  tagConnectParam param;
  param.host = m_address;
  param.port = port;
  param.combine = 1;
  param.lengthOffset = lengthPos;
  param.lengthKind = lengthKind;
  param.networkOrder = netOrder;
  // Added before Connect, so that a result reported during the call is not lost.
  connector->AddSink(this);
  if (!connector->Connect(param)) {
    connector->RemoveSink(this);
    return E_FAIL;
  }
  // True from the start of connecting, so that packets may be queued before the stream exists.
  m_opened = true;
  return S_OK;
}

HRESULT CTCPChannel::SendData(LONG length, const BYTE* data, DWORD* cookie, IBaseData* settings, LONG retry) {
  if (!data || length <= 0 || !cookie) return E_INVALIDARG;
  if (!m_opened) return E_FAIL;
  // The limit is 0xFFFD: 65533 bytes pass, 65534 are refused.
  if (length > kMaxSend) {
    ProtoLog::Assert(__LINE__, u"nBufSize > 0xFFFF");
    return E_FAIL;
  }
  *cookie = 0;
  // A packet the sender refuses would never be answered or timed out: report it at once.
  if (!m_sender.SendData(settings, length, data, cookie, retry)) return E_FAIL;
  return S_OK;
}

HRESULT CTCPChannel::RemoveSink(IIMChannelSink* sink) {
  if (!m_connector) return E_ABORT;
  m_sinks.Remove(sink);
  return S_OK;
}

void CTCPChannel::OnConnect(LPCWSTR error, VTCPSocket* stream) {
  ComPtr<CTCPChannel> self(this);
  if (error || !stream) {
    m_opened = false;
    // Queued packets end with their time-outs before the sinks hear of the failure.
    m_sender.ForceAllPacketsTimeOut();
    m_sinks.Fire([](IIMChannelSink* sink) { sink->OnConnect(1); });
    return;
  }
  ReleaseStream();
  // The channel's own reference, given back in ReleaseStream.
  stream->AddRef();
  m_stream = stream;
  stream->AddSink(this);
  // The socket must be in place before the pause is lifted, as the queued packets then go out
  // through it.
  m_sender.SetSocket(stream);
  m_sender.PauseSendData(0);
  if (m_connector) m_connector->RemoveSink(this);
  QByteArray ownAddress;
  UINT ownPort = 0;
  if (stream->GetSockName(ownAddress, ownPort)) ChannelUtil::KeepServerFacingAddress(QString::fromLatin1(ownAddress));
  m_sinks.Fire([](IIMChannelSink* sink) { sink->OnConnect(0); });
}

void CTCPChannel::OnSend(LPCWSTR) {}

void CTCPChannel::OnRecv(LPCWSTR error, int length, const BYTE* data, BOOL* handled) {
  if (!handled || *handled) return;
  ComPtr<CTCPChannel> self(this);
  // Copies, because a sink may reopen the channel while the pointer into the address is still in
  // use.
  const QString address = m_address;
  const UINT port = m_port;
  m_sinks.Fire([&](IIMChannelSink* sink) {
    sink->OnRecv(error, reinterpret_cast<LPCWSTR>(address.utf16()), port, length, data, handled);
    return *handled != 0;
  });
}

void CTCPChannel::OnClose(LPCWSTR error) {
  ComPtr<CTCPChannel> self(this);
  // Cleared before the time-outs run, so a sink that sends again from one is refused.
  m_opened = false;
  ProtoLog::Cs(__LINE__, ProtoLog::kNormal, u"底层TCP连接关闭：%s", error ? error : u"");
  m_sender.ForceAllPacketsTimeOut();
  m_sinks.Fire([](IIMChannelSink* sink) { sink->OnClose(0); });
}

void CTCPChannel::OnSendDataTimeOut(CDataSenderBase*, LPCWSTR, WORD, DWORD cookie) {
  ComPtr<CTCPChannel> self(this);
  BOOL handled = FALSE;
  m_sinks.Fire([&](IIMChannelSink* sink) {
    sink->OnSendTimeOut(cookie, &handled);
    if (!handled)
      ProtoLog::Cs(__LINE__, ProtoLog::kNormal, u"CTCPChannel::DispatchSendDataTimeOut(dwCookie = %u)", cookie);
  });
}
