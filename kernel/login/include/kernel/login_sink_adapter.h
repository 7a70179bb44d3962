// A small object with which a component hears the IM centre's login events: it implements
// IIMLoginEventSink and forwards each event to a member routine of its owner. The owner hands
// it out from its IIMComponent::GetExtension and detaches it before it goes.
#pragma once

#include "interfaces/im_center.h"

template <typename Owner>
class CLoginEventSinkAdapter final
    : public ComObject<CLoginEventSinkAdapter<Owner>, SingleThreadCount, IIMLoginEventSink> {
 public:
  using OnStartFn = HRESULT (Owner::*)();
  using OnEndFn = HRESULT (Owner::*)();
  using OnSuccFn = HRESULT (Owner::*)(LONG offlineUse, LONG successCount);

  // Any routine may be null; its event is then answered 0 and does nothing.
  CLoginEventSinkAdapter(Owner* owner, OnStartFn onStart, OnEndFn onEnd, OnSuccFn onSucc)
      : m_owner(owner), m_onStart(onStart), m_onEnd(onEnd), m_onSucc(onSucc) {}

  void Detach() { m_owner = nullptr; }

  HRESULT OnLoginStart() override { return m_owner && m_onStart ? (m_owner->*m_onStart)() : 0; }
  HRESULT OnLoginEnd() override { return m_owner && m_onEnd ? (m_owner->*m_onEnd)() : 0; }
  HRESULT OnLoginSucc(LONG offlineUse, LONG successCount) override {
    return m_owner && m_onSucc ? (m_owner->*m_onSucc)(offlineUse, successCount) : 0;
  }

  // For the owner's GetExtension: the adapter, with a reference, for the login event point;
  // E_NOINTERFACE for any other point.
  HRESULT HandOut(REFGUID pointId, IUnknown** provider) {
    if (!provider) return E_INVALIDARG;
    *provider = nullptr;
    if (pointId != uuidof<IIMLoginEventSink>()) return E_NOINTERFACE;
    IIMLoginEventSink* self = this;
    self->AddRef();
    *provider = self;
    return S_OK;
  }

 private:
  Owner* m_owner;
  OnStartFn m_onStart;
  OnEndFn m_onEnd;
  OnSuccFn m_onSucc;
  ~CLoginEventSinkAdapter() = default;
};
