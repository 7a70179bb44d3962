/*
 * Drives SinkHelper, which spreads a list of steps over a number of lanes and gathers the answers,
 * with no real service behind the steps. A logged step stores the lane that started it in a
 * StepLog and returns; the test then plays the service by calling answer() on that lane, so the
 * test decides the order of the answers. WaitingHandler turns each start and answer into an
 * outcome for the helper, while RecordingListener and RecordingObserver keep what the helper
 * reports. Everything runs inside the calling thread, so results can be checked right after an
 * answer() without waiting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kernel/sink_helper.h"
#include "shared/base_data.h"

namespace {

struct Recorded {
  LONG code;
  // Holds a reference, so a test can still read the fields after the helper has finished its run.
  ComPtr<IBaseData> data;
};

class RecordingListener final : public ComObject<RecordingListener, SingleThreadCount, ISinkHelper> {
 public:
  HRESULT OnResult(LONG code, IBaseData* data) override {
    calls.push_back({code, data});
    return S_OK;
  }
  std::vector<Recorded> calls;

 private:
  // Private, so the listener can live only on the heap under its reference count; it is created
  // through Make().
  ~RecordingListener() = default;
};

// The lanes that started each step, so the test can answer them.
struct StepLog {
  // The references keep a lane usable after the helper let it go, which the late answers rely on.
  // The index is the step's, not the lane's own LaneIndex().
  std::vector<ComPtr<CSinkHelperImpl>> lanes;  // by step
  std::vector<int> order;                      // step indices in start order
};

std::unique_ptr<SinkHelperStep> loggedStep(StepLog& log, int index, HRESULT result = S_OK) {
  // The slot is made when the step is built, not when it runs, so a step that has not started
  // leaves a null entry instead of an index out of range.
  if (int(log.lanes.size()) <= index) log.lanes.resize(std::size_t(index) + 1);
  // The lane is logged whatever `result` is, so a step built with E_FAIL still shows up in the
  // order when it is tried.
  return std::make_unique<SinkHelperFunctionStep>([&log, index, result](CSinkHelperImpl* lane) {
    log.lanes[std::size_t(index)] = lane;
    log.order.push_back(index);
    return result;
  });
}

// Waits for each answer when the start succeeded; records every answer's key in the overall
// data; `goOn` decides whether an answered lane continues.
class WaitingHandler final : public SinkHelperHandler {
 public:
  explicit WaitingHandler(bool goOn = true, bool waitAfterStart = true) : m_goOn(goOn), m_wait(waitAfterStart) {}
  void Handle(SinkHelperOutcome& outcome, bool started, const SinkHelperStartInfo& start,
              const SinkHelperResultInfo& result) override {
    // A start and an answer come through the same method; only the info that belongs to the
    // current kind is read.
    outcome.data = started ? start.overallData : result.overallData;
    if (started) {
      outcome.ok = SUCCEEDED(start.startResult);
      outcome.wait = m_wait;
      outcome.code = outcome.ok ? start.overallCode : CallbackResult::Failed;
      return;
    }
    ++answers;
    // The key becomes the field's name, so answers with keys 10, 11 and 12 leave three fields and
    // a repeated key would add none. The temporary string lives until the statement ends, long
    // enough for the call.
    if (outcome.data) outcome.data->SetDword(reinterpret_cast<LPCWSTR>(QString::number(result.key).utf16()), 1);
    // A success keeps the overall code reached so far, so it cannot hide an earlier failure; any
    // other code replaces it.
    outcome.code = result.code == CallbackResult::Success ? result.overallCode : result.code;
    outcome.ok = m_goOn;
  }
  int answers = 0;

 private:
  bool m_goOn;
  bool m_wait;
};

class RecordingObserver final : public SinkHelperObserver {
 public:
  explicit RecordingObserver(std::vector<std::pair<LONG, bool>>& log) : m_log(log) {}
  void Notify(LONG code, DWORD, IBaseData*, SinkHelper*, bool final) override { m_log.emplace_back(code, final); }

 private:
  std::vector<std::pair<LONG, bool>>& m_log;
};

// Answers as a service would, through the keyed interface and without data. S_OK is expected even
// where the helper ignores the answer, so callers must check the listener to see its effect.
void answer(CSinkHelperImpl* lane, LONG code, DWORD key) {
  ComPtr<IKeyedCallbackSink3> sink;
  ASSERT_EQ(lane->QueryInterface(uuidof<IKeyedCallbackSink3>(), sink.PutVoid()), S_OK);
  EXPECT_EQ(sink->OnResult(code, key, nullptr), S_OK);
}

TEST(SinkHelper, ThreeStepsOverFiveLanesFinishAfterThreeAnswers) {
  SinkHelper helper;
  helper.Init(5);
  StepLog log;
  const auto handler = std::make_shared<WaitingHandler>();
  // Three steps for five lanes: the last two lanes find no step, and must not keep the run from
  // finishing.
  for (int i = 0; i < 3; ++i) helper.AddStep(SinkHelper::kAnyLane, loggedStep(log, i), handler);
  std::vector<std::pair<LONG, bool>> observed;
  helper.SetObserver(std::make_unique<RecordingObserver>(observed));
  const auto listener = RecordingListener::Make();
  helper.AddListener(listener.get());
  helper.AddListener(listener.get());

  ASSERT_TRUE(helper.Start());
  ASSERT_EQ(log.order, (std::vector<int>{0, 1, 2}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(log.lanes[std::size_t(i)]->LaneIndex(), i);

  // Step 1 is answered before step 0, so the end of the run must depend on the number of open
  // answers and not on their order.
  answer(log.lanes[1].get(), CallbackResult::Success, 11);
  answer(log.lanes[0].get(), CallbackResult::Success, 10);
  EXPECT_TRUE(listener->calls.empty());
  EXPECT_TRUE(helper.IsRunning());
  answer(log.lanes[2].get(), CallbackResult::Success, 12);

  ASSERT_EQ(listener->calls.size(), 1u);  // added twice, told once
  EXPECT_EQ(listener->calls[0].code, CallbackResult::Success);
  ASSERT_TRUE(listener->calls[0].data);
  INT fields = 0;
  ASSERT_EQ(listener->calls[0].data->GetCount(&fields), S_OK);
  EXPECT_EQ(fields, 3);
  EXPECT_EQ(observed, (std::vector<std::pair<LONG, bool>>{{-2, false}, {-2, false}, {-2, false}, {-2, true}}));
  EXPECT_FALSE(helper.IsRunning());
  EXPECT_EQ(helper.LaneCount(), 0);

  // A late answer to a lane the helper let go is ignored.
  answer(log.lanes[0].get(), CallbackResult::Success, 10);
  EXPECT_EQ(listener->calls.size(), 1u);
}

TEST(SinkHelper, StepRefusedAtStartTellsNobody) {
  SinkHelper helper;
  helper.Init(1);
  StepLog log;
  helper.AddStep(SinkHelper::kAnyLane, loggedStep(log, 0, E_FAIL), std::make_shared<WaitingHandler>());
  const auto listener = RecordingListener::Make();
  helper.AddListener(listener.get());
  EXPECT_FALSE(helper.Start());
  EXPECT_FALSE(helper.IsRunning());
  EXPECT_TRUE(listener->calls.empty());
  // The one reference left is the test's own.
  EXPECT_EQ(listener->RefCount(), 1u);  // released by the helper
}

TEST(SinkHelper, NoStepsOrNoLanesDoNotStart) {
  SinkHelper noSteps;
  noSteps.Init(3);
  EXPECT_FALSE(noSteps.Start());
  SinkHelper noLanes;
  noLanes.Init(0);
  StepLog log;
  // A step is present here, so the missing lanes alone must stop the start; the empty order shows
  // that the step was not even tried.
  noLanes.AddStep(SinkHelper::kAnyLane, loggedStep(log, 0), std::make_shared<WaitingHandler>());
  EXPECT_FALSE(noLanes.Start());
  EXPECT_TRUE(log.order.empty());
}

TEST(SinkHelper, LaneFilterAndAnsweredLaneTakesNextStep) {
  SinkHelper helper;
  helper.Init(2);
  StepLog log;
  const auto handler = std::make_shared<WaitingHandler>();
  helper.AddStep(1, loggedStep(log, 0), handler);  // only lane 1
  helper.AddStep(SinkHelper::kAnyLane, loggedStep(log, 1), handler);
  helper.AddStep(SinkHelper::kAnyLane, loggedStep(log, 2), handler);
  ASSERT_TRUE(helper.Start());
  // Lane 0 skips step 0 and takes step 1; lane 1 takes step 0.
  EXPECT_EQ(log.lanes[1]->LaneIndex(), 0);
  // Step and lane numbers cross over: step 0 waits for lane 1 while lane 0, served first, has
  // already taken step 1. That gives the start order 1, 0.
  EXPECT_EQ(log.lanes[0]->LaneIndex(), 1);
  EXPECT_EQ(log.order, (std::vector<int>{1, 0}));
  // Lane 0's answer starts step 2 on lane 0 inside the same call.
  answer(log.lanes[1].get(), CallbackResult::Success, 1);
  EXPECT_EQ(log.order, (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(log.lanes[2]->StepIndex(), 2);
  // Step 0 on lane 1 and step 2 on lane 0 are still unanswered, so the run is ended by hand.
  helper.Reset();
}

TEST(SinkHelper, EmptyOverallDataReachesListenersAsNullAndUnkeyedAnswerHasKeyZero) {
  // Writes nothing into the overall data, which therefore stays without fields, and passes the
  // answer's code on unchanged.
  class NoDataHandler final : public SinkHelperHandler {
   public:
    void Handle(SinkHelperOutcome& outcome, bool started, const SinkHelperStartInfo& start,
                const SinkHelperResultInfo& result) override {
      outcome.ok = true;
      outcome.wait = started;
      outcome.code = started ? start.overallCode : result.code;
      outcome.data = started ? start.overallData : result.overallData;
      if (!started) key = result.key;
    }
    // Starts at a value other than 0, so that the expected 0 can only come from an answer.
    DWORD key = 99;
  };
  SinkHelper helper;
  helper.Init(1);
  StepLog log;
  const auto handler = std::make_shared<NoDataHandler>();
  helper.AddStep(SinkHelper::kAnyLane, loggedStep(log, 0), handler);
  const auto listener = RecordingListener::Make();
  helper.AddListener(listener.get());
  ASSERT_TRUE(helper.Start());
  ComPtr<ISinkHelper> unkeyed;
  ASSERT_EQ(log.lanes[0]->QueryInterface(uuidof<ISinkHelper>(), unkeyed.PutVoid()), S_OK);
  EXPECT_EQ(unkeyed->OnResult(CallbackResult::ServerError, nullptr), S_OK);
  EXPECT_EQ(handler->key, 0u);
  ASSERT_EQ(listener->calls.size(), 1u);
  EXPECT_EQ(listener->calls[0].code, CallbackResult::ServerError);
  EXPECT_FALSE(listener->calls[0].data);
}

TEST(SinkHelper, ResetDuringARunTellsListenersCancelled) {
  SinkHelper helper;
  helper.Init(1);
  StepLog log;
  helper.AddStep(SinkHelper::kAnyLane, loggedStep(log, 0), std::make_shared<WaitingHandler>());
  const auto listener = RecordingListener::Make();
  helper.AddListener(listener.get());
  ASSERT_TRUE(helper.Start());
  // Init on a running helper first ends that run, which is why the listener hears of it here
  // without a call to Reset.
  helper.Init(2);
  ASSERT_EQ(listener->calls.size(), 1u);
  EXPECT_EQ(listener->calls[0].code, CallbackResult::Cancelled);
  answer(log.lanes[0].get(), CallbackResult::Success, 1);  // ignored
  EXPECT_EQ(listener->calls.size(), 1u);
}

TEST(SinkHelper, AnswerFromInsideStartAndDuplicateAnswers) {
  SinkHelper helper;
  helper.Init(1);
  const auto handler = std::make_shared<WaitingHandler>();
  int starts = 0;
  // Both answers arrive before the step's function has returned, so the helper must accept an
  // answer for a step whose start result it does not know yet.
  helper.AddStep(SinkHelper::kAnyLane, std::make_unique<SinkHelperFunctionStep>([&starts](CSinkHelperImpl* lane) {
                   ++starts;
                   answer(lane, CallbackResult::Success, 5);
                   answer(lane, CallbackResult::Success, 6);  // a second answer counts nowhere
                   return S_OK;
                 }),
                 handler);
  const auto listener = RecordingListener::Make();
  helper.AddListener(listener.get());
  EXPECT_TRUE(helper.Start());
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(handler->answers, 1);
  ASSERT_EQ(listener->calls.size(), 1u);
  EXPECT_EQ(listener->calls[0].code, CallbackResult::Success);
}

TEST(SinkHelper, FailingAnswerEndsTheLaneAndTheOverallCodeCarriesIt) {
  SinkHelper helper;
  helper.Init(1);
  StepLog log;
  // With goOn false the handler reports ok as false for the answer, which ends the lane although
  // step 1 is still in the list.
  const auto handler = std::make_shared<WaitingHandler>(/*goOn=*/false);
  helper.AddStep(SinkHelper::kAnyLane, loggedStep(log, 0), handler);
  helper.AddStep(SinkHelper::kAnyLane, loggedStep(log, 1), handler);
  const auto listener = RecordingListener::Make();
  helper.AddListener(listener.get());
  ASSERT_TRUE(helper.Start());
  answer(log.lanes[0].get(), CallbackResult::TimeOut, 1);
  EXPECT_EQ(log.order, (std::vector<int>{0}));  // the lane stopped: step 1 never ran
  ASSERT_EQ(listener->calls.size(), 1u);
  EXPECT_EQ(listener->calls[0].code, CallbackResult::TimeOut);
}

}  // namespace
