// An unkeyed result sink that forwards to a member function of its owner. The owner detaches
// it before it goes; a detached sink swallows late call-backs and answers 0.
#pragma once

#include "interfaces/callback_sinks.h"
#include "port/com.h"

namespace stock {

template <typename Owner>
class SinkHelperAdapter final : public ComObject<SinkHelperAdapter<Owner>, SingleThreadCount, ISinkHelper> {
 public:
  using Handler = HRESULT (Owner::*)(LONG code, IBaseData* data);
  SinkHelperAdapter(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler) {}

  HRESULT OnResult(LONG code, IBaseData* data) override { return m_owner ? (m_owner->*m_handler)(code, data) : 0; }
  void Detach() { m_owner = nullptr; }

 private:
  ~SinkHelperAdapter() = default;

  Owner* m_owner;
  Handler m_handler;
};

}  // namespace stock
