// Audio as a component server: the class objects of its classes, kept once made, the module's
// lock count and the classes' self-registration.
#include "module/audio_classes.h"
#include "port/module.h"

namespace audio {

constinit ComModule::ModuleLock g_moduleLock;

}  // namespace audio

namespace {

// The module's identifier names its type library and its application.
constexpr GUID kModuleId = "{5B0F6A0E-2C59-4E0B-9C47-7D3E8A51C2F4}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{kModuleId, kModuleId};

constinit ComModule::ClassObjectCache g_classObjects(audio::g_moduleLock);

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return g_classObjects.Get(audio::AudioClasses(), clsid, riid, object);
}

// No instance, no class object held by a client and no server lock left.
ZV_EXPORT HRESULT DllCanUnloadNow() { return audio::g_moduleLock.Count() > 0 ? S_FALSE : S_OK; }

// A class registration failure is returned as it is.
ZV_EXPORT HRESULT DllRegisterServer() { return ComModule::RegisterClasses(audio::AudioClasses(), kIdentity, true); }
ZV_EXPORT HRESULT DllUnregisterServer() { return ComModule::RegisterClasses(audio::AudioClasses(), kIdentity, false); }
