// The contact status event sink that forwards to its owner and holds no reference to it; the
// owner detaches it before it goes.
#pragma once

#include "interfaces/contact_status.h"

namespace groups {

template <typename Owner>
class StatusEventAdapter final : public ComObject<StatusEventAdapter<Owner>, SingleThreadCount, IContactIMStatusEvt> {
 public:
  explicit StatusEventAdapter(Owner* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData* record) override {
    return m_owner ? m_owner->OnContactIMStatusEvt(event, uin, record) : S_OK;
  }

 private:
  Owner* m_owner;
  ~StatusEventAdapter() = default;
};

}  // namespace groups
