// Widgetry as a component server: it serves no classes; its registration records the
// module's application identifier. The scroll-bar skin loads when the first bar is made.
#include "port/module.h"
#include "port/registry.h"
#include "shared/class_table.h"

using namespace Qt::StringLiterals;

namespace {

constexpr GUID kAppId = "{5CB0F819-DF2C-4517-98A9-BF32AC0E7B0D}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{kAppId, kAppId};
constexpr std::span<const ComModule::ServedClass> kServedClasses{};

QString appIdKey() { return u"AppID\\"_s + kAppId.toString(); }

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return ComModule::GetClassObject(kServedClasses, clsid, riid, object);
}

// The controls' windows and their classes live as long as the process.
ZV_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }

ZV_EXPORT HRESULT DllRegisterServer() {
  ComModule::RegistrarMap map;
  if (FAILED(ComModule::BuildRegistrarMap(map, kIdentity))) return E_FAIL;
  namespace reg = port::registry;
  if (!reg::setValue(reg::Root::ClassesRoot, appIdKey(), QString(), u"Widgetry"_s)) return E_FAIL;
  return ComModule::RegisterClasses(kServedClasses, kIdentity, true);
}

ZV_EXPORT HRESULT DllUnregisterServer() {
  namespace reg = port::registry;
  if (!reg::deleteTree(reg::Root::ClassesRoot, appIdKey())) return E_FAIL;
  return ComModule::RegisterClasses(kServedClasses, kIdentity, false);
}
