// Small call-back objects that forward to a function of their owner until the owner detaches
// them, so that an answer arriving after the owner went reaches nobody.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "interfaces/callback_sinks.h"
#include "interfaces/contact_status.h"
#include "interfaces/timer_sink.h"

namespace discuss {

// A keyed call-back (code, key, data), answering every keyed identifier.
class KeyedCallback final
    : public ComObject<KeyedCallback, SingleThreadCount, IKeyedCallbackSink3, IKeyedCallbackSink, IKeyedCallbackSink2> {
 public:
  using Function = std::function<void(LONG code, DWORD key, IBaseData* data)>;
  explicit KeyedCallback(Function function) : m_function(std::move(function)) {}
  void Detach() { m_function = nullptr; }
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    if (!m_function) return S_FALSE;
    const Function function = m_function;  // the owner may detach from inside
    function(code, key, data);
    return S_OK;
  }
  // The interface the keyed operations take.
  IKeyedSinkBase* Sink() { return static_cast<IKeyedCallbackSink3*>(this); }

 private:
  Function m_function;
  ~KeyedCallback() = default;
};

// An unkeyed call-back (code, data).
class ResultCallback final : public ComObject<ResultCallback, SingleThreadCount, ISinkHelper> {
 public:
  using Function = std::function<void(LONG code, IBaseData* data)>;
  explicit ResultCallback(Function function) : m_function(std::move(function)) {}
  void Detach() { m_function = nullptr; }
  HRESULT OnResult(LONG code, IBaseData* data) override {
    if (!m_function) return S_FALSE;
    const Function function = m_function;
    function(code, data);
    return S_OK;
  }

 private:
  Function m_function;
  ~ResultCallback() = default;
};

class TimerCallback final : public ComObject<TimerCallback, SingleThreadCount, ITimerSink> {
 public:
  using Function = std::function<void(UINT id)>;
  explicit TimerCallback(Function function) : m_function(std::move(function)) {}
  void Detach() { m_function = nullptr; }
  HRESULT OnTimer(UINT id) override {
    if (!m_function) return S_FALSE;
    const Function function = m_function;
    function(id);
    return S_OK;
  }

 private:
  Function m_function;
  ~TimerCallback() = default;
};

class StatusEventCallback final : public ComObject<StatusEventCallback, SingleThreadCount, IContactIMStatusEvt> {
 public:
  using Function = std::function<HRESULT(LONG event, DWORD uin, IBaseData* record)>;
  explicit StatusEventCallback(Function function) : m_function(std::move(function)) {}
  void Detach() { m_function = nullptr; }
  HRESULT OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData* record) override {
    if (!m_function) return S_FALSE;
    const Function function = m_function;
    return function(event, uin, record);
  }

 private:
  Function m_function;
  ~StatusEventCallback() = default;
};

// Call-backs waiting for one request: each hears the one answer, or -6 when the request is
// given up.
class WaitingList {
 public:
  WaitingList() = default;
  WaitingList(const WaitingList&) = delete;
  WaitingList& operator=(const WaitingList&) = delete;
  ~WaitingList() { m_sinks.clear(); }

  // Marks the list busy (also for a null call-back) and keeps a call-back once.
  void Add(IKeyedSinkBase* sink) {
    m_busy = true;
    if (!sink) return;
    for (const ComPtr<IKeyedSinkBase>& kept : m_sinks)
      if (kept.get() == sink) return;
    m_sinks.emplace_back(sink);
  }
  bool Busy() const { return m_busy; }
  // Empties the list first, so that a call-back may start the next request.
  void Fire(LONG code, DWORD key, IBaseData* data) {
    std::vector<ComPtr<IKeyedSinkBase>> sinks = std::move(m_sinks);
    m_sinks.clear();
    m_busy = false;
    for (const ComPtr<IKeyedSinkBase>& sink : sinks) (void)sink->OnResult(code, key, data);
  }
  void Cancel(DWORD key) { Fire(CallbackResult::Cancelled, key, nullptr); }

 private:
  std::vector<ComPtr<IKeyedSinkBase>> m_sinks;
  bool m_busy = false;
};

}  // namespace discuss
