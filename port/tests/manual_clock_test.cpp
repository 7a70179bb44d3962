// Message-only windows' timers, their posted messages and the tick count on the hand-driven
// clock: due order, changes made from inside call-backs, busy stretches, and timers moving
// between Qt timers and the clock when it is switched on and off.
#include <gtest/gtest.h>

#include <vector>

#include "port/messages.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"

using testing_support::ScopedManualClock;

namespace {

constexpr UINT kPosted = WM_USER + 7;

// What a window saw, as (tick count, message, wParam); `onTimer` acts inside WM_TIMER.
struct Seen {
  DWORD tick;
  UINT message;
  WPARAM wParam;
  bool operator==(const Seen&) const = default;
};

struct Journal {
  std::vector<Seen> seen;
  std::function<void(HWND, WPARAM)> onTimer;
};

LRESULT journalProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  auto* journal = reinterpret_cast<Journal*>(GetWindowLongPtr(window, GWLP_USERDATA));
  if (!journal || (message != WM_TIMER && message != kPosted)) return 0;
  journal->seen.push_back({GetTickCount(), message, wParam});
  if (message == WM_TIMER && journal->onTimer) journal->onTimer(window, wParam);
  return 0;
}

class ClockedWindow : public ::testing::Test {
 protected:
  void TearDown() override { DestroyWindow(window); }
  // The ticks at which timer `id` fired.
  std::vector<DWORD> firings(WPARAM id) const {
    std::vector<DWORD> ticks;
    for (const Seen& s : journal.seen)
      if (s.message == WM_TIMER && s.wParam == id) ticks.push_back(s.tick - kStart);
    return ticks;
  }

  static constexpr DWORD kStart = 5000;
  ScopedManualClock clock{kStart};
  Journal journal;
  HWND window = CreateMessageWindow(u"ClockedWindow", journalProc, &journal);
};

TEST_F(ClockedWindow, TimersFireInDueOrderOncePerPeriodWithTiesInStartOrder) {
  HWND second = CreateMessageWindow(u"ClockedWindow", journalProc, &journal);
  ASSERT_EQ(SetTimer(window, 1, 30), 1u);
  ASSERT_EQ(SetTimer(second, 2, 20), 2u);
  ASSERT_EQ(SetTimer(window, 3, 20), 3u);
  clock->advance(59);
  EXPECT_EQ(firings(1), (std::vector<DWORD>{30}));
  EXPECT_EQ(firings(2), (std::vector<DWORD>{20, 40}));
  EXPECT_EQ(firings(3), (std::vector<DWORD>{20, 40}));
  clock->advance(1);
  // At 60 all three are due: they fire in the order they were started, across windows.
  const std::vector<Seen> last(journal.seen.end() - 3, journal.seen.end());
  EXPECT_EQ(last,
            (std::vector<Seen>{{kStart + 60, WM_TIMER, 1}, {kStart + 60, WM_TIMER, 2}, {kStart + 60, WM_TIMER, 3}}));
  EXPECT_EQ(clock->now(), 60u);
  EXPECT_EQ(GetTickCount(), kStart + 60);
  DestroyWindow(second);
  EXPECT_EQ(clock->runningCount(), 2u) << "a destroyed window's timers stop";
}

TEST_F(ClockedWindow, CallBacksKillRestartAndStartTimersAsWithRealTimers) {
  journal.onTimer = [](HWND w, WPARAM id) {
    if (id != 1) return;
    EXPECT_TRUE(KillTimer(w, 2));  // due at the same time, started later: never fires
    SetTimer(w, 1, 25);            // its own period changes
    SetTimer(w, 3, 5);
    EXPECT_TRUE(PostMessage(w, kPosted, 9, 0));
  };
  ASSERT_EQ(SetTimer(window, 1, 10), 1u);
  ASSERT_EQ(SetTimer(window, 2, 10), 2u);
  clock->advance(10);
  journal.onTimer = nullptr;
  clock->advance(25);
  EXPECT_TRUE(firings(2).empty());
  EXPECT_EQ(firings(1), (std::vector<DWORD>{10, 35}));
  EXPECT_EQ(firings(3), (std::vector<DWORD>{15, 20, 25, 30, 35}));
  // The message posted inside the call-back is handled before the next timer.
  ASSERT_GE(journal.seen.size(), 2u);
  EXPECT_EQ(journal.seen[1], (Seen{kStart + 10, kPosted, 9}));
}

TEST_F(ClockedWindow, PostedMessagesGoBeforeTimersAndKillingOwnTimerStopsIt) {
  journal.onTimer = [&](HWND w, WPARAM id) {
    if (firings(id).size() == 3) {
      EXPECT_TRUE(KillTimer(w, id));
    }
  };
  ASSERT_EQ(SetTimer(window, 77, 5), 77u);
  ASSERT_TRUE(PostMessage(window, kPosted, 1, 0));
  EXPECT_TRUE(journal.seen.empty()) << "nothing runs until the clock moves";
  clock->advance(100);
  EXPECT_EQ(journal.seen.front(), (Seen{kStart, kPosted, 1}));
  EXPECT_EQ(firings(77), (std::vector<DWORD>{5, 10, 15}));
  EXPECT_FALSE(KillTimer(window, 77));  // already gone

  ASSERT_EQ(SetTimer(window, 5, 5), 5u);
  clock->advance(10);
  EXPECT_TRUE(KillTimer(window, 5));
  clock->advance(60);
  EXPECT_EQ(firings(5), (std::vector<DWORD>{105, 110}));
}

TEST_F(ClockedWindow, BusyStretchMovesTheTickAndOverdueTimersFireOnceAfterIt) {
  ASSERT_EQ(SetTimer(window, 1, 100), 1u);
  clock->block(1050);
  EXPECT_TRUE(journal.seen.empty());
  EXPECT_EQ(GetTickCount(), kStart + 1050);
  clock->advance(150);
  EXPECT_EQ(firings(1), (std::vector<DWORD>{1050, 1150}));
}

TEST(ManualClockSwitch, RunningTimersMoveOntoTheClockAndBack) {
  Journal journal;
  HWND window = CreateMessageWindow(u"SwitchedWindow", journalProc, &journal);
  constexpr UINT kHour = 3600 * 1000;
  ASSERT_EQ(SetTimer(window, 1, kHour), 1u);
  DWORD lastTick = 0;
  {
    ScopedManualClock clock;
    EXPECT_TRUE(clock->IsRunning(window, 1));
    ASSERT_EQ(SetTimer(window, 2, kHour / 2), 2u);
    clock->advance(kHour);
    std::vector<WPARAM> ids;
    for (const Seen& s : journal.seen) ids.push_back(s.wParam);
    EXPECT_EQ(ids, (std::vector<WPARAM>{2, 1, 2})) << "the hour timer was started first";
    EXPECT_TRUE(KillTimer(window, 1));
    ASSERT_EQ(SetTimer(window, 3, 1), 3u);
    lastTick = GetTickCount();
  }
  // Back on Qt timers: the timers still running go on, and the tick count runs on from the
  // clock's last value.
  EXPECT_LT(GetTickCount() - lastTick, 60000u);
  journal.seen.clear();
  EXPECT_TRUE(testing_support::runUntil([&] { return !journal.seen.empty(); }));
  EXPECT_EQ(journal.seen.front().wParam, 3u);
  EXPECT_FALSE(KillTimer(window, 1));
  EXPECT_TRUE(KillTimer(window, 2));
  DestroyWindow(window);
}

TEST(ManualClockSwitch, TickCountWrapsAtTheTopOfItsRange) {
  ScopedManualClock clock(0xFFFFFFF0u);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  clock->advance(0x20);
  EXPECT_EQ(GetTickCount(), 0x10u);
}

}  // namespace
