// A keyed call-back sink that forwards to a member function of its owner. The owner detaches
// it before it goes; a detached adapter swallows late call-backs and answers 0.
#pragma once

#include "interfaces/callback_sinks.h"
#include "port/com.h"

namespace stock {

template <typename Owner>
class KeyedSinkAdapter final : public ComObject<KeyedSinkAdapter<Owner>, SingleThreadCount, IKeyedCallbackSink> {
 public:
  using Handler = HRESULT (Owner::*)(LONG code, DWORD key, IBaseData* data);
  KeyedSinkAdapter(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler) {}

  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    return m_owner ? (m_owner->*m_handler)(code, key, data) : 0;
  }
  void Detach() { m_owner = nullptr; }

 private:
  ~KeyedSinkAdapter() = default;

  Owner* m_owner;
  Handler m_handler;
};

}  // namespace stock
