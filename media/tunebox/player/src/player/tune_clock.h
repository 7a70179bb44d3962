// The time the player's threads wait on: real time in the product, a hand-driven clock in tests.
#pragma once

#include <memory>

#include "port/visibility.h"

namespace port {
class ThreadEvent;
}

namespace tunebox {

class ZV_TEST_API TuneClock {
 public:
  virtual ~TuneClock();
  // Waits `ms` or until `stop` is set; true when stopped.
  virtual bool WaitOrStop(port::ThreadEvent& stop, int ms) = 0;
  virtual void Sleep(int ms) = 0;
};

ZV_TEST_API std::shared_ptr<TuneClock> SystemTuneClock();

}  // namespace tunebox
