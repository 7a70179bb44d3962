// A component module whose classes are made by the test program itself. The core loads
// modules by file name only; a test program that links a module's static form registers that
// module's DllGetClassObject here for each class the core is to make, and the core, loading
// this file, is handed the class objects of the linked module's own entry point.
#include <map>
#include <mutex>

#include "port/module.h"

namespace {

std::mutex g_lock;

std::map<CLSID, DllGetClassObjectFn>& Getters() {
  static std::map<CLSID, DllGetClassObjectFn> getters;
  return getters;
}

}  // namespace

// Makes `clsid` through `getter` from now on; a null getter takes the class away again.
ZV_EXPORT void ZvLinkClass(REFCLSID clsid, DllGetClassObjectFn getter) {
  const std::lock_guard guard(g_lock);
  if (getter)
    Getters()[clsid] = getter;
  else
    Getters().erase(clsid);
}

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  DllGetClassObjectFn getter = nullptr;
  {
    const std::lock_guard guard(g_lock);
    const auto it = Getters().find(clsid);
    if (it == Getters().end()) return CLASS_E_CLASSNOTAVAILABLE;
    getter = it->second;
  }
  return getter(clsid, riid, object);
}

// The test program's classes stay in use until it ends.
ZV_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }
