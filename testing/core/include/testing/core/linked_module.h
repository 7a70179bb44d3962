// The entry point of the module whose static form the test program links, for the test
// core's component tables: {name, clsid, testing_core::kLinkedModule, services} has the core
// make the class through that module's own DllGetClassObject, as it would out of the module's
// file. The static form must come before any shared library of the same entry point on the
// program's link line (zv_add_parted_module puts it first); the test core refuses to start
// when the name resolved elsewhere.
#pragma once

#include "port/module.h"

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);

namespace testing_core {

inline constexpr DllGetClassObjectFn kLinkedModule = &DllGetClassObject;

}  // namespace testing_core
