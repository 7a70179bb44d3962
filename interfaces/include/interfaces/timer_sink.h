// The call-back of Common's timers, idle calls and posted calls (common/timer.h).
#pragma once

#include "port/com.h"

// The call-back of timers, idle calls, posted calls and scheduled tasks; `id` is the id
// given at registration. The result is ignored.
struct ZV_INTERFACE ITimerSink : IUnknown {
  static constexpr IID iid = "{18AD7614-0CE4-4E8F-8295-A8809C3E5CD1}"_guid;
  virtual HRESULT OnTimer(UINT id) = 0;

 protected:
  ~ITimerSink() = default;
};
