// The push sink a Kernel manager hands out for ICSReceiverSink: it forwards each server push
// to one member handler of its owner, holds no reference to the owner, and answers 0 once
// the owner has unbound it. ProvidePushSink hands it out as the manager's extension.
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

// IIMComponent::GetExtension's answer of a manager whose one extension is its push sink:
// `sink` with one more reference at the ICSReceiverSink point, null and E_NOINTERFACE at any
// other; `noProvider` without `provider`.
inline HRESULT ProvidePushSink(REFGUID pointId, ICSReceiverSink* sink, IUnknown** provider, HRESULT noProvider) {
  if (!provider) return noProvider;
  *provider = nullptr;
  if (pointId != uuidof<ICSReceiverSink>()) return E_NOINTERFACE;
  *provider = ComPtr<ICSReceiverSink>(sink).Detach();
  return S_OK;
}
