// A base that lets a fake be served as a component by a test core: it answers IIMObject, and
// starting and stopping do nothing.
#pragma once

#include "interfaces/platform_core.h"

namespace testing_stubs {

struct ServedComponent : DispatchStub<IIMObject> {
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }

 protected:
  ~ServedComponent() = default;
};

}  // namespace testing_stubs
