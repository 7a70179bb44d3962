/*
 * Turns a connected TCP stream into a peer channel by an exchange of auth packets. TakeStream
 * hooks a sink on the stream and sends the own packet; the first data received then decides, since
 * a packet from m_targetUin finishes the connector and anything else fails it. m_connecting guards
 * every step, so what arrives after a stop or a verdict is ignored.
 */
#include "connectors/tcp_connector_base.h"

#include "connectors/auth_packet.h"
#include "helpers/socket_adapters.h"
#include "interfaces/peer_channel.h"
#include "kinds/channel_kinds.h"
#include "network/socket_base.h"

CConDTcpBase::CConDTcpBase(WORD kind, const char16_t* tag, ServiceSource services)
    : CConDCommon(kind, tag, std::move(services)) {}

// The sink carries this object's pointer and has to go before the object does.
CConDTcpBase::~CConDTcpBase() { ForgetStreamSink(); }

// Only clears the flag; the stream is not closed here, but its later events are ignored.
BOOL CConDTcpBase::Stop() {
  m_connecting = false;
  return TRUE;
}

void CConDTcpBase::ForgetStreamSink() { peerway::ForgetSocketSink(m_stream.get(), m_streamSink); }

void CConDTcpBase::TakeStream(VTCPSocket* stream) {
  // Drops the sink of a stream taken earlier, before m_stream is replaced.
  ForgetStreamSink();
  m_stream = stream;
  m_streamSink = peerway::CTcpStreamAdapter<CConDTcpBase>::Make(this, nullptr, &CConDTcpBase::OnStreamRecv,
                                                                &CConDTcpBase::OnStreamClose);
  m_stream->AddSink(m_streamSink.get());
  SendAuthData();
}

void CConDTcpBase::SendAuthData() {
  if (!m_connecting || !m_stream) return;
  const QByteArray packet = auth_packet::Build(m_authSeq++, OwnUin());
  (void)m_stream->Send(reinterpret_cast<const BYTE*>(packet.constData()), int(packet.size()));
}

void CConDTcpBase::OnStreamRecv(LPCWSTR error, int length, const BYTE* data, BOOL* handled) {
  if (!m_connecting || error) return;
  // Cleared before Close below, so that an OnStreamClose raised by it does not report a second
  // failure.
  m_connecting = false;
  const bool listening = IsListeningKind();
  if (!auth_packet::IsFrom(data, length, m_targetUin)) {
    m_stream->Close();
    LogSession(listening ? u"通道建立失败,收到了非CMD_AUTH_DATA命令,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]"
                         : u"通道连接失败,收到了非CMD_AUTH_DATA的命令,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]");
    ReportFailure(ConnectFinish::kBadFirstPacket);
    return;
  }
  if (handled) *handled = TRUE;
  // Unhooked before the stream goes to the channel, so that later data and the close no longer
  // come here.
  ForgetStreamSink();
  LogSession(listening ? u"通道建立成功,收到CMD_AUTH_DATA,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]"
                       : u"通道连接成功,收到了CMD_AUTH_DATA,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]");
  // A listening end does not learn the peer's address, a connecting end its own.
  PathFacts facts;
  facts.protocolType = ChannelPath::kTcp;
  facts.netType = IsWanKind() ? 1 : 0;
  facts.withOwnAddress = listening;
  facts.withPeerAddress = !listening;
  FinishWithChannel(peerway::ChannelKind::kTcpDirect, facts, m_stream.get(), nullptr);
}

void CConDTcpBase::OnStreamClose(LPCWSTR) {
  // A close after the verdict is no failure of the connection set-up.
  if (!m_connecting) return;
  m_connecting = false;
  LogSession(IsListeningKind() ? u"通道建立失败,TCPClose,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]"
                               : u"TCP连接关闭,通道建立失败,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]");
  ReportFailure(ConnectFinish::kClosedEarly);
}
