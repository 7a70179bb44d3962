// The four entry points of a component server whose class objects are made on first request and
// kept (ClassObjectCache), which may be unloaded once no instance, no class object held by a client
// and no server lock is left, and whose class registration failures are returned as they are.
// `classes` names the function that answers the module's class table, `lock` its ModuleLock,
// `identity` its ModuleIdentity. Written once, at global scope, in the module's entry file.
#pragma once

#include "port/module.h"
#include "shared/class_table.h"

#define ZV_CACHED_COMPONENT_SERVER(classes, lock, identity)                                               \
  namespace {                                                                                             \
  constinit ComModule::ClassObjectCache g_classObjects(lock);                                             \
  }                                                                                                       \
  ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {                       \
    return g_classObjects.Get(classes(), clsid, riid, object);                                            \
  }                                                                                                       \
  ZV_EXPORT HRESULT DllCanUnloadNow() { return (lock).Count() > 0 ? S_FALSE : S_OK; }                     \
  ZV_EXPORT HRESULT DllRegisterServer() { return ComModule::RegisterClasses(classes(), identity, true); } \
  ZV_EXPORT HRESULT DllUnregisterServer() { return ComModule::RegisterClasses(classes(), identity, false); }
