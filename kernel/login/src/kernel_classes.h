// The component classes Kernel serves through DllGetClassObject. Each part of Kernel keeps
// its own table and module_entry.cpp lists the tables.
#pragma once

#include <span>

#include "port/com.h"

namespace kernel {

using ClassCreator = HRESULT (*)(REFIID riid, void** object);

struct ServedClass {
  const CLSID* clsid;
  const char16_t* name;  // also the registration's ProgID stem and friendly name
  ClassCreator create;
};

// For classes made with ComObject<...>::create().
template <typename Class>
HRESULT CreateServed(REFIID riid, void** object) {
  const ComPtr<Class> instance = Class::create();
  return instance->QueryInterface(riid, object);
}

// The tables of the parts (one line each in module_entry.cpp).
std::span<const ServedClass> LoginServiceClasses();
std::span<const ServedClass> LoginSessionClasses();

}  // namespace kernel
