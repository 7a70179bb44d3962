// Widgetry as a component server: it serves no classes; its registration records the
// module's application identifier. The scroll-bar skin loads when the first bar is made.
#include "port/registry.h"
#include "shared/component_server.h"

using namespace Qt::StringLiterals;

namespace {

constexpr GUID kAppId = "{5CB0F819-DF2C-4517-98A9-BF32AC0E7B0D}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{kAppId, kAppId};
constexpr std::span<const ComModule::ServedClass> kServedClasses{};

QString AppIdKey() { return u"AppID\\"_s + kAppId.ToString(); }

HRESULT UpdateAppId(bool registering) {
  namespace reg = port::registry;
  if (!registering) return reg::DeleteTree(reg::Root::ClassesRoot, AppIdKey()) ? S_OK : E_FAIL;
  ComModule::RegistrarMap map;
  if (FAILED(ComModule::BuildRegistrarMap(map, kIdentity))) return E_FAIL;
  return reg::SetValue(reg::Root::ClassesRoot, AppIdKey(), QString(), u"Widgetry"_s) ? S_OK : E_FAIL;
}

}  // namespace

// The controls' windows and their classes live as long as the process.
ZV_RESIDENT_CLASS_OBJECTS(kServedClasses)
ZV_SELF_REGISTRATION(kServedClasses, kIdentity, UpdateAppId)
