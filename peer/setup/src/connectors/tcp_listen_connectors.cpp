/*
 * Opens a listening TCP socket, publishes an address for the peer to connect to and passes the
 * accepted stream to the TCP base class. Connect starts the listen, OnListen fills in the listen
 * info and OnAccept hands the stream over. The shared m_connecting flag gates both call-backs, so
 * a result that arrives after the attempt has ended is not used.
 */
#include "connectors/tcp_listen_connectors.h"

#include "helpers/published_address.h"
#include "network/net_helper.h"
#include "network/socket_factory.h"

namespace {

// The peer framing: a 4-byte little-endian total length at offset 0.
tagListenParam PeerFramedListen(bool lan) {
  tagListenParam param;
  param.combine = 1;
  param.reserved = lan ? 1 : 0;
  param.port = 0;
  param.lengthOffset = 0;
  param.lengthKind = 6;
  param.networkOrder = 0;
  return param;
}

}  // namespace

CConDTcpListenBase::~CConDTcpListenBase() { DropListenSink(); }

// The m_listening test lets OnAccept, a refused open and the destructor all come through here
// without removing the sink twice.
void CConDTcpListenBase::DropListenSink() {
  if (m_listen && m_listening) m_listen->RemoveSink(this);
  m_listening = false;
}

BOOL CConDTcpListenBase::Connect(ConnectorParams params, IBuffer**, IBaseData*) {
  if (m_listen) {
    Log(u"Connect is called before,m_pTcpListenSocket=[%u]", unsigned(reinterpret_cast<quintptr>(m_listen.get())));
    return FALSE;
  }
  if (!params.sink) return FALSE;
  const bool lan = m_kind == ConnectorKind::kLanTcpL;
  if (Network::CreateListenTCP(lan ? 1 : 0, m_listen.Put()) != 1 || !m_listen) return FALSE;
  m_listen->AddSink(this);
  m_listening = true;
  KeepParams(params);
  m_connecting = true;
  LogSession(u"开始连接,先Listen,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]");
  // The sink and m_connecting are set before Open, so a bind result delivered inside it is still
  // taken; m_listenReturned is false until then, so such a result is not pushed to the owner.
  if (!m_listen->Open(PeerFramedListen(lan))) {
    DropListenSink();
    m_connecting = false;
    return FALSE;
  }
  if (!lan) m_listenReturned = true;
  return TRUE;
}

void CConDTcpListenBase::OnListen(LPCWSTR error, LPCWSTR address, UINT port) {
  if (!m_connecting) return;
  const bool lan = m_kind == ConnectorKind::kLanTcpL;
  if (error) {
    Log(u"OnBind Failed SNID[%u]", m_sessionId);
    m_connecting = false;
    // Kind 1 stays silent: the owner's time-out ends the attempt.
    if (!lan && m_listenReturned) ReportBindInfo(1);
    return;
  }
  m_selfPort = WORD(port);
  DWORD ownAddress = 0;
  if (!lan) {
    // Through a SOCKS5 proxy this is the proxy's public address.
    m_selfIP = address ? QString::fromUtf16(address) : QString();
    ownAddress = UtilNetWorkHelper::StringToIP(m_selfIP);
  }
  if (!peerway::IsPublishableAddress(ownAddress)) m_selfIP = peerway::PublishedLocalAddress(ownAddress);
  SetListenInfo(ownAddress, m_selfPort);
  LogSession(u"Listen成功,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],IP[%s:%d]", m_selfIP.utf16(), int(m_selfPort));
  if (!lan && m_listenReturned) ReportBindInfo(0);
}

void CConDTcpListenBase::OnAccept(LPCWSTR error, VTCPSocket* stream) {
  if (!m_connecting) {
    // Nobody would read a stream accepted after the attempt ended, so it is closed at once.
    if (stream) stream->Close();
    return;
  }
  if (error || !stream) {
    m_connecting = false;
    return;
  }
  // Listening ends with the first good stream, while m_connecting stays set because the peer's
  // first packet still decides the outcome.
  DropListenSink();
  TakeStream(stream);
  LogSession(u"TCP连接成功,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]");
}
