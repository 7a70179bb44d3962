/*
 * Runs queued asynchronous steps over several parallel lanes and reports one overall result. A
 * lane takes the first free step that suits it and passes its own sink to the step's start. The
 * answer returns through that sink and OnSubResult to the step's handler, which decides whether
 * the lane goes on. Code and data pass from handler to handler and are shared by all lanes. Call
 * Init before adding steps, observer or listeners, because its reset drops them. Once the last
 * lane is done, Finish empties the helper and then reports.
 */
#include "kernel/sink_helper.h"

#include <algorithm>

#include "shared/base_data.h"

SinkHelperStep::~SinkHelperStep() = default;
SinkHelperHandler::~SinkHelperHandler() = default;
SinkHelperObserver::~SinkHelperObserver() = default;

SinkHelperFunctionStep::SinkHelperFunctionStep(std::function<HRESULT(CSinkHelperImpl*)> start)
    : m_start(std::move(start)) {}
SinkHelperFunctionStep::~SinkHelperFunctionStep() = default;
// An empty function counts as a failed start; RunStep passes the E_FAIL to the handler as
// startResult.
HRESULT SinkHelperFunctionStep::Start(CSinkHelperImpl* lane) { return m_start ? m_start(lane) : E_FAIL; }

SinkHelper::SinkHelper() { Reset(); }

// Destroying a helper in mid-run gives its listeners Cancelled and unhooks the lane sinks, so
// answers that come later are dropped.
SinkHelper::~SinkHelper() { Reset(); }

void SinkHelper::Init(int laneCount) {
  Reset();
  // Without lanes no step can run, and Start then returns false.
  if (laneCount <= 0) return;
  m_lanes.resize(std::size_t(laneCount));
  for (int i = 0; i < laneCount; ++i) m_lanes[std::size_t(i)].sink = CSinkHelperImpl::Create(this, i);
  m_running = false;
  m_overallCode = CallbackResult::Success;
}

void SinkHelper::AddStep(int lane, std::unique_ptr<SinkHelperStep> step, std::shared_ptr<SinkHelperHandler> handler) {
  if (!step || !handler) return;
  m_steps.push_back(Entry{lane, std::move(step), std::move(handler)});
}

// Serves one run only: Finish moves the observer out and Reset destroys it, so set it again for
// the next run.
void SinkHelper::SetObserver(std::unique_ptr<SinkHelperObserver> observer) { m_observer = std::move(observer); }

void SinkHelper::AddListener(ISinkHelper* listener) {
  if (!listener) return;
  const bool known = std::any_of(m_listeners.begin(), m_listeners.end(),
                                 [listener](const ComPtr<ISinkHelper>& held) { return held.get() == listener; });
  if (!known) m_listeners.emplace_back(listener);
}

// False means that no step waited for an answer: the listeners are dropped without a call, and the
// caller has to carry on by itself.
bool SinkHelper::Start() {
  m_overallCode = CallbackResult::Success;
  m_overallData.reset();
  (void)BaseData::CreateData(m_overallData.Put());
  m_running = true;
  m_answered = false;
  m_outstanding = int(m_lanes.size());
  // Keeps LaneFinished from calling Finish during the loop, because only the code after it can
  // tell an answered run from one in which nothing waited.
  m_starting = true;
  for (int lane = 0; lane < int(m_lanes.size()) && m_running; ++lane) AdvanceLane(lane);
  m_starting = false;
  if (!m_running) return true;  // a listener ended or restarted the helper from inside a step
  if (m_outstanding != 0) return true;
  // Every lane is done already. When answers came (from inside the steps' starts) the run
  // finished normally; when no step ever waited, nobody is told.
  if (m_answered) {
    Finish();
    return true;
  }
  // Cleared before Reset, which would otherwise report Cancelled to the listeners.
  m_running = false;
  Reset();
  return false;
}

// Runs steps in this lane until one waits, one fails or none is left. Steps go in the order they
// were added: with two lanes and steps A, B and C for any lane, lane 0 waits on A and lane 1 on B,
// and whichever is answered first takes C.
void SinkHelper::AdvanceLane(int lane) {
  Lane& state = m_lanes[std::size_t(lane)];
  for (std::size_t i = 0; i < m_steps.size(); ++i) {
    Entry& entry = m_steps[i];
    if (entry.laneFilter != kAnyLane && entry.laneFilter != lane) continue;
    // Marked before the start, so that another lane advancing meanwhile does not take the same
    // step.
    entry.laneFilter = kTaken;
    state.sink->m_step = int(i);
    // In this state OnSubResult stores an answer instead of handling it, since the handler has not
    // yet said whether to wait for one.
    state.state = LaneState::Starting;
    const SinkHelperOutcome outcome = RunStep(int(i), lane);
    if (!m_running) return;  // reset from inside the step
    Lane& after = m_lanes[std::size_t(lane)];
    if (!outcome.ok) break;
    if (!outcome.wait) {
      after.deferred.reset();  // the handler did not want the answer
      continue;
    }
    after.state = LaneState::Waiting;
    if (!after.deferred) return;
    // The step answered inside its start: take that answer now.
    const std::unique_ptr<DeferredAnswer> answer = std::move(after.deferred);
    // Idle before the answer is handled, so a further answer from the same step is ignored.
    after.state = LaneState::Idle;
    if (!TakeAnswer(int(i), answer->code, answer->key, answer->data.get())) break;
    if (!m_running) return;
  }
  LaneFinished(lane);
}

// Starts the step and lets its handler judge the start. If the step reset the helper, the handler
// is not asked and AdvanceLane leaves without reading the outcome.
SinkHelperOutcome SinkHelper::RunStep(int entry, int lane) {
  SinkHelperStartInfo start{this, m_overallCode, m_overallData, S_OK};
  const SinkHelperResultInfo result{this, m_overallCode, m_overallData, CallbackResult::Success, nullptr, 0};
  // Local owners keep the step and its handler alive should the step reset the helper.
  const std::shared_ptr<SinkHelperHandler> handler = m_steps[std::size_t(entry)].handler;
  const ComPtr<CSinkHelperImpl> sink = m_lanes[std::size_t(lane)].sink;
  start.startResult = m_steps[std::size_t(entry)].step->Start(sink.get());
  SinkHelperOutcome outcome;
  if (!m_running) return outcome;
  handler->Handle(outcome, true, start, result);
  ApplyOutcome(outcome);
  return outcome;
}

// Tells the observer first, then asks the handler with its start flag false. The return value says
// whether the lane may take another step.
bool SinkHelper::TakeAnswer(int entry, LONG code, DWORD key, IBaseData* data) {
  m_answered = true;
  if (m_observer) m_observer->Notify(code, key, data, this, false);
  const SinkHelperStartInfo start{this, m_overallCode, m_overallData, S_OK};
  const SinkHelperResultInfo result{this, m_overallCode, m_overallData, code, data, key};
  const std::shared_ptr<SinkHelperHandler> handler = m_steps[std::size_t(entry)].handler;
  SinkHelperOutcome outcome;
  handler->Handle(outcome, false, start, result);
  ApplyOutcome(outcome);
  return outcome.ok;
}

void SinkHelper::ApplyOutcome(const SinkHelperOutcome& outcome) {
  // Replaces rather than merges: with several lanes, the handler that ran last decides what the
  // listeners get.
  m_overallCode = outcome.code;
  m_overallData = outcome.data;
}

void SinkHelper::OnSubResult(int stepIndex, int lane, LONG code, DWORD key, IBaseData* data) {
  if (!m_running || lane < 0 || lane >= int(m_lanes.size())) return;
  Lane& state = m_lanes[std::size_t(lane)];
  // The sink sends its own step index, which is -1 once the lane has finished, so late answers
  // stop here.
  if (stepIndex < 0 || stepIndex != state.sink->m_step) return;
  if (state.state == LaneState::Starting) {
    if (!state.deferred) state.deferred.reset(new DeferredAnswer{code, key, data});
    return;
  }
  // Only the answer the lane waits for counts; a second answer of a step is dropped.
  if (state.state != LaneState::Waiting) return;
  state.state = LaneState::Idle;
  if (!TakeAnswer(stepIndex, code, key, data)) {
    // After a reset there is no lane left to finish.
    if (m_running) LaneFinished(lane);
    return;
  }
  if (m_running) AdvanceLane(lane);
}

void SinkHelper::LaneFinished(int lane) {
  Lane& state = m_lanes[std::size_t(lane)];
  state.state = LaneState::Idle;
  state.sink->m_step = -1;
  state.deferred.reset();
  --m_outstanding;
  if (m_outstanding == 0 && !m_starting) Finish();
}

void SinkHelper::Finish() {
  if (m_overallData) {
    INT count = 0;
    // Start creates an empty data object, so when nothing was put into it the listeners get null.
    if (FAILED(m_overallData->GetCount(&count)) || count == 0) m_overallData.reset();
  }
  // The run ends before anybody is told, so that a listener may start the next one.
  const LONG code = m_overallCode;
  const ComPtr<IBaseData> data = m_overallData;
  std::unique_ptr<SinkHelperObserver> observer = std::move(m_observer);
  std::vector<ComPtr<ISinkHelper>> listeners;
  // Taken out before Reset, which would drop them; the loop below then reads only locals, even if
  // a listener sets up a new run.
  listeners.swap(m_listeners);
  m_running = false;
  Reset();
  if (observer) observer->Notify(code, 0, data.get(), this, true);
  for (const ComPtr<ISinkHelper>& listener : listeners) (void)listener->OnResult(code, data.get());
}

// Steps may still hold a lane's sink after the run, so each sink is cut off from the helper here.
// The vectors are swapped out first, so destructors that call back find them empty.
void SinkHelper::ReleaseRun() {
  std::vector<Lane> lanes;
  lanes.swap(m_lanes);
  for (Lane& lane : lanes) {
    lane.sink->m_helper = nullptr;
    lane.sink->m_step = -1;
  }
  std::vector<Entry> steps;
  steps.swap(m_steps);
  m_observer.reset();
  m_overallCode = CallbackResult::Success;
  m_outstanding = 0;
  m_starting = false;
}

void SinkHelper::Reset() {
  // Remembered before the flag is cleared, since only a running helper owes its listeners an
  // answer.
  const bool abandoned = m_running;
  m_running = false;
  std::vector<ComPtr<ISinkHelper>> listeners;
  listeners.swap(m_listeners);
  ReleaseRun();
  // Every caller hears one answer: a run given up before its end reports "cancelled".
  if (abandoned)
    for (const ComPtr<ISinkHelper>& listener : listeners) (void)listener->OnResult(CallbackResult::Cancelled, nullptr);
}

ComPtr<CSinkHelperImpl> CSinkHelperImpl::Create(SinkHelper* helper, int lane) {
  return ComPtr<CSinkHelperImpl>(new CSinkHelperImpl(helper, lane));
}

CSinkHelperImpl::~CSinkHelperImpl() = default;

// An answer without a key is passed on with key 0.
HRESULT CSinkHelperImpl::OnResult(LONG code, IBaseData* data) { return OnResult(code, 0, data); }

HRESULT CSinkHelperImpl::OnResult(LONG code, DWORD key, IBaseData* data) {
  // The helper may let this lane go while it handles the answer.
  const ComPtr<CSinkHelperImpl> self(this);
  if (m_helper) m_helper->OnSubResult(m_step, m_lane, code, key, data);
  return S_OK;
}
