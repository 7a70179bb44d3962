#include <gtest/gtest.h>

#include <atomic>

#include "port/stoppable_thread.h"
#include "port/thread_event.h"

TEST(ThreadEvent, AutoResetLetsOneWaitThroughManualStaysSet) {
  port::ThreadEvent autoReset;
  EXPECT_FALSE(autoReset.wait(0));
  autoReset.set();
  EXPECT_TRUE(autoReset.wait(0));
  EXPECT_FALSE(autoReset.wait(0));  // cleared by the wait that saw it

  port::ThreadEvent manual(port::ThreadEvent::Reset::Manual);
  manual.set();
  EXPECT_TRUE(manual.wait(0));
  EXPECT_TRUE(manual.wait(0));
  manual.reset();
  EXPECT_FALSE(manual.wait(0));
}

TEST(StoppableThread, StopEndsTheBodyAndTheThreadCanStartAgain) {
  port::StoppableThread thread;
  std::atomic<int> rounds{0};
  port::ThreadEvent begun;
  const auto body = [&](port::ThreadEvent& stop) {
    begun.set();
    while (!stop.wait(1)) ++rounds;
  };
  ASSERT_TRUE(thread.start(body));
  ASSERT_TRUE(begun.wait(10000));
  EXPECT_TRUE(thread.running());
  EXPECT_FALSE(thread.start(body));  // one runs already

  EXPECT_TRUE(thread.stop(10000));
  EXPECT_FALSE(thread.running());
  EXPECT_TRUE(thread.stop(0));  // nothing runs: nothing to signal

  // A stop signalled to the first run does not end the second at once.
  ASSERT_TRUE(thread.start(body));
  ASSERT_TRUE(begun.wait(10000));
  const int before = rounds;
  while (rounds < before + 3) std::this_thread::yield();
  EXPECT_TRUE(thread.running());
  EXPECT_TRUE(thread.stop(10000));
}

TEST(StoppableThread, StopWakesABodyWaitingOnSomethingElse) {
  port::StoppableThread thread;
  port::ThreadEvent other;  // what the body waits on instead of its stop event
  port::ThreadEvent begun;
  ASSERT_TRUE(thread.start([&](port::ThreadEvent& stop) {
    begun.set();
    while (!stop.wait(0)) other.wait();
  }));
  ASSERT_TRUE(begun.wait(10000));
  EXPECT_TRUE(thread.stop(10000, [&] { other.set(); }));
  EXPECT_FALSE(thread.running());
}
