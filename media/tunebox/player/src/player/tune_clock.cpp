/*
 * Supplies real time through one shared clock. Its WaitOrStop uses the stop event's own timed
 * wait, so a stop cuts it short, while Sleep lasts its full time.
 */
#include "player/tune_clock.h"

#include <chrono>
#include <thread>

#include "port/thread_event.h"

namespace tunebox {
namespace {

class RealClock final : public TuneClock {
 public:
  bool WaitOrStop(port::ThreadEvent& stop, int ms) override { return stop.Wait(ms); }
  void Sleep(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

TuneClock::~TuneClock() = default;

std::shared_ptr<TuneClock> SystemTuneClock() {
  static const std::shared_ptr<TuneClock> clock = std::make_shared<RealClock>();
  return clock;
}

}  // namespace tunebox
