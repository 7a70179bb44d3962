/*
 * Runs sink call-backs one at a time from idle calls of the timer service. A task is held in two
 * maps, by sink and id for callers and by ticket for its one-time timer. The timer, or a delay of
 * zero, makes it due, and an idle call then runs the first due task in key order. Finished and
 * removed tasks are marked done and swept once no other scheduler step is on the stack, which
 * m_busy tracks: -1 at rest, 0 inside one step, higher when nested.
 */
#include "task_scheduler.h"

#include <QAbstractEventDispatcher>
#include <QThread>

namespace services {

// Forwards OnTimer to a member of the scheduler until the scheduler detaches it.
class CIMTaskScheduler::Adapter : public ComObject<Adapter, SingleThreadCount, ITimerSink> {
 public:
  using Member = void (CIMTaskScheduler::*)(UINT);
  Adapter(CIMTaskScheduler* owner, Member member) : m_owner(owner), m_member(member) {}

  HRESULT OnTimer(UINT id) override {
    // The timer service may still hold an adapter after the scheduler is gone; a late call ends
    // here.
    if (!m_owner || !m_member) return 0;
    (m_owner->*m_member)(id);
    return S_OK;
  }
  void Detach() {
    m_owner = nullptr;
    m_member = nullptr;
  }

 private:
  CIMTaskScheduler* m_owner;
  Member m_member;

 protected:
  ~Adapter() = default;
};

CIMTaskScheduler::CIMTaskScheduler()
    : m_delaySink(Adapter::Make(this, &CIMTaskScheduler::OnDelayDone)),
      m_runSink(Adapter::Make(this, &CIMTaskScheduler::RunOneTask)),
      m_nothingSink(Adapter::Make(nullptr, nullptr)) {}

CIMTaskScheduler::~CIMTaskScheduler() {
  for (Adapter* adapter : {m_delaySink.get(), m_runSink.get(), m_nothingSink.get()}) adapter->Detach();
  m_delaySink.reset();
  m_runSink.reset();
  m_nothingSink.reset();
  m_tickets.clear();
  m_tasks.clear();
}

HRESULT CIMTaskScheduler::AddTask(ITimerSink* sink, UINT id, LONG delayMs) {
  if (!sink || m_tasks.count({sink, id})) return E_UNEXPECTED;
  // Refuses a task added from inside another task's call-back, where m_busy is already 0.
  if (++m_busy != 0) {
    --m_busy;
    return E_UNEXPECTED;
  }
  auto task = std::make_shared<Task>();
  task->sink = sink;
  task->sinkKey = sink;
  task->id = id;
  // Starts at 1 because the timer manager takes id 0 as matching every id of a sink, and the delay
  // timers share one sink.
  task->ticket = m_nextTicket++;
  if (delayMs > 0) {
    task->state = kWaiting;
    Timer::SetOnceTimer(static_cast<UINT>(delayMs), m_delaySink.get(), task->ticket);
  } else {
    task->state = kDue;
    // Refused while one is pending: all due tasks share one idle call.
    Timer::AddIdleHandler(m_runSink.get(), 0);
  }
  m_tasks.emplace(Key{sink, id}, task);
  m_tickets.emplace(task->ticket, task);
  --m_busy;
  return S_OK;
}

HRESULT CIMTaskScheduler::RemoveTask(ITimerSink* sink, UINT id) {
  const auto it = m_tasks.find({sink, id});
  if (it == m_tasks.end()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  it->second->sink.reset();
  it->second->state = kDone;
  CleanUp();
  return S_OK;
}

HRESULT CIMTaskScheduler::OnStart() {
  // Makes sure the timer service's window exists on this (the main) thread.
  Timer::PostCall(m_nothingSink.get(), 1);
  return S_OK;
}

HRESULT CIMTaskScheduler::OnStop() {
  m_tickets.clear();
  m_tasks.clear();
  return S_OK;
}

void CIMTaskScheduler::OnDelayDone(UINT ticket) {
  const auto it = m_tickets.find(ticket);
  // RemoveTask leaves the one-time timer running, so it can fire after its ticket was swept.
  if (it == m_tickets.end()) return;
  Task& task = *it->second;
  if (task.state != kWaiting && task.state != kDue) return;
  task.state = kDue;
  Timer::AddIdleHandler(m_runSink.get(), 0);
}

void CIMTaskScheduler::RunOneTask(UINT) {
  ++m_busy;
  Key ran{nullptr, 0};
  bool hasRun = false;
  for (const auto& [key, task] : m_tasks) {
    if (task->state != kDue) continue;
    const std::shared_ptr<Task> running = task;  // stays valid even if the call stops the scheduler
    // Copied, because OnStop during the call would free the map node that key refers to.
    ran = key;
    hasRun = true;
    running->state = kRunning;
    // Keeps the sink alive if the call-back removes its own task, which empties running->sink.
    const ComPtr<ITimerSink> sink = running->sink;
    sink->OnTimer(running->id);
    running->state = kDone;
    // Another idle pass for the message loop, so the next due task gets its turn.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread())) dispatcher->wakeUp();
    break;
  }
  if (hasRun) {
    // Looking past the key that ran is enough: earlier tasks were not due, and one that became due
    // during the call requested its own idle call in OnDelayDone.
    for (auto it = m_tasks.upper_bound(ran); it != m_tasks.end(); ++it) {
      if (it->second->state == kDue) {
        Timer::AddIdleHandler(m_runSink.get(), 0);
        break;
      }
    }
  }
  --m_busy;
  // Has to follow the decrement: from -1 CleanUp reaches 0 and sweeps, from 0 it would reach 1 and
  // leave the finished task in place.
  CleanUp();
}

void CIMTaskScheduler::CleanUp() {
  if (++m_busy == 0) {
    for (auto it = m_tickets.begin(); it != m_tickets.end();) {
      if (it->second->state != kDone) {
        ++it;
        continue;
      }
      // Uses sinkKey because RemoveTask has already emptied sink, and the map is still keyed by
      // the old pointer.
      m_tasks.erase(Key{it->second->sinkKey, it->second->id});
      it = m_tickets.erase(it);
    }
  }
  --m_busy;
}

HRESULT CreateTaskScheduler(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const ComPtr<CIMTaskScheduler> scheduler = CIMTaskScheduler::Make();
  return scheduler->QueryInterface(riid, object);
}

}  // namespace services
