// Base of this module's component classes: IUnknown from the interface list, plus
// IIMComponent, which also answers IIMObject as the component manager expects.
#pragma once

#include "interfaces/platform_core.h"
#include "port/answer_as.h"
#include "port/com.h"

template <typename Class, typename... Interfaces>
class CComponentObject : public ComObject<Class, SingleThreadCount, Interfaces..., DispatchStub<IIMComponent>> {
  using Base = ComObject<Class, SingleThreadCount, Interfaces..., DispatchStub<IIMComponent>>;

 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
    return Base::QueryInterface(riid, object);
  }

  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) override {
    if (provider) *provider = nullptr;
    return E_NOTIMPL;
  }

 protected:
  CComponentObject() = default;
  ~CComponentObject() override = default;
};
