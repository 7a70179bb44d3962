// Holds a period stream to the pace of its sound. Some devices (ALSA's "null", a "file" PCM
// over it) take and give periods as fast as they are asked for; a loop on them would spin and
// never look at its stop. Periods move at most one buffer ahead of the clock, a little faster
// than real time so that a device whose clock runs fast is never held back.
#pragma once

#include <algorithm>
#include <chrono>

namespace port {

class PeriodPacer {
 public:
  using Clock = std::chrono::steady_clock;

  // `periodLength`: how long one period sounds; `burst`: periods that may move back to back.
  PeriodPacer(std::chrono::nanoseconds periodLength, int burst)
      : m_interval(periodLength * kPaceDivisor / (kPaceDivisor + 1)), m_tolerance(m_interval * (burst - 1)) {}

  // How long until the next period may move; zero when it may move now.
  Clock::duration Delay(Clock::time_point now) const {
    return std::max(Clock::duration::zero(), m_due - m_tolerance - now);
  }
  void Moved(Clock::time_point now) { m_due = std::max(m_due, now) + m_interval; }
  // A stopped stream drops what it held: its periods no longer count.
  void reset() { m_due = {}; }

 private:
  static constexpr int kPaceDivisor = 50;  // 2% faster than the sound lasts

  Clock::duration m_interval;
  Clock::duration m_tolerance;
  Clock::time_point m_due{};  // when the periods moved so far have sounded
};

}  // namespace port
