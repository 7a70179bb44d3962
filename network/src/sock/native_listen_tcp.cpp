/*
 * Listens on a TCP port and turns each accepted connection into a stream for the sinks. Open
 * creates the socket, starts listening and reports the local address; after that OnAccept runs on
 * each accept notice. Sinks are called between AddRef and Release, because one of them may drop
 * its reference to the listener during the call.
 */
#include "native_sockets.h"
#include "net_log.h"
#include "network/net_helper.h"
#include "tcp_socket.h"

using namespace Qt::StringLiterals;

namespace netsock {

CNativeListenTCP::CNativeListenTCP(CIMSocketRegistry& registry) : m_registry(registry) {
  m_socket->AddListener(CIMAsyncSocket::AcceptList, this, m_alive.Weak(), [this](int e) { OnAccept(e); });
}

CNativeListenTCP::~CNativeListenTCP() {
  m_socket->RemoveListener(CIMAsyncSocket::AcceptList, this);
  m_sinks.Clear();
  m_socket.reset();
}

// Stops notices and closes the socket before the sinks hear of the failure. It returns FALSE so
// that Open can pass the result straight on.
BOOL CNativeListenTCP::FailOpen(const QString& text) {
  (void)m_socket->AsyncSelect(0);
  m_socket->Close();
  AddRef();
  m_sinks.Notify([&](VListenTCPSink* sink) { sink->OnListen(TextArg(text), u"", 0); });
  Release();
  return FALSE;
}

BOOL CNativeListenTCP::Open(const tagListenParam& param) {
  m_param = param;
  if (!m_socket->Create(m_param.port, port::SocketKind::kStream, FD_ALL_EVENTS))
    return FailOpen(u"Error: CNativeListenTCP Open(), can not bind Listen Socket to port %1"_s.arg(m_param.port));
  QString address;
  UINT port = 0;
  // The port is read back from the socket because a requested port of 0 lets the system choose;
  // the sinks get the actual number.
  if (!m_socket->Listen(5) || !m_socket->GetSockName(address, port))
    return FailOpen(u"Error: CNativeListenTCP Open(), can not listen on port %1"_s.arg(m_param.port));
  const QString local = UtilNetWorkHelper::GetLocalIP(nullptr, 0);
  AddRef();
  m_sinks.Notify([&](VListenTCPSink* sink) { sink->OnListen(nullptr, TextArg(local), port); });
  Release();
  return TRUE;
}

void CNativeListenTCP::Close() {
  (void)m_socket->AsyncSelect(0);
  m_socket->Close();
}

void CNativeListenTCP::OnAccept(int error) {
  AddRef();
  if (error != 0) {
    const QString text = WithErrorMessage(u"Error: CNativeListenTCP OnAccept(), error code is %1"_s.arg(error), error);
    m_sinks.Notify([&](VListenTCPSink* sink) { sink->OnAccept(TextArg(text), nullptr); });
  } else if (auto accepted = std::make_unique<CIMAsyncSocket>(m_registry); !m_socket->Accept(*accepted)) {
    // A connection the peer dropped before it was taken is no failure of the listener.
    if (!IsWouldBlock(NetLastError()) && NetLastError() != port::socket_error::kConnectionAborted) {
      // The unused socket is dropped and the listener closed before the sinks are told, so they
      // learn of it when accepting has already ended.
      accepted.reset();
      Close();
      const QString text = u"Error: CNativeListenTCP OnAccept(), can not accept the connecting socket"_s;
      m_sinks.Notify([&](VListenTCPSink* sink) { sink->OnAccept(TextArg(text), nullptr); });
    }
  } else {
    // Each accepted stream is set up with the parameters given to Open, and the listener keeps its
    // own socket for further connections.
    DeliverStream(std::move(accepted), m_param, [this](VTCPSocket* stream) {
      m_sinks.Notify([&](VListenTCPSink* sink) { sink->OnAccept(nullptr, stream); });
    });
  }
  Release();
}

}  // namespace netsock
