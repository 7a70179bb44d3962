// The process's timer manager: repeating and one-time timers, idle calls and posted calls,
// all called back on the main thread from the window procedure of a hidden window.
#pragma once

#include <atomic>
#include <bitset>
#include <list>
#include <vector>

#include "common/timer.h"
#include "port/visibility.h"

namespace services {

// Messages of the hidden timer window.
inline constexpr UINT kMsgPostedCall = 1147;  // lParam 0: run posted calls; else function(wParam)
inline constexpr UINT kMsgStart = 1148;

// Window timer ids. Timers below 180 ms (other than 100) get one of the 1024 own window
// timers (ids 1..1024: the window layer reserves id 0); the others share two.
inline constexpr UINT kOwnTimerCount = 1024;
inline constexpr UINT kFirstOwnTimer = 1;
inline constexpr UINT kShared100msTimer = 1025;
inline constexpr UINT kShared5sTimer = 1026;

class ZV_TEST_API TimerManager {
 public:
  // Due times are measured with GetTickCount.
  TimerManager() = default;
  virtual ~TimerManager();
  TimerManager(const TimerManager&) = delete;
  TimerManager& operator=(const TimerManager&) = delete;

  BOOL SetTimer(UINT intervalMs, ITimerSink* sink, UINT id, bool once);
  BOOL KillTimer(ITimerSink* sink, UINT id);

  BOOL AddIdleHandler(ITimerSink* sink, UINT id);
  BOOL RemoveIdleHandler(ITimerSink* sink, UINT id);
  LONG RunIdleHandlers();

  BOOL PostCall(ITimerSink* sink, UINT id);
  BOOL CancelPostCall(ITimerSink* sink, UINT id);
  // Any thread.
  BOOL PostToMainThread(Timer::MainThreadCall function, std::uintptr_t argument) const;

  // Handlers of the hidden window's messages.
  virtual void OnWindowTimer(UINT timerId);
  virtual void Start();
  void RunPostedCalls();

  HWND Window() const { return m_window.load(); }

 private:
  struct TimerItem {
    ComPtr<ITimerSink> sink;
    UINT id = 0;
    UINT interval = 0;  // for own-timer items: the window timer id that serves it
    DWORD lastTick = 0;
    bool alive = true;  // cleared in due copies of a killed timer
    bool once = false;
  };
  struct SinkCall {
    ComPtr<ITimerSink> sink;
    UINT id = 0;
  };
  using TimerList = std::vector<TimerItem>;

  static bool IsDuplicate(const ITimerSink* sink, UINT id, const ITimerSink* otherSink, UINT otherId);
  bool HasTimer(const ITimerSink* sink, UINT id) const;
  void EnsureWindow();
  void SharedTimerUpkeep();
  void UpdateSharedTimer(const TimerList& list, UINT timerId, UINT intervalMs, DWORD flag);
  void ReleaseOwnTimer(UINT timerId);
  void DispatchShared(TimerList& list, DWORD now);
  void Fire(std::list<TimerItem>& list);
  static void RunCalls(std::vector<SinkCall>& calls);
  static BOOL AddCall(std::vector<SinkCall>& calls, ITimerSink* sink, UINT id);
  static BOOL RemoveCalls(std::vector<SinkCall>& calls, ITimerSink* sink, UINT id);

  static constexpr DWORD kStarted = 1u << 0;
  static constexpr DWORD k100msSet = 1u << 2;
  static constexpr DWORD k5sSet = 1u << 3;

  std::atomic<HWND> m_window{nullptr};
  std::atomic<LONG> m_idleGuard{-1};
  std::vector<SinkCall> m_idleCalls;
  std::vector<SinkCall> m_postedCalls;
  DWORD m_flags = 0;
  TimerList m_ownTimers;
  TimerList m_100msTimers;
  TimerList m_5sTimers;
  std::list<TimerItem> m_pending;
  std::bitset<kOwnTimerCount> m_usedNumbers;
  DWORD m_dispatchCounter = 0;
};

}  // namespace services
