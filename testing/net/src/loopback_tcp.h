// A TCP server on 127.0.0.1 (ephemeral port) driven by the creating thread's event loop,
// shared by the proxy fakes: it accepts connections, hands their bytes to a handler and
// writes answers. Connections are numbered from 0 in the order they arrive.
#pragma once

#include <netinet/in.h>

#include <functional>
#include <memory>

#include <QByteArray>

#include "port/types.h"

class QSocketNotifier;

namespace testing_net {

// The address of `port` on 127.0.0.1.
sockaddr_in LoopbackAddress(WORD port);
// Writes all of `bytes` to a non-blocking socket, waiting briefly while it is full; false when
// the peer is gone.
bool WriteAll(int fd, const QByteArray& bytes);

// A TCP socket listening on 127.0.0.1 at a port the system chooses, on the creating thread's
// event loop: each connection it accepts (non-blocking) goes to the handler, which owns it.
class LoopbackAcceptor {
 public:
  LoopbackAcceptor() = default;
  ~LoopbackAcceptor();
  LoopbackAcceptor(const LoopbackAcceptor&) = delete;
  LoopbackAcceptor& operator=(const LoopbackAcceptor&) = delete;

  [[nodiscard]] bool listen(std::function<void(int connection)> accepted);
  WORD port() const { return m_port; }

 private:
  int m_fd = -1;
  WORD m_port = 0;
  std::unique_ptr<QSocketNotifier> m_notifier;
  std::function<void(int)> m_accepted;
};

class LoopbackTcp {
 public:
  // Called with the connection and everything received on it so far that the handler has
  // not consumed; the handler removes what it used from `buffer`.
  using DataHandler = std::function<void(int connection, QByteArray& buffer)>;

  LoopbackTcp();
  ~LoopbackTcp();
  LoopbackTcp(const LoopbackTcp&) = delete;
  LoopbackTcp& operator=(const LoopbackTcp&) = delete;

  [[nodiscard]] bool listen();
  WORD port() const;
  void setHandler(DataHandler handler);

  // Writes all of `bytes` (blocking briefly when the socket is full).
  void write(int connection, const QByteArray& bytes);
  void close(int connection);
  int connections() const;

 private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace testing_net
