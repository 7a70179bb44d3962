// The call-back handed with a room or lesson request: it carries (result, group, reply) to
// one handler of its owner while the owner is there. The owner detaches it before it goes,
// so a late reply reaches nothing.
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
    return m_owner ? (m_owner->*m_handler)(result, group, reply) : S_OK;
  }

 private:
  Owner* m_owner;
  Handler m_handler;
  ~GroupReplySink() = default;
};

}  // namespace lecture
