// The timer manager on the hand-driven clock: which shared or own window timer serves an
// interval, when it is due, and how kills and nested dispatches behave.
#include <gtest/gtest.h>

#include "testing/manual_clock.h"
#include "timer_manager.h"
#include "timer_sink.h"

using services::kFirstOwnTimer;
using services::kShared100msTimer;
using services::kShared5sTimer;

namespace {

// Tests a TimerManager of its own on a clock that moves only when told to. Registrations of a sink
// and an id go in as timers, idle handlers or posted calls; advancing the clock, RunIdleHandlers
// and RunPostedCalls deliver them, and RecordingSink notes each id it receives. Timers are served
// either by one of two shared window timers or by a window timer of their own, which runs() makes
// visible. Several callbacks register, kill or advance the clock again, to pin down what a
// dispatch in progress may still call.
class DrivenTimers : public ::testing::Test {
 protected:
  // Whether the hidden window's timer `id` runs.
  bool runs(UINT id) { return clock->IsRunning(timers.Window(), id); }

  // Declared before timers, so the clock is in place when the manager is built and is still there
  // when the manager is destroyed.
  testing_support::ScopedManualClock clock{1000};
  services::TimerManager timers;
  ComPtr<RecordingSink> sink = RecordingSink::Make();
};

struct Placement {
  UINT interval;
  UINT servedBy;   // window timer that fires it
  UINT firstCall;  // ms after registration
};

class TimerPlacement : public DrivenTimers, public ::testing::WithParamInterface<Placement> {};

// In the cases below, 50, 99 and 179 get a window timer of their own, while 0 and 100 use the 100
// ms timer. 180 is served by it as well, at 200. Multiples of 5 s go to the 5 s timer, as does
// 4999, served at 5000. 5100 and 44900 stay on the 100 ms timer, but from 45000 the coarse one is
// used, so 45001 waits until 50000.
TEST_P(TimerPlacement, IntervalPicksItsWindowTimerAndDueTime) {
  const Placement p = GetParam();
  ASSERT_TRUE(timers.SetTimer(p.interval, sink.get(), 7, false));
  clock->advance(p.firstCall - 1);
  EXPECT_TRUE(sink->calls.empty()) << "fired early";
  // Checked while the timer is still pending: exactly the expected window timer may run and the
  // other two must not.
  for (UINT timer : {kShared100msTimer, kShared5sTimer, kFirstOwnTimer})
    EXPECT_EQ(runs(timer), timer == p.servedBy) << "window timer " << timer;
  clock->advance(1);
  EXPECT_EQ(sink->calls, std::vector<UINT>{7});
  // Repeating: due again one interval after that firing.
  clock->advance(p.firstCall - 1);
  EXPECT_EQ(sink->calls.size(), 1u);
  clock->advance(1);
  EXPECT_EQ(sink->calls.size(), 2u);
}

// Shared timers tick every 100 ms (or 5 s) from their start, so an interval is served at the
// first tick on or after it.
INSTANTIATE_TEST_SUITE_P(Intervals, TimerPlacement,
                         ::testing::Values(Placement{0, kShared100msTimer, 100}, Placement{100, kShared100msTimer, 100},
                                           Placement{50, kFirstOwnTimer, 50}, Placement{99, kFirstOwnTimer, 99},
                                           Placement{179, kFirstOwnTimer, 179}, Placement{180, kShared100msTimer, 200},
                                           Placement{4999, kShared5sTimer, 5000}, Placement{5000, kShared5sTimer, 5000},
                                           Placement{10000, kShared5sTimer, 10000},
                                           Placement{5100, kShared100msTimer, 5100},
                                           Placement{44900, kShared100msTimer, 44900},
                                           Placement{45000, kShared5sTimer, 45000},
                                           Placement{45001, kShared5sTimer, 50000}));

TEST_F(DrivenTimers, SharedIntervalsRoundUpToWholeTicks) {
  auto anchor = RecordingSink::Make();
  ASSERT_TRUE(timers.SetTimer(100, anchor.get(), 1, false));  // the 100 ms timer ticks from here
  clock->advance(50);
  ASSERT_TRUE(timers.SetTimer(250, sink.get(), 2, false));  // runs as 300: due 350, served at 400
  // 50 + 349 = 399 ms after the anchor, one short of the tick at 400.
  clock->advance(349);
  EXPECT_TRUE(sink->calls.empty());
  clock->advance(1);
  EXPECT_EQ(sink->calls, std::vector<UINT>{2});
}

TEST_F(DrivenTimers, TimersAddedBeforeStartCountFromTheStart) {
  ASSERT_TRUE(timers.SetTimer(300, sink.get(), 1, false));
  // Counted from registration, the 300 ms would run out during this work and the call would come
  // too early. It is expected 300 ms after the loop begins.
  clock->block(10000);  // start-up work before the message loop runs
  clock->advance(299);
  EXPECT_TRUE(sink->calls.empty());
  clock->advance(1);
  EXPECT_EQ(sink->calls.size(), 1u);
}

TEST(TimerTicks, DueTimesSurviveTheTickCountWrapping) {
  // The count wraps 64 ms after this start, so the due time is 0xFFFFFFC0 + 100 = 0x24. Compared
  // as plain numbers, the start would already lie past it.
  testing_support::ScopedManualClock clock(0xFFFFFFC0u);
  services::TimerManager timers;
  auto sink = RecordingSink::Make();
  ASSERT_TRUE(timers.SetTimer(100, sink.get(), 1, false));
  clock->advance(0x60);  // the tick count is 0x20 now
  EXPECT_TRUE(sink->calls.empty());
  // 0x20 + 4 = 0x24, exactly 100 ms after the start.
  clock->advance(4);
  EXPECT_EQ(sink->calls.size(), 1u);
}

TEST_F(DrivenTimers, OnceTimerIsGoneBeforeItsCallbackRuns) {
  int reArmed = -1;
  sink->onCall = [&](UINT id) {
    // A sink cannot hold the same id twice, so success here proves that the fired registration was
    // already removed. The condition re-arms once only.
    if (reArmed < 0) reArmed = timers.SetTimer(200, sink.get(), id, true);
  };
  ASSERT_TRUE(timers.SetTimer(200, sink.get(), 3, true));
  clock->advance(200);
  EXPECT_EQ(reArmed, 1);
  // The re-armed timer is due after 200 of these 400 ms; the rest would reveal a repeat.
  clock->advance(400);
  EXPECT_EQ(sink->calls, (std::vector<UINT>{3, 3}));  // the original once, the re-armed once
}

TEST_F(DrivenTimers, OwnOnceTimerFreesItsWindowTimer) {
  ASSERT_TRUE(timers.SetTimer(50, sink.get(), 1, true));
  // Two intervals pass, yet a once timer gives one call.
  clock->advance(100);
  EXPECT_EQ(sink->calls.size(), 1u);
  EXPECT_FALSE(runs(kFirstOwnTimer));
  // The number is free again for the next short timer.
  auto other = RecordingSink::Make();
  ASSERT_TRUE(timers.SetTimer(60, other.get(), 1, false));
  EXPECT_TRUE(runs(kFirstOwnTimer));
  clock->advance(60);
  EXPECT_EQ(other->calls.size(), 1u);
}

TEST_F(DrivenTimers, SinkKillingItsOwnTimerGetsNoFurtherCall) {
  // Killing the timer being served succeeds, because a repeating timer is still registered during
  // its call.
  sink->onCall = [&](UINT id) { EXPECT_TRUE(timers.KillTimer(sink.get(), id)); };
  ASSERT_TRUE(timers.SetTimer(100, sink.get(), 1, false));
  ASSERT_TRUE(timers.SetTimer(40, sink.get(), 2, false));
  clock->advance(300);
  // The 40 ms timer comes first and the 100 ms one second. Each ends itself in its first call, so
  // the rest of the 300 ms adds nothing.
  EXPECT_EQ(sink->calls, (std::vector<UINT>{2, 1}));
  // A window timer, own or shared, stops once it has no registration left to serve.
  EXPECT_FALSE(runs(kFirstOwnTimer));
  EXPECT_FALSE(runs(kShared100msTimer));
}

TEST_F(DrivenTimers, KillAllOfASinkSilencesItsDueCopies) {
  auto killer = RecordingSink::Make();
  int killResult = -1;
  // Id 0 stands for all timers of the sink.
  killer->onCall = [&](UINT) { killResult = timers.KillTimer(sink.get(), 0); };
  ASSERT_TRUE(timers.SetTimer(100, killer.get(), 1, true));
  ASSERT_TRUE(timers.SetTimer(100, sink.get(), 1, true));  // due in the same tick, after the killer
  clock->advance(100);
  EXPECT_EQ(killer->calls.size(), 1u);
  EXPECT_TRUE(sink->calls.empty());
  // The result speaks of the lists alone: the kill reports nothing found, although it does cancel
  // the call that was about to be made.
  EXPECT_EQ(killResult, 0) << "a once timer that is due has already left its list";

  // One timer for each shared window timer, so a single kill with id 0 has to search both. The
  // second kill finds nothing.
  ASSERT_TRUE(timers.SetTimer(100, sink.get(), 4, false));
  ASSERT_TRUE(timers.SetTimer(5000, sink.get(), 5, false));
  EXPECT_TRUE(timers.KillTimer(sink.get(), 0));
  EXPECT_FALSE(timers.KillTimer(sink.get(), 0));
  clock->advance(5000);
  EXPECT_TRUE(sink->calls.empty());
}

TEST_F(DrivenTimers, NestedDispatchTakesOverThePendingCalls) {
  auto first = RecordingSink::Make();
  auto second = RecordingSink::Make();
  auto third = RecordingSink::Make();
  auto modal = RecordingSink::Make();
  bool nested = false;
  first->onCall = [&](UINT) {
    // The nested advance may reach this sink again, and the flag keeps the nesting to one level.
    if (nested) return;
    nested = true;
    // At this point second and third are still waiting behind first. The nested dispatch, started
    // by modal's timer at 150 ms, delivers them, and the outer one must not call them again when
    // it resumes, hence one call each.
    clock->advance(50);  // a modal loop inside the call-back, while its own window timer fires
  };
  for (auto* s : {first.get(), second.get(), third.get()}) ASSERT_TRUE(timers.SetTimer(100, s, 1, false));
  ASSERT_TRUE(timers.SetTimer(150, modal.get(), 1, false));
  clock->advance(100);
  EXPECT_EQ(first->calls.size(), 1u);
  EXPECT_EQ(second->calls.size(), 1u);
  EXPECT_EQ(third->calls.size(), 1u);
  EXPECT_EQ(modal->calls.size(), 1u);
}

TEST_F(DrivenTimers, ManagerHoldsItsSinks) {
  auto held = RecordingSink::Make();
  ASSERT_TRUE(timers.SetTimer(100, held.get(), 1, false));
  ASSERT_TRUE(timers.AddIdleHandler(held.get(), 1));
  // One reference is the test's, one the timer's and one the idle handler's. Both removals give
  // theirs back.
  EXPECT_EQ(held->RefCount(), 3u);
  timers.KillTimer(held.get(), 0);
  timers.RemoveIdleHandler(held.get(), 0);
  EXPECT_EQ(held->RefCount(), 1u);
}

// The kinds of registration that share one rule for duplicates.
enum class Kind { Timer, Idle, Posted };

// An id already registered, a second one for the same or another sink, and whether the second is
// accepted.
struct DuplicateCase {
  UINT existing;
  UINT added;
  bool sameSink;
  BOOL expected;
};

class DuplicateRule : public DrivenTimers, public ::testing::WithParamInterface<std::tuple<Kind, DuplicateCase>> {
 protected:
  BOOL add(Kind kind, ITimerSink* s, UINT id) {
    switch (kind) {
      case Kind::Timer:
        // The interval plays no part, as the clock is not advanced in these tests.
        return timers.SetTimer(1000, s, id, false);
      case Kind::Idle:
        return timers.AddIdleHandler(s, id);
      case Kind::Posted:
        return timers.PostCall(s, id);
    }
    return FALSE;
  }
};

// Within one sink ids must differ, and 0 excludes any other id whichever comes first: {0, 5} and
// {5, 0} both fail. Separate sinks do not affect each other, even with equal ids.
TEST_P(DuplicateRule, SinkHoldsOneIdZeroOrDistinctIds) {
  const auto [kind, c] = GetParam();
  auto other = RecordingSink::Make();
  ASSERT_TRUE(add(kind, sink.get(), c.existing));
  EXPECT_EQ(add(kind, c.sameSink ? sink.get() : other.get(), c.added), c.expected);
  // A null sink is refused by all three kinds.
  EXPECT_FALSE(add(kind, nullptr, 9));
}

// Seven cases on three kinds make 21 tests.
INSTANTIATE_TEST_SUITE_P(
    Registrations, DuplicateRule,
    ::testing::Combine(::testing::Values(Kind::Timer, Kind::Idle, Kind::Posted),
                       ::testing::Values(DuplicateCase{1, 1, true, FALSE}, DuplicateCase{1, 2, true, TRUE},
                                         DuplicateCase{0, 5, true, FALSE}, DuplicateCase{5, 0, true, FALSE},
                                         DuplicateCase{0, 0, true, FALSE}, DuplicateCase{0, 0, false, TRUE},
                                         DuplicateCase{3, 3, false, TRUE})));

TEST_F(DrivenTimers, IdleCallsRunOncePerRegistration) {
  // A value the nested run must replace, which shows that the callback ran.
  int nestedResult = 99;
  sink->onCall = [&](UINT) {
    nestedResult = timers.RunIdleHandlers();
    if (sink->calls.size() == 1) {
      // Id 0 would be refused as a duplicate if the running registration were still listed, so it
      // is taken off before its call. Only the first call registers again, or the runs would never
      // come to an end.
      EXPECT_TRUE(timers.AddIdleHandler(sink.get(), 0));
    }
  };
  ASSERT_TRUE(timers.AddIdleHandler(sink.get(), 0));
  EXPECT_EQ(timers.RunIdleHandlers(), -1);
  EXPECT_EQ(nestedResult, 0) << "a nested run calls nothing";
  EXPECT_EQ(sink->calls.size(), 1u);
  EXPECT_EQ(timers.RunIdleHandlers(), -1);  // the registration made inside the call
  EXPECT_EQ(sink->calls.size(), 2u);
  // Nothing is registered any more, and the result is -1 all the same, so it does not tell whether
  // a handler was called.
  EXPECT_EQ(timers.RunIdleHandlers(), -1);
  EXPECT_EQ(sink->calls.size(), 2u);

  ASSERT_TRUE(timers.AddIdleHandler(sink.get(), 4));
  // Id 0 removes the handler registered as 4, and the second attempt finds none.
  EXPECT_TRUE(timers.RemoveIdleHandler(sink.get(), 0));
  EXPECT_FALSE(timers.RemoveIdleHandler(sink.get(), 0));
  timers.RunIdleHandlers();
  EXPECT_EQ(sink->calls.size(), 2u);
}

TEST_F(DrivenTimers, PostedCallsRunInOneBatchAndCancelBeforeIt) {
  auto other = RecordingSink::Make();
  ASSERT_TRUE(timers.PostCall(sink.get(), 1));
  EXPECT_FALSE(timers.PostCall(sink.get(), 1));
  ASSERT_TRUE(timers.PostCall(other.get(), 2));
  ASSERT_TRUE(timers.PostCall(other.get(), 3));
  EXPECT_TRUE(timers.CancelPostCall(other.get(), 2));
  // Posting the same sink and id works inside the call although it fails while the call is
  // pending: the batch has left the list before it runs.
  sink->onCall = [&](UINT) { EXPECT_TRUE(timers.PostCall(sink.get(), 1)); };
  timers.RunPostedCalls();
  EXPECT_EQ(sink->calls, std::vector<UINT>{1});
  EXPECT_EQ(other->calls, std::vector<UINT>{3});
  // Without this the second run would post yet another call.
  sink->onCall = nullptr;
  timers.RunPostedCalls();  // the call posted from inside waited for its own run
  EXPECT_EQ(sink->calls, (std::vector<UINT>{1, 1}));
}

TEST(TimerWindow, PostToMainThreadNeedsTheWindow) {
  services::TimerManager timers;
  // Posting goes through the manager's window, which a new manager does not have yet.
  EXPECT_FALSE(timers.PostToMainThread([](std::uintptr_t) {}, 0));
  EXPECT_EQ(timers.Window(), nullptr) << "idle calls never create the window";
  auto sink = RecordingSink::Make();
  timers.AddIdleHandler(sink.get(), 1);
  EXPECT_EQ(timers.Window(), nullptr);
  timers.PostCall(sink.get(), 1);
  EXPECT_NE(timers.Window(), nullptr);
  // The window exists now, so it is the null function that is refused.
  EXPECT_FALSE(timers.PostToMainThread(nullptr, 0));
}

}  // namespace
