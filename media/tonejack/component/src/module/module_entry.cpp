// Tonejack as a component server: the class objects of its class, kept once made, the module's
// lock count and the class's self-registration under the application "Tonejack".
#include "module/tonejack_classes.h"
#include "port/module.h"

namespace tonejack {

constinit ComModule::ModuleLock g_moduleLock;

}  // namespace tonejack

namespace {

constexpr GUID kAppId = "{B580AD86-DA5F-4D83-8D72-575C44C34D32}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{kAppId, kAppId};

constinit ComModule::ClassObjectCache g_classObjects(tonejack::g_moduleLock);

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return g_classObjects.Get(tonejack::TonejackClasses(), clsid, riid, object);
}

// No instance, no class object held by a client and no server lock left.
ZV_EXPORT HRESULT DllCanUnloadNow() { return tonejack::g_moduleLock.Count() > 0 ? S_FALSE : S_OK; }

// A class registration failure is returned as it is.
ZV_EXPORT HRESULT DllRegisterServer() {
  return ComModule::RegisterClasses(tonejack::TonejackClasses(), kIdentity, true);
}
ZV_EXPORT HRESULT DllUnregisterServer() {
  return ComModule::RegisterClasses(tonejack::TonejackClasses(), kIdentity, false);
}
