// The automatic reference refresh: while the servers initialise the day's market (or the
// market service found the reference data out of date) the reference data is asked for again
// every 60 to 119 s, the interval drawn once per start. Main thread only.
#pragma once

#include <functional>

#include "port/com.h"
#include "port/visibility.h"

template <typename Owner>
class OwnerTimerSink;

namespace stock {

class ZV_TEST_API CAutoUpdateReference {
 public:
  // `update` asks for the reference data once; `random` gives 0 to 32767.
  CAutoUpdateReference(std::function<void()> update, std::function<int()> random);
  ~CAutoUpdateReference();
  CAutoUpdateReference(const CAutoUpdateReference&) = delete;
  CAutoUpdateReference& operator=(const CAutoUpdateReference&) = delete;

  // E_FAIL when the timer runs already (it keeps its interval).
  HRESULT Start();
  void Stop();

 private:
  void OnTimer(UINT id);

  std::function<void()> m_update;
  std::function<int()> m_random;
  ComPtr<OwnerTimerSink<CAutoUpdateReference>> m_timer;
};

}  // namespace stock
