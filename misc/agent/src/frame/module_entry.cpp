// Sundrix as a component server: the class objects of every area's component classes, the
// module's lock count and its self-registration.
#include "frame/module_start.h"
#include "frame/sundrix_classes.h"
#include "port/module.h"
#include "port/registry.h"

using namespace Qt::StringLiterals;

namespace sundrix {

constinit ComModule::ModuleLock g_moduleLock;

}  // namespace sundrix

namespace {

// The class tables of the areas of Sundrix that serve classes.
const ComModule::ClassTableOf kTables[] = {
    sundrix::FrameClasses, sundrix::NoticeClasses, sundrix::AgentClasses, sundrix::MiscClasses, sundrix::DialogClasses,
};

constexpr GUID kAppId = "{96390FB7-A853-42D8-B233-660FCF0028D3}"_guid;
constexpr GUID kTypeLibId = "{7A84E061-8C28-41CD-8EEA-8183EAC67BB8}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{kTypeLibId, kAppId};

const int kAnchor = 0;  // an address inside this module, for its registered path

// The application's entry: the AppID key stays on removal, the module's name key goes.
void updateAppId(bool registering) {
  namespace reg = port::registry;
  const QString appId = kAppId.toString();
  if (registering) {
    (void)reg::setValue(reg::Root::ClassesRoot, u"AppID\\"_s + appId, QString(), u"IMSundrix"_s);
    (void)reg::setValue(reg::Root::ClassesRoot, u"AppID\\IMSundrix.DLL"_s, u"AppID"_s, appId);
  } else {
    (void)reg::deleteTree(reg::Root::ClassesRoot, u"AppID\\IMSundrix.DLL"_s);
  }
}

HRESULT registerAll(bool registering) {
  updateAppId(registering);
  return ComModule::RegisterClasses(kTables, kIdentity, registering, &kAnchor);
}

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  sundrix::StartModule();
  return ComModule::GetClassObject(kTables, clsid, riid, object, &sundrix::g_moduleLock);
}

ZV_EXPORT HRESULT DllCanUnloadNow() { return sundrix::g_moduleLock.Count() > 0 ? S_FALSE : S_OK; }

// A class registration failure is returned as it is.
ZV_EXPORT HRESULT DllRegisterServer() { return registerAll(true); }
ZV_EXPORT HRESULT DllUnregisterServer() { return registerAll(false); }
