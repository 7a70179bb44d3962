/*
 * Checks that the main thread is told apart from workers, and that calls posted to it run there
 * later, or not at all once the receiver is gone. Posted calls stay queued until
 * DeliverQueuedCalls sends Qt's posted events, so a test can look at the state between posting and
 * running.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QObject>

#include "port/main_thread.h"
#include "port/post_to_main.h"

namespace {

// Delivers what other threads and earlier calls have queued for the main thread.
void DeliverQueuedCalls() { QCoreApplication::sendPostedEvents(); }

struct Receiver {
  int calls = 0;
  bool onMainThread = false;
};

TEST(MainThread, KnowsTheApplicationThread) {
  EXPECT_TRUE(port::IsMainThread());
  bool worker = true;
  std::thread([&] { worker = port::IsMainThread(); }).join();
  EXPECT_FALSE(worker);
}

#ifndef NDEBUG
TEST(MainThreadDeathTest, AssertStopsACallerOffTheMainThread) {
  port::AssertMainThread();  // silent where it belongs
  // The statement runs in a child process, so the abort does not end the test program.
  EXPECT_DEATH(std::thread([] { port::AssertMainThread(); }).join(), "called off the main thread");
}
#endif

TEST(PostToMain, RunsOnTheMainThreadForALiveReceiver) {
  auto receiver = std::make_shared<Receiver>();
  bool queued = false;
  // The thread holds only a weak pointer, so posting does not keep the receiver alive.
  std::thread([&, weak = std::weak_ptr<Receiver>(receiver)] {
    queued = port::PostToMain(weak, [](Receiver& r) {
      ++r.calls;
      r.onMainThread = port::IsMainThread();
    });
  }).join();
  ASSERT_TRUE(queued);
  EXPECT_EQ(receiver->calls, 0);  // not run in the poster's stack
  DeliverQueuedCalls();
  EXPECT_EQ(receiver->calls, 1);
  EXPECT_TRUE(receiver->onMainThread);
}

TEST(PostToMain, DropsTheCallWhenTheReceiverDiedFirst) {
  int ran = 0;
  {
    auto receiver = std::make_shared<Receiver>();
    std::thread([&, weak = std::weak_ptr<Receiver>(receiver)] {
      (void)port::PostToMain(weak, [&](Receiver&) { ++ran; });
    }).join();
  }
  // The shared receiver died with the block above, its call still queued. Both kinds of receiver
  // count into ran, so one zero covers both.
  auto* object = new QObject;
  ASSERT_TRUE(port::PostToMain(object, [&](QObject&) { ++ran; }));
  delete object;
  DeliverQueuedCalls();
  EXPECT_EQ(ran, 0);
}

TEST(PostToMain, ObjectReceiverRunsAfterTheCurrentWorkAndNullIsRefused) {
  QObject object;
  std::vector<int> order;
  // The value 2 also proves that the callback received the same object; any other would record -1.
  ASSERT_TRUE(port::PostToMain(&object, [&](QObject& o) { order.push_back(&o == &object ? 2 : -1); }));
  order.push_back(1);
  DeliverQueuedCalls();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_FALSE(port::PostToMain(static_cast<QObject*>(nullptr), [&](QObject&) { order.push_back(3); }));
}

}  // namespace
