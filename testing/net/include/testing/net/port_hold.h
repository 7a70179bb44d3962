// Keeps TCP ports on 127.0.0.1 from other processes while the server on them is down, for a
// test that stops a server and starts it again on the same ports. Each port is bound with
// SO_REUSEPORT and never listened on: a connect there is refused as with nobody there, a
// server that sets SO_REUSEPORT too (FakeCsServer) binds and listens on it beside the hold,
// and no other socket is given it, neither by a bind of its own nor when the system chooses
// a port. Releases the ports on destruction.
#pragma once

#include <vector>

#include "port/types.h"

namespace testing_net {

class PortHold {
 public:
  // Binds every port of `ports`; see holding() for whether all of them were taken.
  explicit PortHold(const std::vector<WORD>& ports);
  ~PortHold();
  PortHold(const PortHold&) = delete;
  PortHold& operator=(const PortHold&) = delete;

  // Whether every port asked for is held: not when none was asked for, nor once released.
  bool holding() const { return m_holding; }
  // Lets the ports go, for the server that took them again to be their only owner.
  void release();

 private:
  std::vector<int> m_sockets;
  bool m_holding = false;
};

}  // namespace testing_net
