// An IPv4 TCP or UDP socket handle that closes itself. Sockets made here are non-blocking and
// never inherited by child processes; sends never raise SIGPIPE. Calls return the system's
// error number (see socket_error.h), 0 for success, instead of leaving it in errno.
#pragma once

#include <cstddef>
#include <optional>

#include "port/ipv4_endpoint.h"
#include "port/visibility.h"

namespace port {

enum class SocketKind { kStream, kDatagram, kOther };

// The options the socket layer sets by name.
enum class SocketOption { kReuseAddress, kBroadcast, kReceiveBuffer, kSendBuffer };

// An option's level and name in the system's own numbering, for callers that pass numbers on.
struct SystemOptionName {
  int level = 0;
  int name = 0;
};
ZV_API SystemOptionName SystemNameOf(SocketOption option);

// kPeek leaves the bytes for the next receive and never waits.
enum class ReceiveMode { kTake, kPeek };

// The bytes a call moved, or the error that stopped it.
struct IoResult {
  std::size_t bytes = 0;  // with error 0
  int error = 0;
};

class ZV_API Socket {
 public:
  Socket() = default;
  // Takes over an open handle (or -1 for none).
  explicit Socket(int handle) : m_handle(handle) {}
  ~Socket();
  Socket(Socket&& other) noexcept : m_handle(other.Release()) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // A new socket of `kind` (stream or datagram); a closed one and `error` when none came.
  static Socket Open(SocketKind kind, int& error);

  bool IsOpen() const { return m_handle >= 0; }
  int Handle() const { return m_handle; }
  // Hands the handle out; this object holds none afterwards.
  int Release();
  void Close();

  int Bind(const Ipv4Endpoint& local);
  int Listen(int backlog);
  // 0 when connected at once; kInProgress while the connection is being made: the socket
  // becomes writable when it ends, and TakePendingError tells how.
  int Connect(const Ipv4Endpoint& peer);
  // The next waiting connection, as a socket of this kind; a closed one and `error` when none.
  Socket Accept(int& error);

  IoResult Send(const void* data, std::size_t size);
  IoResult Receive(void* buffer, std::size_t size, ReceiveMode mode = ReceiveMode::kTake);
  IoResult SendTo(const void* data, std::size_t size, const Ipv4Endpoint& to);
  // One datagram and its sender. A datagram longer than `size` is dropped with kMessageTooLong.
  IoResult ReceiveFrom(void* buffer, std::size_t size, Ipv4Endpoint& from);

  int LocalEndpoint(Ipv4Endpoint& local) const;
  int PeerEndpoint(Ipv4Endpoint& peer) const;
  // Bytes waiting to be read (of the first datagram for a datagram socket).
  int PendingBytes(int& count) const;

  int SetOption(SocketOption option, int value);
  int SetOption(int level, int name, const void* value, std::size_t length);
  // `length` gives the room of `value` and comes back as the length of the option.
  int GetOption(int level, int name, void* value, std::size_t& length) const;
  // The error that ended a connect in progress, which the call clears: 0 when it connected;
  // nothing when the system cannot tell.
  std::optional<int> TakePendingError();
  // kStream when the system cannot tell.
  SocketKind Kind() const;
  bool IsListening() const;

  // Waits up to `timeoutMs` until the socket can be read (or written with `forWrite`); false
  // on a timeout or an error.
  bool WaitReady(bool forWrite, int timeoutMs) const;

 private:
  int m_handle = -1;
};

// Bytes waiting on a socket handle owned elsewhere, as Socket::PendingBytes.
ZV_API int PendingBytes(int handle, int& count);

}  // namespace port
