// Small call-back objects that forward to a member of their owner and hold no reference to
// it; the owner detaches them before it goes.
#pragma once

#include "interfaces/callback_sinks.h"
#include "interfaces/contact_status.h"
#include "interfaces/timer_sink.h"

namespace groups {

// Lets a service hold a counted call-back while the owner stays outside that count, which avoids a
// reference cycle. The price is a plain pointer that the owner must clear.
template <typename Owner>
class KeyedSinkAdapter final : public ComObject<KeyedSinkAdapter<Owner>, SingleThreadCount, IKeyedCallbackSink> {
 public:
  using Handler = void (Owner::*)(LONG code, DWORD key, IBaseData* data);
  KeyedSinkAdapter(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler) {}
  // Afterwards the object may live on in a service's hands; results that still arrive are answered
  // with S_OK and dropped.
  void Detach() { m_owner = nullptr; }
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    if (m_owner) (m_owner->*m_handler)(code, key, data);
    return S_OK;
  }

 private:
  Owner* m_owner;
  Handler m_handler;
  ~KeyedSinkAdapter() = default;
};

// The timer id is not passed on, so an owner with several timers needs one adapter with its own
// handler for each.
template <typename Owner>
class TimerSinkAdapter final : public ComObject<TimerSinkAdapter<Owner>, SingleThreadCount, ITimerSink> {
 public:
  using Handler = void (Owner::*)();
  TimerSinkAdapter(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnTimer(UINT) override {
    if (m_owner) (m_owner->*m_handler)();
    return S_OK;
  }

 private:
  Owner* m_owner;
  Handler m_handler;
  ~TimerSinkAdapter() = default;
};

// Calls the owner's OnContactIMStatusEvt by name, so no handler pointer is stored and the owner
// must have an accessible method of that name.
template <typename Owner>
class StatusEventAdapter final : public ComObject<StatusEventAdapter<Owner>, SingleThreadCount, IContactIMStatusEvt> {
 public:
  explicit StatusEventAdapter(Owner* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData* record) override {
    // The owner's own result goes back to the event source; a detached adapter reports success.
    return m_owner ? m_owner->OnContactIMStatusEvt(event, uin, record) : S_OK;
  }

 private:
  Owner* m_owner;
  ~StatusEventAdapter() = default;
};

}  // namespace groups
