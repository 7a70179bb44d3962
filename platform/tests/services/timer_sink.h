// A timer sink that records its calls and can act inside them.
#pragma once

#include <functional>
#include <vector>

#include "common/timer.h"

class RecordingSink : public ComObject<RecordingSink, SingleThreadCount, ITimerSink> {
 public:
  HRESULT OnTimer(UINT id) override {
    calls.push_back(id);
    if (onCall) onCall(id);
    return S_OK;
  }
  std::vector<UINT> calls;
  std::function<void(UINT)> onCall;

 private:
  ~RecordingSink() = default;
};
