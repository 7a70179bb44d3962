// SOCKS5 CONNECT and BIND: the negotiation socket's handle becomes the stream handed out.
#include "net_log.h"
#include "network/net_helper.h"
#include "socks5_sockets.h"
#include "tcp_socket.h"

using namespace Qt::StringLiterals;

namespace netsock {

namespace {

// Moves the negotiated connection into a fresh socket; null when that fails.
std::unique_ptr<CIMAsyncSocket> TakeConnection(CSock5ProxySocket& negotiation, CIMSocketRegistry& registry) {
  // The handle leaves the negotiation object here, so callers can destroy that object afterwards
  // while the connection lives on in the new socket.
  port::Socket connection = negotiation.Detach();
  if (!connection.IsOpen()) return nullptr;
  auto socket = std::make_unique<CIMAsyncSocket>(registry);
  if (!socket->Attach(std::move(connection), FD_ALL_EVENTS)) return nullptr;
  return socket;
}

// A new stream socket for the proxy negotiation; null when none could be made.
std::unique_ptr<CSock5ProxySocket> NewNegotiation(CIMSocketRegistry& registry) {
  auto negotiation = std::make_unique<CSock5ProxySocket>(registry);
  if (!negotiation->Create(0, port::SocketKind::kStream, FD_ALL_EVENTS)) return nullptr;
  return negotiation;
}

}  // namespace

// Merges proxy settings into a target. The port is overwritten whatever the flag says, while the
// three text fields keep their old value when the new one is empty and always is false. With a
// stored user "a" and a proxy that sets host "p", port 1080 and no user, the target ends as host
// "p", port 1080, user "a"; with always true the user would be emptied.
void ApplySock5Proxy(const tagProxyInfo& proxy, tagSock5Target& target, bool always) {
  target.proxyPort = proxy.port;
  if (always || !proxy.host.isEmpty()) target.proxyHost = proxy.host;
  if (always || !proxy.userName.isEmpty()) target.userName = proxy.userName;
  if (always || !proxy.password.isEmpty()) target.password = proxy.password;
}

// TRUE means that a negotiation socket could be created, not that the peer was reached; that
// outcome comes through OnResult and the sinks. Calling it again drops the previous negotiation
// first.
BOOL CNetSock5ConnectTCP::Connect(const tagConnectParam& param) {
  m_negotiation.reset();
  m_negotiation = NewNegotiation(m_registry);
  if (!m_negotiation) return FALSE;
  // Kept because the framing fields are needed again in OnResult, when the stream is built.
  m_param = param;
  m_target.targetHost = param.host.toUtf8();
  m_target.targetPort = param.port;
  m_negotiation->SetTarget(m_target);
  m_negotiation->SetBindAddress(0);
  const auto alive = m_alive.Weak();
  // The listeners go on before StartConnect, so that a result reported straight away still finds
  // them.
  m_negotiation->connectResult.Add(this, alive, [this](int result) { OnResult(result); });
  m_negotiation->logList.Add(this, alive, [](const QString& text) { NetLog(u"CCCSNPLog", 3, text); });
  m_negotiation->closeList.Add(this, alive, [this](int) { Notify(u"OnSock5Close", nullptr); });
  (void)m_negotiation->StartConnect();
  return TRUE;
}

// Zero is failure; other values count as success and lead to the handover of the connection. A
// failed handover is reported with the same text as a refused one.
void CNetSock5ConnectTCP::OnResult(int result) {
  if (result == 0) {
    Notify(u"Error: CNetSock5ConnectTCP::Connect()", nullptr);
    return;
  }
  std::unique_ptr<CIMAsyncSocket> socket = TakeConnection(*m_negotiation, m_registry);
  // Has to follow TakeConnection, which pulls the handle out of this object.
  m_negotiation.reset();
  if (!socket) {
    Notify(u"Error: CNetSock5ConnectTCP::Connect()", nullptr);
    return;
  }
  DeliverStream(std::move(socket), m_param, [this](VTCPSocket* stream) { Notify(nullptr, stream); });
}

// The single way to the sinks' OnConnect. Callers pass either an error with a null stream or a
// stream with a null error, so a sink can tell success by the null error.
void CNetSock5ConnectTCP::Notify(LPCWSTR error, VTCPSocket* stream) {
  // A sink may release the connector; it stays until the walk is over.
  AddRef();
  m_sinks.Notify([&](VConnectTCPSink* sink) { sink->OnConnect(error, stream); });
  Release();
}

// Empty proxy fields leave earlier values in place. Open passes m_target to the negotiation, so
// this belongs before Open.
void CIMSock5ListenTCP::SetProxy(const tagProxyInfo& proxy) {
  ApplySock5Proxy(proxy, m_target, false);
  m_target.targetHost = "0.0.0.0";
  m_target.targetPort = 0;
}

// One BIND gets two replies over the same connection: the first says where the proxy listens, the
// second that a peer has arrived. One Open therefore yields at most one stream, and accepting
// another peer takes another Open.
BOOL CIMSock5ListenTCP::Open(const tagListenParam& param) {
  m_negotiation.reset();
  m_negotiation = NewNegotiation(m_registry);
  if (!m_negotiation) return FALSE;
  m_param = param;
  m_negotiation->SetTarget(m_target);
  m_negotiation->SetBindAddress(0);
  const auto alive = m_alive.Weak();
  m_negotiation->bindFirstReply.Add(this, alive, [this](int result) { OnBound(result); });
  m_negotiation->bindSecondReply.Add(this, alive, [this](int result) { OnAccepted(result); });
  (void)m_negotiation->StartBind();
  return TRUE;
}

void CIMSock5ListenTCP::OnBound(int result) {
  AddRef();
  if (result == 1) {
    // Copied out before the walk, because a sink may call Open again and replace m_negotiation.
    const QString address = m_negotiation->Bound().address;
    const UINT port = m_negotiation->Bound().port;
    m_sinks.Notify([&](VListenTCPSink* sink) { sink->OnListen(nullptr, TextArg(address), port); });
  } else {
    m_sinks.Notify([&](VListenTCPSink* sink) {
      sink->OnListen(u"Error: CIMSock5ListenTCP OnSock5Bind(), can not bind Listen Socket to port ", u"", 0);
    });
  }
  Release();
}

// After the second reply the peer's bytes travel over the negotiation connection itself, so that
// connection is turned into the accepted stream and no new one is made.
void CIMSock5ListenTCP::OnAccepted(int result) {
  AddRef();
  if (result == 0) {
    m_sinks.Notify([&](VListenTCPSink* sink) { sink->OnAccept(u"Error: CIMSock5ListenTCP OnSock5Accept()", nullptr); });
  } else if (m_negotiation) {
    std::unique_ptr<CIMAsyncSocket> socket = TakeConnection(*m_negotiation, m_registry);
    // Cleared before the sinks run: a sink that calls Open from OnAccept would otherwise have its
    // new negotiation destroyed here.
    m_negotiation.reset();
    if (socket) {
      DeliverStream(std::move(socket), m_param, [this](VTCPSocket* stream) {
        m_sinks.Notify([&](VListenTCPSink* sink) { sink->OnAccept(nullptr, stream); });
      });
    } else {
      m_sinks.Notify(
          [&](VListenTCPSink* sink) { sink->OnAccept(u"Error: CIMSock5ListenTCP OnSock5Accept()", nullptr); });
    }
  }
  Release();
}

}  // namespace netsock
