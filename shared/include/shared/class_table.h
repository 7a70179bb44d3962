// A module's table of the component classes it serves: answers DllGetClassObject and the
// self-registration entry points from one list, so every module serves its classes alike.
#pragma once

#include <span>

#include "port/com.h"
#include "shared/com_module.h"

namespace ComModule {

using ClassCreator = HRESULT (*)(REFIID riid, void** object);

struct ServedClass {
  const CLSID* clsid;
  const char16_t* name;  // friendly name "<name> Object", ProgID "<name>.<name>.1"
  ClassCreator create;   // null: registered, but only made by other objects, never by identifier
};

// For classes made with ComObject<...>::create().
template <typename Class>
HRESULT CreateServed(REFIID riid, void** object) {
  const ComPtr<Class> instance = Class::create();
  return instance->QueryInterface(riid, object);
}

// The class object of `clsid` when the table serves it; CLASS_E_CLASSNOTAVAILABLE otherwise.
[[nodiscard]] HRESULT GetClassObject(std::span<const ServedClass> table, REFCLSID clsid, REFIID riid,
                                     void** object);

// Registers (or removes) every class of the table.
[[nodiscard]] HRESULT RegisterClasses(std::span<const ServedClass> table, const ModuleIdentity& identity,
                                      bool registering);

}  // namespace ComModule
