#include <gtest/gtest.h>

#include <atomic>

#include "port/stoppable_thread.h"
#include "port/thread_event.h"

TEST(ThreadEvent, AutoResetLetsOneWaitThroughManualStaysSet) {
  port::ThreadEvent autoReset;
  EXPECT_FALSE(autoReset.Wait(0));
  autoReset.Set();
  EXPECT_TRUE(autoReset.Wait(0));
  EXPECT_FALSE(autoReset.Wait(0));  // cleared by the wait that saw it

  port::ThreadEvent manual(port::ThreadEvent::Reset::Manual);
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  manual.reset();
  EXPECT_FALSE(manual.Wait(0));
}

TEST(StoppableThread, StopEndsTheBodyAndTheThreadCanStartAgain) {
  port::StoppableThread thread;
  std::atomic<int> rounds{0};
  port::ThreadEvent begun;
  const auto body = [&](port::ThreadEvent& stop) {
    begun.Set();
    while (!stop.Wait(1)) ++rounds;
  };
  ASSERT_TRUE(thread.Start(body));
  ASSERT_TRUE(begun.Wait(10000));
  EXPECT_TRUE(thread.Running());
  EXPECT_FALSE(thread.Start(body));  // one runs already

  EXPECT_TRUE(thread.Stop(10000));
  EXPECT_FALSE(thread.Running());
  EXPECT_TRUE(thread.Stop(0));  // nothing runs: nothing to signal

  // A stop signalled to the first run does not end the second at once.
  ASSERT_TRUE(thread.Start(body));
  ASSERT_TRUE(begun.Wait(10000));
  const int before = rounds;
  while (rounds < before + 3) std::this_thread::yield();
  EXPECT_TRUE(thread.Running());
  EXPECT_TRUE(thread.Stop(10000));
}

TEST(StoppableThread, StopWakesABodyWaitingOnSomethingElse) {
  port::StoppableThread thread;
  port::ThreadEvent other;  // what the body waits on instead of its stop event
  port::ThreadEvent begun;
  ASSERT_TRUE(thread.Start([&](port::ThreadEvent& stop) {
    begun.Set();
    while (!stop.Wait(0)) other.Wait();
  }));
  ASSERT_TRUE(begun.Wait(10000));
  EXPECT_TRUE(thread.Stop(10000, [&] { other.Set(); }));
  EXPECT_FALSE(thread.Running());
}
