// Clipvault as a component server: the class object of its recorder, kept once made, the
// module's lock count and the class's self-registration under the application "Clipvault".
#include "module/clipvault_classes.h"
#include "port/module.h"

namespace clipvault {

constinit ComModule::ModuleLock g_moduleLock;

}  // namespace clipvault

namespace {

constexpr GUID kAppId = "{C1BFE079-9505-40C9-87FC-3AB27CD048BC}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{GUID_NULL, kAppId};  // no type library here

constinit ComModule::ClassObjectCache g_classObjects(clipvault::g_moduleLock);

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return g_classObjects.Get(clipvault::ClipvaultClasses(), clsid, riid, object);
}

// No instance, no class object held by a client and no server lock left.
ZV_EXPORT HRESULT DllCanUnloadNow() { return clipvault::g_moduleLock.Count() > 0 ? S_FALSE : S_OK; }

// A class registration failure is returned as it is.
ZV_EXPORT HRESULT DllRegisterServer() {
  return ComModule::RegisterClasses(clipvault::ClipvaultClasses(), kIdentity, true);
}
ZV_EXPORT HRESULT DllUnregisterServer() {
  return ComModule::RegisterClasses(clipvault::ClipvaultClasses(), kIdentity, false);
}
