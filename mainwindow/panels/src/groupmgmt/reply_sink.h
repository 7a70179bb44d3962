// The call-back object handed to Kernel's group requests: it carries the answer (code and
// reply data) to one routine of its owner while the owner is there. The owner detaches it
// before it goes, so a late answer reaches nobody.
#pragma once

#include "interfaces/callback_sinks.h"
#include "interfaces/group_callbacks.h"
#include "port/com.h"

namespace homedeck::groupmgmt {

template <typename Owner>
class ReplySink final : public ComObject<ReplySink<Owner>, SingleThreadCount, IGroupRequestCallback, ISinkHelper> {
 public:
  using Routine = void (Owner::*)(LONG code, IBaseData* data);
  ReplySink(Owner* owner, Routine routine) : m_owner(owner), m_routine(routine) {}

  void Detach() { m_owner = nullptr; }
  IGroupRequestCallback* Group() { return this; }
  ISinkHelper* Plain() { return this; }

  HRESULT OnResult(LONG code, DWORD, IBaseData* data) override { return Deliver(code, data); }
  HRESULT OnResult(LONG code, IBaseData* data) override { return Deliver(code, data); }

 private:
  HRESULT Deliver(LONG code, IBaseData* data) {
    if (m_owner) (m_owner->*m_routine)(code, data);
    return S_OK;
  }

  Owner* m_owner;
  Routine m_routine;
  ~ReplySink() = default;
};

// The server's return code of a failed request ("@CallbackResult_dwRetCode"); 0 when absent.
DWORD ReplyRetCode(IBaseData* data);

}  // namespace homedeck::groupmgmt
