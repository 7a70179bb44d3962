// The base of the contact and presence components: a single-threaded COM object that also
// answers IIMObject with its IIMComponent interface, and the timer call-back that forwards
// to its owner until the owner goes.
#pragma once

#include "interfaces/platform_core.h"
#include "interfaces/timer_sink.h"
#include "port/answer_as.h"
#include "port/com.h"

namespace presence {

template <typename Class, typename... Interfaces>
class CComponentObject : public ComObject<Class, SingleThreadCount, Interfaces..., DispatchStub<IIMComponent>> {
 public:
  using Base = ComObject<Class, SingleThreadCount, Interfaces..., DispatchStub<IIMComponent>>;
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
    return Base::QueryInterface(riid, object);
  }
};

// Timers and posted calls of one owner; Detach before the owner goes.
template <typename Owner>
class CTimerForwarder final : public ComObject<CTimerForwarder<Owner>, SingleThreadCount, ITimerSink> {
 public:
  explicit CTimerForwarder(Owner* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnTimer(UINT id) override {
    if (m_owner) m_owner->OnTimer(id);
    return S_OK;
  }

 private:
  Owner* m_owner;
  ~CTimerForwarder() = default;
};

}  // namespace presence
