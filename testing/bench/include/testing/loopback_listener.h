// A TCP socket listening on 127.0.0.1 at a port the system picks, for the anchors' plain
// connections; closed with the object.
#pragma once

#include <netinet/in.h>

namespace bench {

class LoopbackListener {
 public:
  explicit LoopbackListener(int backlog);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  bool listening() const { return m_fd >= 0; }
  // A new connection to the listener, or -1.
  int connect() const;
  // The next connection made to it, or -1.
  int accept() const;

 private:
  int m_fd = -1;
  sockaddr_in m_address{};
};

}  // namespace bench
