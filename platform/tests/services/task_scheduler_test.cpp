// Deferred tasks run one per idle pass, in task-table order, after their delays.
#include <gtest/gtest.h>

#include "common/timer.h"
#include "task_scheduler.h"
#include "testing/manual_clock.h"
#include "timer_sink.h"

namespace {

// Runs a scheduler from CreateTaskScheduler against recording sinks. AddTask registers a sink with
// an id, and Timer::RunIdleHandlers then calls the sink, one due task per pass. A delayed task
// first waits for its timer on the hand-driven clock and after that for an idle pass. The fixture
// starts the scheduler through its IIMObject interface before each test and stops it afterwards.
class TaskSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(services::CreateTaskScheduler(uuidof<IIMTaskScheduler>(), scheduler.PutVoid()), S_OK);
    ComPtr<IIMObject> object = scheduler.As<IIMObject>();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->OnStart(), S_OK);
  }
  void TearDown() override { scheduler.As<IIMObject>()->OnStop(); }

  ComPtr<IIMTaskScheduler> scheduler;
  ComPtr<RecordingSink> a = RecordingSink::Make();
  ComPtr<RecordingSink> b = RecordingSink::Make();
};

TEST_F(TaskSchedulerTest, DueTasksRunOnePerIdlePassInTableOrder) {
  // Table order is by sink pointer, then id.
  RecordingSink* low = a.get() < b.get() ? a.get() : b.get();
  RecordingSink* high = low == a.get() ? b.get() : a.get();
  std::vector<std::pair<RecordingSink*, UINT>> order;
  for (RecordingSink* s : {low, high}) s->onCall = [&order, s](UINT id) { order.emplace_back(s, id); };
  // The tasks are added in exactly the reverse of the expected order, so the result cannot come
  // from the order of adding.
  ASSERT_EQ(scheduler->AddTask(high, 1, 0), S_OK);
  ASSERT_EQ(scheduler->AddTask(low, 9, 0), S_OK);
  ASSERT_EQ(scheduler->AddTask(low, 2, 0), S_OK);
  EXPECT_EQ(scheduler->AddTask(low, 2, 0), E_UNEXPECTED);
  EXPECT_EQ(scheduler->AddTask(nullptr, 2, 0), E_UNEXPECTED);

  for (int pass = 1; pass <= 3; ++pass) {
    Timer::RunIdleHandlers();
    EXPECT_EQ(order.size(), static_cast<std::size_t>(pass));
  }
  Timer::RunIdleHandlers();
  const decltype(order) expected = {{low, 2}, {low, 9}, {high, 1}};
  EXPECT_EQ(order, expected);
  // Ran and cleaned up: the same task may be added again, and removing it now fails.
  EXPECT_EQ(scheduler->RemoveTask(low, 2), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  EXPECT_EQ(scheduler->AddTask(low, 2, 0), S_OK);
}

TEST_F(TaskSchedulerTest, TaskCannotAddTasksFromItsCallback) {
  // Starts as S_OK, so the check fails too if the callback never runs.
  HRESULT inner = S_OK;
  a->onCall = [&](UINT) { inner = scheduler->AddTask(b.get(), 1, 0); };
  ASSERT_EQ(scheduler->AddTask(a.get(), 1, 0), S_OK);
  Timer::RunIdleHandlers();
  EXPECT_EQ(inner, E_UNEXPECTED);
}

TEST_F(TaskSchedulerTest, DelayedTaskRunsAfterItsTimerAndRemovedOneNever) {
  testing_support::ScopedManualClock clock;
  ASSERT_EQ(scheduler->AddTask(a.get(), 1, 50), S_OK);
  ASSERT_EQ(scheduler->AddTask(b.get(), 1, 50), S_OK);
  EXPECT_EQ(scheduler->RemoveTask(b.get(), 1), S_OK);
  // The one reference left is the test's own.
  EXPECT_EQ(b->RefCount(), 1u) << "a removed task's sink is released at once";
  Timer::RunIdleHandlers();
  clock->advance(49);
  Timer::RunIdleHandlers();
  EXPECT_TRUE(a->calls.empty()) << "not due before its delay";
  // 49 + 1 = 50 ms: the timer fires inside this call but only makes the task due.
  clock->advance(1);
  EXPECT_TRUE(a->calls.empty()) << "due tasks wait for an idle pass";
  Timer::RunIdleHandlers();
  EXPECT_EQ(a->calls, std::vector<UINT>{1});
  // Well past the delay b had, so a timer left behind would show.
  clock->advance(120);
  Timer::RunIdleHandlers();
  EXPECT_TRUE(b->calls.empty());
}

}  // namespace
