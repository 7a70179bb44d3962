// The common part of the lecture room's call-backs that hand their one call to a member
// function of an owner and hold no reference to it. The owner detaches the sink before it
// goes: whoever still holds it (Kernel, the video server) then gets S_OK and reaches nothing.
#pragma once

#include "port/com.h"

namespace lecture {

template <typename Derived, typename Interface, typename Owner, typename... Args>
class OwnerCallSink : public ComObject<Derived, SingleThreadCount, Interface> {
 public:
  using Handler = HRESULT (Owner::*)(Args...);
  OwnerCallSink(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler) {}

  void Detach() { m_owner = nullptr; }

 protected:
  ~OwnerCallSink() override = default;

  Owner* AttachedOwner() const { return m_owner; }

  // The handler's answer while the owner is there, S_OK after it has gone.
  HRESULT CallOwner(Args... args) { return m_owner ? (m_owner->*m_handler)(args...) : S_OK; }

 private:
  Owner* m_owner;
  Handler m_handler;
};

}  // namespace lecture
