// The timer call-back of a plain object: forwards each firing to one member of its owner
// until the owner detaches it, so a firing after the owner has gone does nothing.
#pragma once

#include "interfaces/timer_sink.h"

template <typename Owner>
class CTimerForwarder final : public ComObject<CTimerForwarder<Owner>, AtomicCount, ITimerSink> {
 public:
  using Handler = void (Owner::*)(UINT id);
  CTimerForwarder(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler) {}

  HRESULT OnTimer(UINT id) override {
    if (Owner* owner = m_owner) (owner->*m_handler)(id);
    return S_OK;
  }
  // Called by the owner before it goes.
  void Detach() { m_owner = nullptr; }

 private:
  ~CTimerForwarder() override = default;

  Owner* m_owner;
  const Handler m_handler;
};
