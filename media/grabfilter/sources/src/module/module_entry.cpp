// Grabfilter as a component server: the class objects of its two filters, kept once made, the
// module's lock count and the filters' self-registration. The recorder loads the module from
// the program folder by itself and needs no registration.
#include "module/grabfilter_classes.h"
#include "port/module.h"

namespace grabfilter {

constinit ComModule::ModuleLock g_moduleLock;

}  // namespace grabfilter

namespace {

constexpr ComModule::ModuleIdentity kIdentity{GUID_NULL};  // the module has no type library

constinit ComModule::ClassObjectCache g_classObjects(grabfilter::g_moduleLock);

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return g_classObjects.Get(grabfilter::GrabfilterClasses(), clsid, riid, object);
}

// No filter, no class object held by a client and no server lock left.
ZV_EXPORT HRESULT DllCanUnloadNow() { return grabfilter::g_moduleLock.Count() > 0 ? S_FALSE : S_OK; }

ZV_EXPORT HRESULT DllRegisterServer() {
  return ComModule::RegisterClasses(grabfilter::GrabfilterClasses(), kIdentity, true);
}
ZV_EXPORT HRESULT DllUnregisterServer() {
  return ComModule::RegisterClasses(grabfilter::GrabfilterClasses(), kIdentity, false);
}
