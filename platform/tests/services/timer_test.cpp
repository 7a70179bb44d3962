// The exported timer functions: timers on the hand-driven clock, posted calls on the real
// main-thread event loop.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "port/messages.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"
#include "timer_sink.h"

using testing_support::runUntil;

// Exercises the static Timer functions with sinks that record their calls. The first test advances
// a manual clock, the second lets runUntil turn the event loop until the posted work has arrived,
// and the third calls the idle handlers directly.
TEST(MainThreadTimers, EachKindOfTimerFiresOnTheMainThreadUntilKilled) {
  testing_support::ScopedManualClock clock;
  const DWORD mainThread = GetCurrentThreadId();
  auto fine = RecordingSink::Make();
  auto shared = RecordingSink::Make();
  auto once = RecordingSink::Make();
  DWORD callThread = 0;
  fine->onCall = [&](UINT) { callThread = GetCurrentThreadId(); };
  ASSERT_TRUE(Timer::SetTimer(30, fine.get(), 1));
  ASSERT_TRUE(Timer::SetTimer(100, shared.get(), 2));
  ASSERT_TRUE(Timer::SetOnceTimer(100, once.get(), 3));
  clock->advance(200);
  // 200 ms hold six intervals of 30, the last ending at 180, and two of 100.
  EXPECT_EQ(fine->calls.size(), 6u);
  EXPECT_EQ(shared->calls.size(), 2u);
  EXPECT_EQ(callThread, mainThread);
  EXPECT_TRUE(Timer::KillTimer(fine.get(), 0));
  EXPECT_TRUE(Timer::KillTimer(shared.get(), 2));
  // The once timer has fired, so nothing is left to kill.
  EXPECT_FALSE(Timer::KillTimer(once.get(), 3));
  clock->advance(250);
  EXPECT_EQ(fine->calls.size(), 6u);
  EXPECT_EQ(shared->calls.size(), 2u);
  EXPECT_EQ(once->calls, std::vector<UINT>{3});
}

TEST(MainThreadTimers, PostedCallsAndWorkerPostsRunOnTheMainThread) {
  const DWORD mainThread = GetCurrentThreadId();
  auto sink = RecordingSink::Make();
  ASSERT_TRUE(Timer::PostCall(sink.get(), 5));  // makes sure the window exists
  ASSERT_TRUE(Timer::PostCall(sink.get(), 6));
  // Posted calls wait for the event loop, which has not turned yet, so this one can still be
  // withdrawn.
  EXPECT_TRUE(Timer::CancelPostCall(sink.get(), 6));
  EXPECT_TRUE(runUntil([&] { return !sink->calls.empty(); }));
  EXPECT_EQ(sink->calls, std::vector<UINT>{5});

  // Lives on the test's stack and is passed by address, so the test has to wait for all ten
  // functions.
  struct Hop {
    std::atomic<DWORD> thread{0};
    std::atomic<int> count{0};
  } hop;
  std::thread worker([&] {
    for (int i = 0; i < 10; ++i)
      EXPECT_TRUE(Timer::PostToMainThread(
          [](std::uintptr_t argument) {
            auto* h = reinterpret_cast<Hop*>(argument);
            h->thread = GetCurrentThreadId();
            ++h->count;
          },
          reinterpret_cast<std::uintptr_t>(&hop)));
  });
  // The main thread handles no events while it waits here, so PostToMainThread must return without
  // waiting for the function to run.
  worker.join();
  EXPECT_TRUE(runUntil([&] { return hop.count == 10; }));
  EXPECT_EQ(hop.thread.load(), mainThread);
}

TEST(MainThreadTimers, IdleHandlersRunWhenTheLoopAsks) {
  auto sink = RecordingSink::Make();
  ASSERT_TRUE(Timer::AddIdleHandler(sink.get(), 0));
  // The sink already holds id 0, which excludes any other.
  EXPECT_FALSE(Timer::AddIdleHandler(sink.get(), 2));
  EXPECT_EQ(Timer::RunIdleHandlers(), -1);
  // The handler was used up by the first run.
  EXPECT_EQ(Timer::RunIdleHandlers(), -1);
  EXPECT_EQ(sink->calls, std::vector<UINT>{0});
}
