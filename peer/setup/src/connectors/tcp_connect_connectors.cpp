/*
 * Opens a TCP connection to the address the peer published and passes the stream to the base
 * class, which exchanges the auth packets. Connect finds the address and starts the attempt;
 * OnConnect takes the result. m_connecting, shared with the base, marks an attempt still wanted.
 */
#include "connectors/tcp_connect_connectors.h"

#include "network/socket_factory.h"

namespace {

// The peer framing: a 4-byte little-endian total length at offset 0.
tagConnectParam PeerFramedConnect(const QString& host, WORD port) {
  tagConnectParam param;
  param.host = host;
  param.port = port;
  param.combine = 1;
  param.lengthOffset = 0;
  param.lengthKind = 6;
  param.networkOrder = 0;
  return param;
}

}  // namespace

CConDTcpConnectBase::~CConDTcpConnectBase() { DropConnectSink(); }

void CConDTcpConnectBase::DropConnectSink() {
  // The flag makes a second call harmless, as OnConnect and the destructor both come here.
  if (m_connect && m_registered) m_connect->RemoveSink(this);
  m_registered = false;
}

BOOL CConDTcpConnectBase::Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData* pSpecificParam) {
  if (!params.sink) return FALSE;
  // One attempt a connector; a second call only completes one that waited for the address.
  if (m_connect) return FALSE;
  KeepParams(params);
  switch (FindPeerAddress(ppListenInfo, pSpecificParam)) {
    case PeerAddress::kUndecodable:
      return FALSE;
    // m_connect is still empty here, so a later call with the address gets past the check above.
    case PeerAddress::kAskedOwner:
      return TRUE;
    case PeerAddress::kFound:
      break;
  }
  const bool lan = m_kind == ConnectorKind::kLanTcpC;
  if (Network::CreateConnectTCP(lan ? 1 : 0, m_connect.Put()) != 1 || !m_connect) return FALSE;
  m_connect->AddSink(this);
  m_registered = true;
  // Set before Connect: OnConnect closes the stream when it finds the flag false.
  m_connecting = true;
  if (!m_connect->Connect(PeerFramedConnect(m_targetIP, m_targetPort))) {
    DropConnectSink();
    m_connect.reset();
    m_connecting = false;
    return FALSE;
  }
  LogSession(u"启动连接,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],连接到 IP[%s:%d]", m_targetIP.utf16(),
             int(m_targetPort));
  return TRUE;
}

void CConDTcpConnectBase::OnConnect(LPCWSTR error, VTCPSocket* stream) {
  // The attempt was stopped meanwhile, so a stream that still arrives is closed and nothing is
  // reported.
  if (!m_connecting) {
    if (stream) stream->Close();
    return;
  }
  if (error || !stream) {
    m_connecting = false;
    LogSession(u"连接失败,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],Cnn To IP[%s:%d]", m_targetIP.utf16(),
               int(m_targetPort));
    ReportFailure(ConnectFinish::kConnectFailed);
    return;
  }
  // m_connecting stays true on this path, because TakeStream's auth packet and the wait for the
  // peer's depend on it.
  DropConnectSink();
  TakeStream(stream);
  LogSession(u"连接成功,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],Send CMD_AUTH_DATA To IP[%s:%d]",
             m_targetIP.utf16(), int(m_targetPort));
}
