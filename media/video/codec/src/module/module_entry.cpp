// Fauxcam as a component server: the class objects of its classes, kept once made, the
// module's lock count and the classes' self-registration.
#include "module/fauxcam_classes.h"
#include "port/module.h"

namespace fauxcam {

constinit ComModule::ModuleLock g_moduleLock;

}  // namespace fauxcam

namespace {

// The module's identifier names its type library and its application.
constexpr GUID kModuleId = "{8D51139E-7416-41F4-8D9A-7775C2210127}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{kModuleId, kModuleId};

constinit ComModule::ClassObjectCache g_classObjects(fauxcam::g_moduleLock);

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return g_classObjects.Get(fauxcam::FauxcamClasses(), clsid, riid, object);
}

// No instance, no class object held by a client and no server lock left.
ZV_EXPORT HRESULT DllCanUnloadNow() { return fauxcam::g_moduleLock.Count() > 0 ? S_FALSE : S_OK; }

// A class registration failure is returned as it is.
ZV_EXPORT HRESULT DllRegisterServer() { return ComModule::RegisterClasses(fauxcam::FauxcamClasses(), kIdentity, true); }
ZV_EXPORT HRESULT DllUnregisterServer() {
  return ComModule::RegisterClasses(fauxcam::FauxcamClasses(), kIdentity, false);
}
