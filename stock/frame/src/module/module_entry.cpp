// Stock as a component server: the class objects of its classes, kept once made, the module's
// lock count and the classes' self-registration.
#include "module/stock_classes.h"
#include "port/module.h"

namespace stock {

constinit ComModule::ModuleLock g_moduleLock;

}  // namespace stock

namespace {

// The module's identifier names its type library; the classes share one application.
constexpr GUID kModuleId = "{560519EF-743E-415F-8ECF-4997AD3CAFE5}"_guid;
constexpr GUID kAppId = "{060A3E47-B985-4cf1-A1AA-BC7D2ED988C8}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{kModuleId, kAppId};

constinit ComModule::ClassObjectCache g_classObjects(stock::g_moduleLock);

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return g_classObjects.Get(stock::StockClasses(), clsid, riid, object);
}

// No instance, no class object held by a client and no server lock left.
ZV_EXPORT HRESULT DllCanUnloadNow() { return stock::g_moduleLock.Count() > 0 ? S_FALSE : S_OK; }

// A class registration failure is returned as it is.
ZV_EXPORT HRESULT DllRegisterServer() { return ComModule::RegisterClasses(stock::StockClasses(), kIdentity, true); }
ZV_EXPORT HRESULT DllUnregisterServer() { return ComModule::RegisterClasses(stock::StockClasses(), kIdentity, false); }
