// A relay of the client-server protocol on 127.0.0.1 that tests break on purpose. It joins
// every connection it accepts to the target port and passes the bytes on both ways, each after
// a delay when one is set, in the order they came. It learns whose a connection is from the
// sender Uin of the client's packets, and breaks a user's connections when told: a reset (both
// ends see the connection reset, with whatever was still on its way), or a black hole (from then
// on nothing passes either way and nothing is closed, as when a path dies without a word). New
// connections pass again. Runs on the creating thread's event loop.
#pragma once

#include <chrono>
#include <memory>

#include "port/types.h"

namespace testing_net {

class FaultRelay {
 public:
  explicit FaultRelay(WORD targetPort);
  ~FaultRelay();
  FaultRelay(const FaultRelay&) = delete;
  FaultRelay& operator=(const FaultRelay&) = delete;

  [[nodiscard]] bool listen();
  WORD port() const;

  // Each breaks the user's open connections; how many it broke.
  int reset(DWORD uin);
  int blackHole(DWORD uin);
  // The time every piece of data spends in the relay from now on, both ways.
  void setDelay(std::chrono::milliseconds delay);

 private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace testing_net
