// The four entry points of a component server that serves the class tables of its areas
// (`tables`, a list of ComModule::ClassTableOf), runs `start` before it hands out a class
// object, may be unloaded once its ModuleLock `lock` is free, and reports any failed class
// registration as the class registration error. `identity` is its
// ModuleIdentity. Written once, at global scope, in the module's entry file.
#pragma once

#include "port/module.h"
#include "shared/class_table.h"
#include "shared/component_server.h"

namespace ComModule {
inline constexpr HRESULT kSelfRegClassError = HResult(0x80040201);  // SELFREG_E_CLASS
}  // namespace ComModule

#define ZV_TABLED_COMPONENT_SERVER(tables, lock, identity, start)                                              \
  ZV_LOCKED_CLASS_OBJECTS(tables, lock, start)                                                                 \
  ZV_EXPORT HRESULT DllRegisterServer() {                                                                      \
    return FAILED(ComModule::RegisterClasses(tables, identity, true)) ? ComModule::kSelfRegClassError : S_OK;  \
  }                                                                                                            \
  ZV_EXPORT HRESULT DllUnregisterServer() {                                                                    \
    return FAILED(ComModule::RegisterClasses(tables, identity, false)) ? ComModule::kSelfRegClassError : S_OK; \
  }
