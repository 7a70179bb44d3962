// The call-back handed with a room or lesson request: it carries (result, group, reply) to
// one handler of its owner while the owner is there, then lets an owner that asks for it know
// a reply was handled. The owner detaches it before it goes, so a late reply reaches nothing.
#pragma once

#include "interfaces/group_callbacks.h"
#include "model/owner_call_sink.h"

namespace lecture {

template <typename Owner>
class GroupReplySink final
    : public OwnerCallSink<GroupReplySink<Owner>, IGroupRequestCallback, Owner, LONG, DWORD, IBaseData*> {
 public:
  using GroupReplySink::OwnerCallSink::OwnerCallSink;

  HRESULT OnResult(LONG result, DWORD group, IBaseData* reply) override {
    const HRESULT handled = this->CallOwner(result, group, reply);
    if constexpr (requires(Owner * owner) { owner->AfterReply(); })
      if (Owner* owner = this->AttachedOwner()) owner->AfterReply();
    return handled;
  }

 private:
  ~GroupReplySink() override = default;
};

}  // namespace lecture
