// Sundrix as a component server: the class objects of every area's component classes, the
// module's lock count and its self-registration.
#include "frame/module_start.h"
#include "frame/sundrix_classes.h"
#include "port/registry.h"
#include "shared/component_server.h"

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

// The application's entry: the AppID key stays on removal, the module's name key goes. Its
// result is not checked.
HRESULT UpdateAppId(bool registering) {
  namespace reg = port::registry;
  const QString appId = kAppId.ToString();
  if (registering) {
    (void)reg::SetValue(reg::Root::ClassesRoot, u"AppID\\"_s + appId, QString(), u"IMSundrix"_s);
    (void)reg::SetValue(reg::Root::ClassesRoot, u"AppID\\IMSundrix.DLL"_s, u"AppID"_s, appId);
  } else {
    (void)reg::DeleteTree(reg::Root::ClassesRoot, u"AppID\\IMSundrix.DLL"_s);
  }
  return S_OK;
}

}  // namespace

ZV_LOCKED_CLASS_OBJECTS(kTables, sundrix::g_moduleLock, sundrix::StartModule)
// A class registration failure is returned as it is.
ZV_SELF_REGISTRATION(kTables, kIdentity, UpdateAppId)
