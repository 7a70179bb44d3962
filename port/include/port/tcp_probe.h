// One blocking IPv4 TCP connection for timing a server's answers from a worker thread.
#pragma once

#include <cstddef>

#include "port/socket.h"
#include "port/types.h"
#include "port/visibility.h"

namespace port {

class ZV_API TcpProbe {
 public:
  // Connects to `ip` (network byte order) and `port` within `timeoutMs`; see Connected().
  TcpProbe(DWORD ip, WORD port, int timeoutMs);
  ~TcpProbe();
  TcpProbe(const TcpProbe&) = delete;
  TcpProbe& operator=(const TcpProbe&) = delete;

  bool Connected() const { return m_socket.IsOpen(); }
  // False unless connected and the whole buffer went out in one send.
  bool Send(const void* data, std::size_t size);
  // Waits up to `timeoutMs` for data and reads what has arrived; false when nothing came
  // or the peer closed.
  bool ReceiveSome(int timeoutMs);

 private:
  Socket m_socket;
};

}  // namespace port
