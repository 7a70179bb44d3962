// The automatic relogin of the stock side: after a failed login or a broken connection it
// calls Relogin of the stock centre with a growing, randomised delay (5 to 10 s first, then
// 1.5 times the base more per attempt, at most 10 minutes), skipping attempts while the IM side
// is offline. A one-second timer watches the tick count. Main thread only.
#pragma once

#include <functional>

#include "port/com.h"
#include "port/visibility.h"

template <typename Owner>
class OwnerTimerSink;

namespace stock {

class ZV_TEST_API CAutoRelogin {
 public:
  static constexpr DWORD kNoneDue = 0xFFFFFFFF;
  static constexpr UINT kTickMs = 1000;
  static constexpr DWORD kBaseMs = 5000;
  static constexpr DWORD kMostDelayMs = 600000;

  // `relogin` makes one attempt; `imOnline` tells whether the user's IM side is online;
  // `random` gives 0 to 32767.
  CAutoRelogin(std::function<void()> relogin, std::function<bool()> imOnline, std::function<int()> random);
  ~CAutoRelogin();
  CAutoRelogin(const CAutoRelogin&) = delete;
  CAutoRelogin& operator=(const CAutoRelogin&) = delete;

  HRESULT Start();
  HRESULT Stop();
  // The network came back: the next attempt moves to 5 to 10 s away.
  void OnNetReconnected();

  bool IsRunning() const { return m_running; }
  DWORD NextTick() const { return m_nextTick; }
  // The delay of the attempt numbered `attempt` (from 0) for the random value `r`.
  static DWORD DelayOf(int attempt, int r);

 private:
  void Schedule();
  void OnTimer(UINT id);

  std::function<void()> m_relogin;
  std::function<bool()> m_imOnline;
  std::function<int()> m_random;
  ComPtr<OwnerTimerSink<CAutoRelogin>> m_timer;
  bool m_running = false;
  int m_attempts = 0;
  DWORD m_nextTick = kNoneDue;
};

}  // namespace stock
