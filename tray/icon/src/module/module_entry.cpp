// Notibar as a component server: the class objects of every area's component classes and
// their self-registration.
#include "module/notibar_classes.h"
#include "port/module.h"

namespace notibar {

constinit ComModule::ModuleLock g_moduleLock;

}  // namespace notibar

namespace {

using ClassTable = std::span<const notibar::ServedClass> (*)();

// One line per area of Notibar that serves classes.
const ClassTable kTables[] = {
    notibar::IconClasses,
    notibar::ManagerClasses,
    notibar::ReconnectClasses,
};

constexpr ComModule::ModuleIdentity kIdentity{GUID_NULL, notibar::kNotibarAppId};
constexpr HRESULT kSelfRegClassError = HResult(0x80040201);  // SELFREG_E_CLASS

HRESULT registerAll(bool registering) {
  for (const ClassTable table : kTables)
    if (const HRESULT hr = ComModule::RegisterClasses(table(), kIdentity, registering); FAILED(hr)) return hr;
  return S_OK;
}

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  for (const ClassTable table : kTables) {
    const HRESULT hr = ComModule::GetClassObject(table(), clsid, riid, object, &notibar::g_moduleLock);
    if (hr != CLASS_E_CLASSNOTAVAILABLE) return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

ZV_EXPORT HRESULT DllCanUnloadNow() { return notibar::g_moduleLock.Count() <= 0 ? S_OK : S_FALSE; }

// A failed registration of a class reports the class registration error.
ZV_EXPORT HRESULT DllRegisterServer() { return FAILED(registerAll(true)) ? kSelfRegClassError : S_OK; }
ZV_EXPORT HRESULT DllUnregisterServer() { return FAILED(registerAll(false)) ? kSelfRegClassError : S_OK; }
