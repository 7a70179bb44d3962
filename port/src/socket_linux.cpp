/*
 * Wraps IPv4 socket handles that are opened and accepted as non-blocking; a Socket owns its
 * handle, and a move takes it over through Release. Endpoints keep the address in network byte
 * order and the port in host order, and the helpers at the top convert them around the system
 * calls. Failures come back as errno values read right after the call, beside a byte count for
 * transfers.
 */
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "port/socket.h"
#include "port/socket_error.h"

namespace port {

namespace {

sockaddr_in SystemAddress(const Ipv4Endpoint& endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = endpoint.address;
  return address;
}

Ipv4Endpoint EndpointOf(const sockaddr_in& address) { return {address.sin_addr.s_addr, ntohs(address.sin_port)}; }

// 0, or the error the failed call left.
int Outcome(int result) { return result == 0 ? 0 : errno; }

// A result of 0 is not an error: it can be the orderly end of a stream or an empty datagram.
IoResult Transferred(ssize_t result) {
  if (result < 0) return {0, errno};
  return {std::size_t(result), 0};
}

// getsockname or getpeername.
int NameOf(int (*call)(int, sockaddr*, socklen_t*), int handle, Ipv4Endpoint& endpoint) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (call(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) return errno;
  // Written only on success, so a failed call leaves the caller's endpoint as it was.
  endpoint = EndpointOf(address);
  return 0;
}

int GetIntOption(int handle, int level, int name, int& value) {
  socklen_t length = sizeof value;
  return Outcome(::getsockopt(handle, level, name, &value, &length));
}

}  // namespace

SystemOptionName SystemNameOf(SocketOption option) {
  switch (option) {
    case SocketOption::kReuseAddress:
      return {SOL_SOCKET, SO_REUSEADDR};
    case SocketOption::kBroadcast:
      return {SOL_SOCKET, SO_BROADCAST};
    case SocketOption::kReceiveBuffer:
      return {SOL_SOCKET, SO_RCVBUF};
    case SocketOption::kSendBuffer:
      return {SOL_SOCKET, SO_SNDBUF};
  }
  return {};
}

Socket::~Socket() { Close(); }

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    // The old handle must be closed before it is overwritten, or it would leak; the self check
    // keeps a self-move from closing the socket.
    Close();
    m_handle = other.Release();
  }
  return *this;
}

Socket Socket::Open(SocketKind kind, int& error) {
  const int type = kind == SocketKind::kDatagram ? SOCK_DGRAM : SOCK_STREAM;
  // Both flags are set as the socket is created, which leaves no moment when another thread's fork
  // and exec could inherit it.
  Socket socket(::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  error = socket.IsOpen() ? 0 : errno;
  return socket;
}

int Socket::Release() { return std::exchange(m_handle, -1); }

void Socket::Close() {
  // The member is already -1 when close runs, so a second Close or the destructor does nothing.
  if (m_handle >= 0) ::close(std::exchange(m_handle, -1));
}

int Socket::Bind(const Ipv4Endpoint& local) {
  const sockaddr_in address = SystemAddress(local);
  return Outcome(::bind(m_handle, reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

int Socket::Listen(int backlog) { return Outcome(::listen(m_handle, backlog)); }

// A non-blocking stream connect normally gives EINPROGRESS here; the socket turns writable when
// the attempt ends, and TakePendingError then tells how it went.
int Socket::Connect(const Ipv4Endpoint& peer) {
  const sockaddr_in address = SystemAddress(peer);
  return Outcome(::connect(m_handle, reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

Socket Socket::Accept(int& error) {
  // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the flags
  // are given again.
  Socket accepted(::accept4(m_handle, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  error = accepted.IsOpen() ? 0 : errno;
  return accepted;
}

IoResult Socket::Send(const void* data, std::size_t size) {
  // Without MSG_NOSIGNAL, sending to a closed stream would raise SIGPIPE, which by default ends
  // the process, instead of returning EPIPE.
  return Transferred(::send(m_handle, data, size, MSG_NOSIGNAL));
}

IoResult Socket::Receive(void* buffer, std::size_t size, ReceiveMode mode) {
  // A peek leaves the data queued and does not block, even on a blocking handle.
  const int flags = mode == ReceiveMode::kPeek ? MSG_PEEK | MSG_DONTWAIT : 0;
  return Transferred(::recv(m_handle, buffer, size, flags));
}

IoResult Socket::SendTo(const void* data, std::size_t size, const Ipv4Endpoint& to) {
  const sockaddr_in address = SystemAddress(to);
  return Transferred(
      ::sendto(m_handle, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

IoResult Socket::ReceiveFrom(void* buffer, std::size_t size, Ipv4Endpoint& from) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  // MSG_TRUNC gives the datagram's full length, which tells a truncated one.
  const IoResult result =
      Transferred(::recvfrom(m_handle, buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&address), &length));
  if (result.error != 0) return result;
  // A 1500-byte datagram read into 1000 bytes returns 1500 and is reported as too long; it has
  // left the queue by then, and `from` stays unset.
  if (result.bytes > size) return {0, socket_error::kMessageTooLong};
  from = EndpointOf(address);
  return result;
}

int Socket::LocalEndpoint(Ipv4Endpoint& local) const { return NameOf(::getsockname, m_handle, local); }

int Socket::PeerEndpoint(Ipv4Endpoint& peer) const { return NameOf(::getpeername, m_handle, peer); }

// The qualifier is needed: the member of the same name hides the free function.
int Socket::PendingBytes(int& count) const { return port::PendingBytes(m_handle, count); }

int PendingBytes(int handle, int& count) { return Outcome(::ioctl(handle, FIONREAD, &count)); }

int Socket::SetOption(SocketOption option, int value) {
  const SystemOptionName name = SystemNameOf(option);
  return SetOption(name.level, name.name, &value, sizeof value);
}

int Socket::SetOption(int level, int name, const void* value, std::size_t length) {
  return Outcome(::setsockopt(m_handle, level, name, value, socklen_t(length)));
}

int Socket::GetOption(int level, int name, void* value, std::size_t& length) const {
  auto size = socklen_t(length);
  if (::getsockopt(m_handle, level, name, value, &size) != 0) return errno;
  // Holds the buffer's capacity on entry and the option's real size on success; a failure leaves
  // it alone.
  length = size;
  return 0;
}

// Reading SO_ERROR also clears it. 0 means no error was pending, and nullopt means the query
// itself failed.
std::optional<int> Socket::TakePendingError() {
  int pending = 0;
  if (GetIntOption(m_handle, SOL_SOCKET, SO_ERROR, pending) != 0) return std::nullopt;
  return pending;
}

SocketKind Socket::Kind() const {
  // Also the answer when the query fails, as `type` is then left untouched.
  int type = SOCK_STREAM;
  (void)GetIntOption(m_handle, SOL_SOCKET, SO_TYPE, type);
  if (type == SOCK_STREAM) return SocketKind::kStream;
  return type == SOCK_DGRAM ? SocketKind::kDatagram : SocketKind::kOther;
}

bool Socket::IsListening() const {
  int listening = 0;
  (void)GetIntOption(m_handle, SOL_SOCKET, SO_ACCEPTCONN, listening);
  return listening != 0;
}

bool Socket::WaitReady(bool forWrite, int timeoutMs) const {
  const short events = forWrite ? POLLOUT : POLLIN;
  pollfd p{m_handle, events, 0};
  int ready = 0;
  // A signal restarts the wait with the full timeout, so the whole call can last longer than
  // `timeoutMs`.
  do {
    ready = ::poll(&p, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  // An error or hang-up without the requested event counts as not ready.
  return ready > 0 && (p.revents & events);
}

}  // namespace port
