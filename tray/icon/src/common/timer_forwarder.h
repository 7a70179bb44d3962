// A timer sink of the core's timer service that hands each firing to its owner until the
// owner detaches it (the service may hold it a little longer than the owner lives).
#pragma once

#include <functional>

#include "interfaces/timer_sink.h"
#include "port/com.h"

namespace notibar {

class TimerForwarder final : public ComObject<TimerForwarder, SingleThreadCount, ITimerSink> {
 public:
  std::function<void(UINT)> handler;

  HRESULT OnTimer(UINT id) override {
    if (handler) handler(id);
    return 0;
  }

 private:
  ~TimerForwarder() = default;
};

}  // namespace notibar
