// The classes that Common serves through its DllGetClassObject.
#pragma once

#include "port/com.h"

namespace core {

using InstanceCreator = HRESULT (*)(REFIID riid, void** object);

template <typename Class>
HRESULT createInstance(REFIID riid, void** object) {
  return Class::create()->QueryInterface(riid, object);
}

HRESULT createCoreCenter(REFIID riid, void** object);

}  // namespace core
