// The task scheduler component, built on the timer service: a one-time timer per delayed
// task and idle calls that run one due task per pass.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "common/platform_core.h"
#include "common/timer.h"
#include "interfaces/task_scheduler.h"
#include "port/visibility.h"

namespace services {

class CIMTaskScheduler
    : public ComObject<CIMTaskScheduler, SingleThreadCount, IIMTaskScheduler, DispatchStub<IIMObject>> {
 public:
  CIMTaskScheduler();

  HRESULT AddTask(ITimerSink* sink, UINT id, LONG delayMs) override;
  HRESULT RemoveTask(ITimerSink* sink, UINT id) override;
  HRESULT OnStart() override;
  HRESULT OnStop() override;

 private:
  ~CIMTaskScheduler() override;

 private:
  enum State { kWaiting = 0, kDue = 1, kRunning = 2, kDone = 3 };
  struct Task {
    ComPtr<ITimerSink> sink;  // released as soon as the task is removed
    ITimerSink* sinkKey = nullptr;
    UINT id = 0;
    State state = kWaiting;
    DWORD ticket = 0;
  };
  using Key = std::pair<ITimerSink*, UINT>;
  struct KeyOrder {
    bool operator()(const Key& a, const Key& b) const {
      if (a.first != b.first) return std::less<ITimerSink*>()(a.first, b.first);
      return a.second < b.second;
    }
  };
  class Adapter;

  void OnDelayDone(UINT ticket);
  void RunOneTask(UINT);
  void CleanUp();

  std::map<Key, std::shared_ptr<Task>, KeyOrder> m_tasks;
  std::map<DWORD, std::shared_ptr<Task>> m_tickets;
  DWORD m_nextTicket = 1;
  LONG m_busy = -1;
  ComPtr<Adapter> m_delaySink;
  ComPtr<Adapter> m_runSink;
  ComPtr<Adapter> m_nothingSink;
};

// The class object's creator for Common's class table.
ZV_TEST_API HRESULT CreateTaskScheduler(REFIID riid, void** object);

}  // namespace services
