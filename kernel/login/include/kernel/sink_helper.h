// The sink helper: runs a list of asynchronous steps over a fixed number of parallel lanes and
// folds their answers into one overall result, told to an observer and to listeners when
// every lane that received a step has finished. Each lane has its own call-back object
// (CSinkHelperImpl) that the step hands to the answering manager. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "interfaces/callback_sinks.h"
#include "port/visibility.h"
#include "shared/base_data.h"

class SinkHelper;
class CSinkHelperImpl;

inline constexpr CLSID CLSID_CSinkHelperImpl = "{FF0233FD-A0AA-4AFD-A4BB-76B5F18733AE}"_guid;

// What a handler decides. ok false: the lane stops. ok and wait: the lane waits for the step's
// answer. ok without wait: the lane goes on to its next step at once.
struct SinkHelperOutcome {
  bool ok = false;
  bool wait = false;
  LONG code = CallbackResult::Success;  // becomes the overall code
  ComPtr<IBaseData> data;               // becomes the overall data
};

struct SinkHelperStartInfo {
  SinkHelper* helper = nullptr;
  LONG overallCode = CallbackResult::Success;
  ComPtr<IBaseData> overallData;
  HRESULT startResult = S_OK;  // phase 1 only
};

struct SinkHelperResultInfo {
  SinkHelper* helper = nullptr;
  LONG overallCode = CallbackResult::Success;
  ComPtr<IBaseData> overallData;
  // The answer (phase 0 only).
  LONG code = CallbackResult::Success;
  ComPtr<IBaseData> data;
  DWORD key = 0;
};

// One step: sends its request with the lane's call-back object as the request's sink.
class ZV_TEST_API SinkHelperStep {
 public:
  virtual ~SinkHelperStep();
  virtual HRESULT Start(CSinkHelperImpl* lane) = 0;
};

// Judges a step after its start (phase 1) and after its answer (phase 0).
class ZV_TEST_API SinkHelperHandler {
 public:
  virtual ~SinkHelperHandler();
  virtual void Handle(SinkHelperOutcome& outcome, bool started, const SinkHelperStartInfo& start,
                      const SinkHelperResultInfo& result) = 0;
};

class ZV_TEST_API SinkHelperObserver {
 public:
  // Every answer (final false, the answer's own code, key and data) before its handler runs,
  // and the overall result once at the end (final true, key 0).
  virtual void Notify(LONG code, DWORD key, IBaseData* data, SinkHelper* helper, bool final) = 0;
  virtual ~SinkHelperObserver();
};

// A step made from a function.
class ZV_TEST_API SinkHelperFunctionStep final : public SinkHelperStep {
 public:
  explicit SinkHelperFunctionStep(std::function<HRESULT(CSinkHelperImpl*)> start);
  ~SinkHelperFunctionStep() override;
  HRESULT Start(CSinkHelperImpl* lane) override;

 private:
  std::function<HRESULT(CSinkHelperImpl*)> m_start;
};

class ZV_TEST_API SinkHelper {
 public:
  static constexpr int kAnyLane = -1;

  SinkHelper();
  SinkHelper(const SinkHelper&) = delete;
  SinkHelper& operator=(const SinkHelper&) = delete;
  virtual ~SinkHelper();

  // Resets, then makes `laneCount` lanes (none for 0 or less).
  void Init(int laneCount);
  // Appends a step that lane `lane` (or any lane, kAnyLane) may run. One handler may serve
  // several steps.
  void AddStep(int lane, std::unique_ptr<SinkHelperStep> step, std::shared_ptr<SinkHelperHandler> handler);
  void SetObserver(std::unique_ptr<SinkHelperObserver> observer);
  // A listener hears the overall result once; null is ignored, a listener joins once.
  void AddListener(ISinkHelper* listener);
  // Starts every lane on its first step. False when no step waits for an answer: the helper
  // has then been reset and nobody was told (the owner reports the failure to its caller).
  bool Start();
  // The answer of the step at `stepIndex`, run by lane `lane` (called by the lane objects).
  void OnSubResult(int stepIndex, int lane, LONG code, DWORD key, IBaseData* data);
  // Ends any run and frees what it held. Listeners of a run that had not finished hear -6.
  void Reset();

  bool IsRunning() const { return m_running; }
  int LaneCount() const { return int(m_lanes.size()); }
  LONG OverallCode() const { return m_overallCode; }
  IBaseData* OverallData() const { return m_overallData.get(); }

 private:
  struct Entry {
    int laneFilter;  // kAnyLane, a lane index, or kTaken
    std::unique_ptr<SinkHelperStep> step;
    std::shared_ptr<SinkHelperHandler> handler;
  };
  enum class LaneState { Idle, Starting, Waiting };
  struct DeferredAnswer {
    LONG code;
    DWORD key;
    ComPtr<IBaseData> data;
  };
  struct Lane {
    ComPtr<CSinkHelperImpl> sink;
    LaneState state = LaneState::Idle;
    std::unique_ptr<DeferredAnswer> deferred;  // an answer given from inside its step's Start
  };
  static constexpr int kTaken = -2;

  // Runs lane `lane` on its next steps until one waits or none is left.
  void AdvanceLane(int lane);
  SinkHelperOutcome RunStep(int entry, int lane);
  // Observer, handler (phase 0) and the overall result; true when the lane goes on.
  bool TakeAnswer(int entry, LONG code, DWORD key, IBaseData* data);
  void LaneFinished(int lane);
  void ApplyOutcome(const SinkHelperOutcome& outcome);
  void Finish();
  void ReleaseRun();

  bool m_running = false;
  bool m_starting = false;
  bool m_answered = false;
  int m_outstanding = 0;
  std::vector<Lane> m_lanes;
  std::vector<ComPtr<ISinkHelper>> m_listeners;
  std::vector<Entry> m_steps;
  std::unique_ptr<SinkHelperObserver> m_observer;
  LONG m_overallCode = CallbackResult::Success;
  ComPtr<IBaseData> m_overallData;
};

// The call-back object of one lane. Answers that reach it after its sink helper let it go are
// ignored.
class ZV_TEST_API CSinkHelperImpl final
    : public ComObject<CSinkHelperImpl, SingleThreadCount, ISinkHelper, IKeyedCallbackSink, IKeyedCallbackSink2,
                       IKeyedCallbackSink3> {
 public:
  static ComPtr<CSinkHelperImpl> Create(SinkHelper* helper = nullptr, int lane = -1);

  HRESULT OnResult(LONG code, IBaseData* data) override;
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override;

  int LaneIndex() const { return m_lane; }
  int StepIndex() const { return m_step; }

 private:
  friend class SinkHelper;
  friend class ComObject;
  CSinkHelperImpl(SinkHelper* helper, int lane) : m_helper(helper), m_lane(lane) {}
  ~CSinkHelperImpl() override;

  SinkHelper* m_helper;
  int m_lane;
  int m_step = -1;
};
