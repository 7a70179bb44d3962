// Peerway as a component server: the class objects of its classes, kept once made, the
// module's lock count and the classes' self-registration.
#include "module/peerway_classes.h"
#include "port/module.h"

namespace peerway {

constinit ComModule::ModuleLock g_moduleLock;

}  // namespace peerway

namespace {

// The module's identifier names its type library and its application.
constexpr GUID kModuleId = "{C3C7EFE5-3C33-4529-BF6C-CB4EA058A12F}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{kModuleId, kModuleId};

constinit ComModule::ClassObjectCache g_classObjects(peerway::g_moduleLock);

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return g_classObjects.Get(peerway::PeerwayClasses(), clsid, riid, object);
}

// No instance, no class object held by a client and no server lock left.
ZV_EXPORT HRESULT DllCanUnloadNow() { return peerway::g_moduleLock.Count() > 0 ? S_FALSE : S_OK; }

// A class registration failure is returned as it is.
ZV_EXPORT HRESULT DllRegisterServer() { return ComModule::RegisterClasses(peerway::PeerwayClasses(), kIdentity, true); }
ZV_EXPORT HRESULT DllUnregisterServer() {
  return ComModule::RegisterClasses(peerway::PeerwayClasses(), kIdentity, false);
}
