/*
 * Turns messages of one window into OnTimer calls on sinks. Short intervals get a window timer of
 * their own; the others wait in two lists served by a shared 100 ms and a shared 5 s window timer,
 * where tick counts decide what is due. Due items are copied to a queue before a sink is called,
 * so a call-back may change the lists. The shared timers begin once Start has run, which a message
 * posted to the window brings about. Posted calls arrive through the same window, while idle calls
 * wait for RunIdleHandlers.
 */
#include "timer_manager.h"

#include <algorithm>

#include "port/messages.h"

namespace services {

namespace {

constexpr UINT kOwnTimerLimitMs = 180;  // shorter intervals (other than 100) keep their exact period
constexpr UINT kDefaultIntervalMs = 100;
constexpr UINT k5sListStepMs = 5000;
constexpr UINT k5sListFromMs = 45000;

LRESULT TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    // Cuts the link to the manager, so a message handled after this finds a null pointer and is
    // dropped.
    SetWindowLongPtr(window, GWLP_USERDATA, 0);
    return 0;
  }
  auto* manager = reinterpret_cast<TimerManager*>(GetWindowLongPtr(window, GWLP_USERDATA));
  if (!manager) return 0;
  switch (message) {
    case WM_TIMER:
      manager->OnWindowTimer(static_cast<UINT>(wParam));
      return 0;
    case kMsgPostedCall:
      if (lParam)
        reinterpret_cast<Timer::MainThreadCall>(lParam)(static_cast<std::uintptr_t>(wParam));
      else
        manager->RunPostedCalls();
      return 0;
    case kMsgStart:
      manager->Start();
      return 0;
    default:
      return 0;
  }
}

}  // namespace

TimerManager::~TimerManager() {
  m_pending.clear();
  m_ownTimers.clear();
  m_100msTimers.clear();
  m_5sTimers.clear();
  if (HWND window = m_window.exchange(nullptr)) DestroyWindow(window);
  m_postedCalls.clear();
  m_idleCalls.clear();
}

// Id 0 stands for all ids of a sink, on either side: while (sink, 0) is held, (sink, 7) is
// refused, and the other way round.
bool TimerManager::IsDuplicate(const ITimerSink* sink, UINT id, const ITimerSink* otherSink, UINT otherId) {
  return sink == otherSink && (id == 0 || otherId == 0 || id == otherId);
}

bool TimerManager::HasTimer(const ITimerSink* sink, UINT id) const {
  for (const TimerList* list : {&m_ownTimers, &m_100msTimers, &m_5sTimers})
    for (const TimerItem& item : *list)
      if (IsDuplicate(sink, id, item.sink.get(), item.id)) return true;
  return false;
}

void TimerManager::EnsureWindow() {
  // Created on first use. The window's messages go to the thread that creates it, so the first
  // call has to come from the main thread.
  if (m_window.load()) return;
  m_window.store(CreateMessageWindow(u"TXTimer_Class", &TimerWindowProc, this));
}

BOOL TimerManager::SetTimer(UINT intervalMs, ITimerSink* sink, UINT id, bool once) {
  if (!sink) return FALSE;
  if (HasTimer(sink, id)) return FALSE;
  TimerItem item{ComPtr<ITimerSink>(sink), id, intervalMs, GetTickCount(), true, once};
  if (item.interval == 0) item.interval = kDefaultIntervalMs;

  // Takes 1 to 179 ms except 100, which the shared timer meets exactly.
  if (item.interval < kOwnTimerLimitMs && item.interval != kDefaultIntervalMs) {
    for (UINT n = 0; n < kOwnTimerCount; ++n) {
      if (m_usedNumbers.test(n)) continue;
      m_usedNumbers.set(n);
      EnsureWindow();
      ::SetTimer(m_window.load(), kFirstOwnTimer + n, item.interval);
      // The field is reused from here on for the window timer id, so this has to come after
      // ::SetTimer has read the interval. For n = 4 it becomes 5.
      item.interval = kFirstOwnTimer + n;
      m_ownTimers.push_back(std::move(item));
      SharedTimerUpkeep();
      return TRUE;
    }
    // Every own timer is taken: the shared 100 ms timer serves it, rounded up below.
  }

  // Rounds up to a multiple of 100: 150 becomes 249 - 49 = 200, while 200 becomes 299 - 99 = 200.
  item.interval = (item.interval + 99) - (item.interval + 99) % 100;
  // 10000 goes to the 5 s list as a multiple of 5000, 12000 to the 100 ms list. From 45000 on the
  // 5 s list takes everything, so 47000 fires at the first 5 s tick that finds 47 seconds passed.
  const bool to5sList =
      item.interval >= k5sListFromMs || (item.interval >= k5sListStepMs && item.interval % k5sListStepMs == 0);
  (to5sList ? m_5sTimers : m_100msTimers).push_back(std::move(item));
  SharedTimerUpkeep();
  return TRUE;
}

void TimerManager::SharedTimerUpkeep() {
  if (!(m_flags & kStarted)) {
    EnsureWindow();
    // Several of these may be queued before the first is handled; Start ignores the repeats.
    PostMessage(m_window.load(), kMsgStart, 0, 0);
    return;
  }
  UpdateSharedTimer(m_100msTimers, kShared100msTimer, 100, k100msSet);
  UpdateSharedTimer(m_5sTimers, kShared5sTimer, 5000, k5sSet);
}

void TimerManager::UpdateSharedTimer(const TimerList& list, UINT timerId, UINT intervalMs, DWORD flag) {
  // The flag records that the window timer is running. Setting it again for each new item would
  // restart its period and delay the items already waiting.
  if (!list.empty() && !(m_flags & flag)) {
    ::SetTimer(m_window.load(), timerId, intervalMs);
    m_flags |= flag;
  } else if (list.empty() && (m_flags & flag)) {
    ::KillTimer(m_window.load(), timerId);
    m_flags &= ~flag;
  }
}

void TimerManager::Start() {
  if (m_flags & kStarted) return;
  m_flags |= kStarted;
  const DWORD now = GetTickCount();
  // Timers set before the start count their interval from here, not from the SetTimer call.
  for (TimerList* list : {&m_100msTimers, &m_5sTimers})
    for (TimerItem& item : *list) item.lastTick = now;
  SharedTimerUpkeep();
}

void TimerManager::ReleaseOwnTimer(UINT timerId) {
  ::KillTimer(m_window.load(), timerId);
  m_usedNumbers.reset(timerId - kFirstOwnTimer);
}

BOOL TimerManager::KillTimer(ITimerSink* sink, UINT id) {
  bool removed = false;
  // Id 0 removes all timers of the sink. Unlike in IsDuplicate, the wildcard works one way:
  // killing id 7 leaves a timer stored under id 0.
  const auto matches = [&](const TimerItem& item) { return item.sink.get() == sink && (id == 0 || item.id == id); };
  for (TimerList* list : {&m_ownTimers, &m_100msTimers, &m_5sTimers}) {
    for (auto it = list->begin(); it != list->end();) {
      if (!matches(*it)) {
        ++it;
        continue;
      }
      // Needs the item, whose interval holds the window timer id, so it comes before the erase.
      if (list == &m_ownTimers) ReleaseOwnTimer(it->interval);
      it = list->erase(it);
      removed = true;
    }
  }
  // Copies already found due wait in m_pending outside the three lists and would otherwise still
  // fire after the kill.
  for (TimerItem& copy : m_pending)
    if (matches(copy)) copy.alive = false;
  SharedTimerUpkeep();
  return removed ? TRUE : FALSE;
}

void TimerManager::OnWindowTimer(UINT timerId) {
  // A sink may run a message loop and so enter this method again. The nested call raises the
  // counter and fires what the outer one left in m_pending; the outer Fire then sees a changed
  // number and stops.
  const DWORD dispatch = ++m_dispatchCounter;
  const DWORD now = GetTickCount();
  Fire(m_pending);
  if (m_dispatchCounter != dispatch) return;  // a nested dispatch took over

  if (timerId >= kFirstOwnTimer && timerId < kFirstOwnTimer + kOwnTimerCount) {
    // A timer message may still be queued when its number is released, and then finds the bit
    // cleared.
    if (!m_usedNumbers.test(timerId - kFirstOwnTimer)) {
      ::KillTimer(m_window.load(), timerId);
      return;
    }
    std::list<TimerItem> due;
    for (auto it = m_ownTimers.begin(); it != m_ownTimers.end();) {
      if (it->interval != timerId) {
        ++it;
        continue;
      }
      due.push_back(*it);
      // A one-time item is erased and its number freed before Fire calls the sink, so the
      // call-back can set the same timer again without being refused as a duplicate.
      if (it->once) {
        it = m_ownTimers.erase(it);
        ReleaseOwnTimer(timerId);
      } else {
        ++it;
      }
    }
    Fire(due);
  } else if (timerId == kShared100msTimer) {
    DispatchShared(m_100msTimers, now);
  } else if (timerId == kShared5sTimer) {
    DispatchShared(m_5sTimers, now);
  }
}

void TimerManager::DispatchShared(TimerList& list, DWORD now) {
  // Due times are tested at the shared tick and not corrected for drift; the unsigned
  // difference keeps working across a wrap of the tick count.
  for (auto it = list.begin(); it != list.end();) {
    if (now - it->lastTick < it->interval) {
      ++it;
      continue;
    }
    // The next interval starts at the tick that found the item due. A 200 ms timer set at 1050
    // with ticks at 1100, 1200 and 1300 fires at 1300, where 250 ms have passed, and then counts
    // from 1300.
    it->lastTick = now;
    // Queued here and fired after the walk, because a call-back that sets or kills a timer would
    // invalidate the vector iterator.
    m_pending.push_back(*it);
    if (it->once)
      it = list.erase(it);
    else
      ++it;
  }
  Fire(m_pending);
}

void TimerManager::Fire(std::list<TimerItem>& list) {
  const DWORD dispatch = m_dispatchCounter;
  while (!list.empty() && m_dispatchCounter == dispatch) {
    // The copy holds the sink, so a call-back may kill its own timer.
    const TimerItem item = std::move(list.front());
    list.pop_front();
    if (item.alive) item.sink->OnTimer(item.id);
  }
}

BOOL TimerManager::AddCall(std::vector<SinkCall>& calls, ITimerSink* sink, UINT id) {
  if (!sink) return FALSE;
  for (const SinkCall& call : calls)
    if (IsDuplicate(sink, id, call.sink.get(), call.id)) return FALSE;
  calls.push_back(SinkCall{ComPtr<ITimerSink>(sink), id});
  return TRUE;
}

BOOL TimerManager::RemoveCalls(std::vector<SinkCall>& calls, ITimerSink* sink, UINT id) {
  const auto removed =
      std::erase_if(calls, [&](const SinkCall& call) { return call.sink.get() == sink && (id == 0 || call.id == id); });
  return removed != 0 ? TRUE : FALSE;
}

void TimerManager::RunCalls(std::vector<SinkCall>& calls) {
  // Calls registered from inside a call-back land in the emptied array for the next run.
  const std::vector<SinkCall> batch = std::exchange(calls, {});
  for (const SinkCall& call : batch) call.sink->OnTimer(call.id);
}

BOOL TimerManager::AddIdleHandler(ITimerSink* sink, UINT id) { return AddCall(m_idleCalls, sink, id); }

BOOL TimerManager::RemoveIdleHandler(ITimerSink* sink, UINT id) { return RemoveCalls(m_idleCalls, sink, id); }

LONG TimerManager::RunIdleHandlers() {
  // The guard rests at -1, so a run started from inside an idle call reaches 1 and calls nothing.
  // The outer run returns -1, the nested one 0.
  if (++m_idleGuard == 0) RunCalls(m_idleCalls);
  return --m_idleGuard;
}

BOOL TimerManager::PostCall(ITimerSink* sink, UINT id) {
  if (!sink) return FALSE;
  EnsureWindow();
  if (!AddCall(m_postedCalls, sink, id)) return FALSE;
  // Each accepted call posts a message, but the first to be handled runs the whole array; the
  // later ones then find it empty.
  PostMessage(m_window.load(), kMsgPostedCall, 0, 0);
  return TRUE;
}

BOOL TimerManager::CancelPostCall(ITimerSink* sink, UINT id) { return RemoveCalls(m_postedCalls, sink, id); }

void TimerManager::RunPostedCalls() { RunCalls(m_postedCalls); }

BOOL TimerManager::PostToMainThread(Timer::MainThreadCall function, std::uintptr_t argument) const {
  const HWND window = m_window.load();
  // A null function has to be refused: lParam 0 in the same message means running the posted
  // calls.
  if (!function || !window) return FALSE;
  return PostMessage(window, kMsgPostedCall, static_cast<WPARAM>(argument), reinterpret_cast<LPARAM>(function));
}

}  // namespace services
