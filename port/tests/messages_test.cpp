#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <QFile>
#include <QThread>

#include "port/messages.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"

using testing_support::runUntil;

namespace {

constexpr UINT kRecord = WM_USER + 1;
constexpr UINT kAnswer = WM_USER + 2;

// What the window procedure saw, read back through the window's user data.
struct Record {
  QThread* mainThread = QThread::currentThread();
  std::vector<std::pair<WPARAM, LPARAM>> posts;
  bool offMainThread = false;
  int timerFirings = 0;
  int killAfter = 0;
  UINT_PTR timerSeen = 0;
};

LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* record = reinterpret_cast<Record*>(GetWindowLongPtr(window, GWLP_USERDATA));
  if (!record) return 0;
  if (QThread::currentThread() != record->mainThread) record->offMainThread = true;
  switch (message) {
    case kRecord:
      record->posts.emplace_back(wParam, lParam);
      return 0;
    case kAnswer:
      return LRESULT(wParam * 2 + 1);
    case WM_TIMER:
      record->timerSeen = wParam;
      if (++record->timerFirings == record->killAfter) KillTimer(window, wParam);
      return 0;
  }
  return 0;
}

class MessageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { window = CreateMessageWindow(u"TestMessageWindow", recordingProc, &record); }
  void TearDown() override { DestroyWindow(window); }

  Record record;
  HWND window = nullptr;
};

TEST_F(MessageWindowTest, PostsFromWorkersArriveOnMainThreadInEachThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 200;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([this, t] {
      for (int i = 0; i < kPerThread; ++i) ASSERT_TRUE(PostMessage(window, kRecord, WPARAM(t), LPARAM(i)));
    });
  for (auto& w : workers) w.join();

  ASSERT_TRUE(runUntil([&] { return record.posts.size() == kThreads * kPerThread; }));
  EXPECT_FALSE(record.offMainThread);
  std::vector<LPARAM> next(kThreads, 0);
  for (const auto& [thread, seq] : record.posts) {
    EXPECT_EQ(seq, next[thread]) << "thread " << thread;
    next[thread] = seq + 1;
  }
}

// The program's timers, on Qt timers (tests otherwise use the hand-driven clock).
TEST_F(MessageWindowTest, TimerRunsOnQtTimersUntilKilledFromItsOwnCallback) {
  record.killAfter = 3;
  ASSERT_EQ(SetTimer(window, 77, 5), 77u);
  ASSERT_TRUE(runUntil([&] { return record.timerFirings >= 3; }));
  EXPECT_EQ(record.timerSeen, 77u);
  EXPECT_FALSE(KillTimer(window, 77));  // already gone
}

TEST_F(MessageWindowTest, SendOnMainThreadIsSynchronous) {
  EXPECT_EQ(SendMessage(window, kAnswer, 20, 0), 41);
  SendMessage(window, kRecord, 1, 2);
  ASSERT_EQ(record.posts.size(), 1u);  // handled before SendMessage returned
}

TEST_F(MessageWindowTest, SendFromWorkerWaitsForMainThreadResult) {
  LRESULT result = 0;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    result = SendMessage(window, kAnswer, 10, 0);
    done = true;
  });
  ASSERT_TRUE(runUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(result, 21);
  EXPECT_FALSE(record.offMainThread);
}

TEST(MessageWindow, DestroyedWindowRefusesPostsAndReleasesSenders) {
  Record record;
  HWND window = CreateMessageWindow(u"Doomed", recordingProc, &record);
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(FindMessageWindow(u"doomed"), window);
  ASSERT_TRUE(PostMessage(window, kRecord, 1, 1));
  ASSERT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(PostMessage(window, kRecord, 2, 2));
  EXPECT_EQ(SendMessage(window, kAnswer, 1, 0), 0);
  EXPECT_EQ(SetTimer(window, 1, 10), 0u);
  port::DeliverPostedMessages();
  EXPECT_TRUE(record.posts.empty());  // the queued post died with the window
}

// True once the thread sleeps (state 'S' in its stat line), as a sender waiting for its
// answer does.
bool threadSleeps(DWORD tid) {
  QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype nameEnd = line.lastIndexOf(')');
  return nameEnd >= 0 && line.mid(nameEnd + 2, 1) == "S";
}

// The window is deleted at once when destroyed from outside its procedure: a sender still
// waiting on it is released without the event loop running.
TEST(MessageWindow, DestroyedFromOutsideGoesWithoutTheEventLoop) {
  Record record;
  HWND window = CreateMessageWindow(u"GoneAtOnce", recordingProc, &record);
  std::promise<LRESULT> answer;
  auto answered = answer.get_future();
  std::atomic<DWORD> senderThread{0};
  std::thread worker([&] {
    senderThread = GetCurrentThreadId();
    answer.set_value(SendMessage(window, kAnswer, 1, 0));
  });
  // Waits (without running events) until the send is queued and its sender asleep.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((senderThread == 0 || !threadSleeps(senderThread)) && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::yield();
  ASSERT_TRUE(DestroyWindow(window));
  const bool released = answered.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!released) runUntil([&] { return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  worker.join();
  EXPECT_TRUE(released);
  EXPECT_EQ(answered.get(), 0);
}

// A procedure that destroys its own window and then still works on it (its caller returns
// through the window object), reached in each way a procedure runs.
constexpr UINT kDestroySelf = WM_USER + 3;
int g_afterDestroy = 0;

LRESULT selfDestroyingProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
  if (message == kDestroySelf || message == WM_TIMER || (message == WM_CREATE && lParam == 0 && g_afterDestroy < 0)) {
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(SendMessage(window, kDestroySelf, 0, 0), 0);  // gone for every later call
    ++g_afterDestroy;
  }
  return 7;
}

TEST(MessageWindow, DestroyedFromInsideItsProcedureGoesAfterTheCall) {
  g_afterDestroy = 0;
  HWND direct = CreateMessageWindow(u"SelfDirect", selfDestroyingProc);
  EXPECT_EQ(SendMessage(direct, kDestroySelf, 0, 0), 7);
  EXPECT_EQ(g_afterDestroy, 1);

  HWND posted = CreateMessageWindow(u"SelfPosted", selfDestroyingProc);
  ASSERT_TRUE(PostMessage(posted, kDestroySelf, 0, 0));
  ASSERT_TRUE(runUntil([] { return g_afterDestroy == 2; }));

  testing_support::ScopedManualClock clock;
  HWND timed = CreateMessageWindow(u"SelfTimed", selfDestroyingProc);
  ASSERT_EQ(SetTimer(timed, 5, 1), 5u);
  clock->advance(1);
  EXPECT_EQ(g_afterDestroy, 3);
  clock->advance(20);  // its timer went with it; the leak check sees no window left
  EXPECT_EQ(g_afterDestroy, 3);
}

TEST(MessageWindow, DestroyedWhileBeingCreatedGivesNoWindow) {
  g_afterDestroy = -1;
  EXPECT_EQ(CreateMessageWindow(u"Stillborn", selfDestroyingProc), nullptr);
  EXPECT_EQ(g_afterDestroy, 0);
  EXPECT_EQ(FindMessageWindow(u"Stillborn"), nullptr);
}

TEST(MessageWindow, RegisteredMessagesAreStablePerName) {
  const UINT a = RegisterWindowMessage(u"g_CLSIDAppCenter");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage(u"G_CLSIDAPPCENTER"), a);
  EXPECT_NE(RegisterWindowMessage(u"another"), a);
}

}  // namespace
