// The call-back handed with a room or lesson request: it carries (result, group, reply) to
// one handler of its owner while the owner is there, then lets an owner that asks for it know
// a reply was handled. The owner detaches it before it goes, so a late reply reaches nothing.
#pragma once

#include "interfaces/group_callbacks.h"
#include "port/com.h"

namespace lecture {

template <typename Owner>
class GroupReplySink final : public ComObject<GroupReplySink<Owner>, SingleThreadCount, IGroupRequestCallback> {
 public:
  using Handler = HRESULT (Owner::*)(LONG result, DWORD group, IBaseData* reply);
  GroupReplySink(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler) {}

  void Detach() { m_owner = nullptr; }

  HRESULT OnResult(LONG result, DWORD group, IBaseData* reply) override {
    if (!m_owner) return S_OK;
    const HRESULT handled = (m_owner->*m_handler)(result, group, reply);
    if constexpr (requires { m_owner->AfterReply(); })
      if (m_owner) m_owner->AfterReply();
    return handled;
  }

 private:
  Owner* m_owner;
  Handler m_handler;
  ~GroupReplySink() = default;
};

}  // namespace lecture
