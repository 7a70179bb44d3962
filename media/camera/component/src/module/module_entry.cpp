// Camera as a component server: the class objects of its class, kept once made, the module's
// lock count and the class's self-registration under the application "Camera".
#include "module/camera_classes.h"
#include "port/module.h"

namespace camera {

constinit ComModule::ModuleLock g_moduleLock;

}  // namespace camera

namespace {

constexpr GUID kAppId = "{F1F7B028-E68C-4801-952D-50F4838B1F99}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{kAppId, kAppId};

constinit ComModule::ClassObjectCache g_classObjects(camera::g_moduleLock);

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return g_classObjects.Get(camera::CameraClasses(), clsid, riid, object);
}

// No instance, no class object held by a client and no server lock left.
ZV_EXPORT HRESULT DllCanUnloadNow() { return camera::g_moduleLock.Count() > 0 ? S_FALSE : S_OK; }

// A class registration failure is returned as it is.
ZV_EXPORT HRESULT DllRegisterServer() { return ComModule::RegisterClasses(camera::CameraClasses(), kIdentity, true); }
ZV_EXPORT HRESULT DllUnregisterServer() {
  return ComModule::RegisterClasses(camera::CameraClasses(), kIdentity, false);
}
