// The push sink a Kernel manager hands out for ICSReceiverSink: it forwards each server push
// to one member handler of its owner, holds no reference to the owner, and answers 0 once
// the owner has unbound it.
#pragma once

#include "interfaces/cs_receiver.h"

template <typename Owner>
class CCSReceiverSinkAdapter final
    : public ComObject<CCSReceiverSinkAdapter<Owner>, SingleThreadCount, ICSReceiverSink> {
 public:
  using Handler = HRESULT (Owner::*)(DWORD subCommand, IBaseData* data, IBuffer* body);

  CCSReceiverSinkAdapter() = default;
  CCSReceiverSinkAdapter(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler) {}

  void Bind(Owner* owner, Handler handler) {
    m_owner = owner;
    m_handler = handler;
  }
  void Unbind() {
    m_owner = nullptr;
    m_handler = nullptr;
  }

  HRESULT OnReceive(DWORD subCommand, IBaseData* data, IBuffer* body) override {
    if (!m_owner || !m_handler) return 0;
    return (m_owner->*m_handler)(subCommand, data, body);
  }

 private:
  Owner* m_owner = nullptr;
  Handler m_handler = nullptr;
  ~CCSReceiverSinkAdapter() = default;
};
