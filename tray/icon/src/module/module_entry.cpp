// Notibar as a component server: the class objects of every area's component classes and
// their self-registration.
#include "module/notibar_classes.h"
#include "port/module.h"

namespace notibar {

constinit ComModule::ModuleLock g_moduleLock;

}  // namespace notibar

namespace {

// One line per area of Notibar that serves classes.
const ComModule::ClassTableOf kTables[] = {
    notibar::IconClasses,
    notibar::ManagerClasses,
    notibar::ReconnectClasses,
};

constexpr ComModule::ModuleIdentity kIdentity{GUID_NULL, notibar::kNotibarAppId};
constexpr HRESULT kSelfRegClassError = HResult(0x80040201);  // SELFREG_E_CLASS

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return ComModule::GetClassObject(kTables, clsid, riid, object, &notibar::g_moduleLock);
}

ZV_EXPORT HRESULT DllCanUnloadNow() { return notibar::g_moduleLock.Count() <= 0 ? S_OK : S_FALSE; }

// A failed registration of a class reports the class registration error.
ZV_EXPORT HRESULT DllRegisterServer() {
  return FAILED(ComModule::RegisterClasses(kTables, kIdentity, true)) ? kSelfRegClassError : S_OK;
}
ZV_EXPORT HRESULT DllUnregisterServer() {
  return FAILED(ComModule::RegisterClasses(kTables, kIdentity, false)) ? kSelfRegClassError : S_OK;
}
