/*
 * Connects over TCP within a time limit, then lets the caller send a block and check that some
 * reply arrives. Send and ReceiveSome return false when the socket is not open.
 */
#include "port/tcp_probe.h"

#include "port/socket_error.h"

namespace port {

namespace {

Socket ConnectWithin(DWORD ip, WORD port, int timeoutMs) {
  int error = 0;
  Socket socket = Socket::Open(SocketKind::kStream, error);
  if (!socket.IsOpen()) return socket;
  error = socket.Connect({ip, port});
  if (error == 0) return socket;
  // Becoming writable only shows that the attempt has ended, so the pending error decides whether
  // it succeeded.
  if (error == socket_error::kInProgress && socket.WaitReady(true, timeoutMs) && socket.TakePendingError() == 0)
    return socket;
  return {};
}

}  // namespace

TcpProbe::TcpProbe(DWORD ip, WORD port, int timeoutMs) : m_socket(ConnectWithin(ip, port, timeoutMs)) {}

TcpProbe::~TcpProbe() = default;

bool TcpProbe::Send(const void* data, std::size_t size) {
  if (!m_socket.IsOpen()) return false;
  const IoResult sent = m_socket.Send(data, size);
  // A partial send counts as a failure; the rest is not retried.
  return sent.error == 0 && sent.bytes == size;
}

bool TcpProbe::ReceiveSome(int timeoutMs) {
  if (!m_socket.IsOpen() || !m_socket.WaitReady(false, timeoutMs)) return false;
  char reply[1024];
  const IoResult received = m_socket.Receive(reply, sizeof reply);
  // Zero bytes means the peer closed the connection, which is no reply.
  return received.error == 0 && received.bytes > 0;
}

}  // namespace port
