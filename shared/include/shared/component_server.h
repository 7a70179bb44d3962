// The entry points of a component server, in pieces that a module's entry file puts together
// at global scope: how it hands out class objects and answers DllCanUnloadNow, and how it
// registers. `classes` is the module's class table or the list of its areas' tables.
#pragma once

#include "port/module.h"
#include "shared/class_table.h"

namespace ComModule {

// A module's own registry entries beside its classes' (its application identifier), made or
// removed before the classes; a failure ends the registration with its result.
using ModuleEntries = HRESULT (*)(bool registering);

inline HRESULT NoModuleEntries(bool) { return S_OK; }

// The module's entries, then its classes; the first failure is returned as it is.
template <typename Classes>
[[nodiscard]] HRESULT RegisterServer(const Classes& classes, const ModuleIdentity& identity, bool registering,
                                     ModuleEntries entries) {
  if (const HRESULT hr = entries(registering); FAILED(hr)) return hr;
  return RegisterClasses(classes, identity, registering);
}

}  // namespace ComModule

// Runs `start` before it hands out a class object; may be unloaded once its ModuleLock `lock`
// is free (the factories' LockServer counts in it).
#define ZV_LOCKED_CLASS_OBJECTS(classes, lock, start)                               \
  ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) { \
    start();                                                                        \
    return ComModule::GetClassObject(classes, clsid, riid, object, &(lock));        \
  }                                                                                 \
  ZV_EXPORT HRESULT DllCanUnloadNow() { return (lock).Count() <= 0 ? S_OK : S_FALSE; }

// A module that keeps process-wide state for the life of the process: never unloaded.
#define ZV_RESIDENT_CLASS_OBJECTS(classes)                                          \
  ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) { \
    return ComModule::GetClassObject(classes, clsid, riid, object);                 \
  }                                                                                 \
  ZV_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }

// Registration through ComModule::RegisterServer with ModuleIdentity `identity` and the
// module's own ModuleEntries `entries`.
#define ZV_SELF_REGISTRATION(classes, identity, entries)                                                        \
  ZV_EXPORT HRESULT DllRegisterServer() { return ComModule::RegisterServer(classes, identity, true, entries); } \
  ZV_EXPORT HRESULT DllUnregisterServer() { return ComModule::RegisterServer(classes, identity, false, entries); }
