// The base of the contact and presence components: a single-threaded COM object that also
// answers IIMObject with its IIMComponent interface.
#pragma once

#include "interfaces/platform_core.h"
#include "port/answer_as.h"
#include "port/com.h"

namespace presence {

template <typename Class, typename... Interfaces>
class CComponentObject : public ComObject<Class, SingleThreadCount, Interfaces..., DispatchStub<IIMComponent>> {
 public:
  using Base = ComObject<Class, SingleThreadCount, Interfaces..., DispatchStub<IIMComponent>>;
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
    return Base::QueryInterface(riid, object);
  }
};

}  // namespace presence
