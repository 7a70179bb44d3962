// Storage as a component server: the class objects of the component classes it serves and
// their self-registration.
#include "fs/file_system.h"
#include "fs/windows_enum.h"
#include "fs/windows_file.h"
#include "info/info_storage.h"
#include "registry/registry.h"
#include "shared/component_server.h"

using namespace Qt::StringLiterals;

namespace {

using ComModule::CreateServed;

// Objects that only the file system or a key makes wrap nothing when made by class
// identifier; they are registered but not served.
const ComModule::ServedClass kServedClasses[] = {
    {&CIMRegistry::clsid, u"CIMRegistry", CreateServed<CIMRegistry>},
    {&CIMInfoStorage::clsid, u"CIMInfoStorage", CreateServed<CIMInfoStorage>},
    {&CStkInfoStorage::clsid, u"CStkInfoStorage", CreateServed<CStkInfoStorage>},
    {&CWindowsFileSystem::clsid, u"CWindowsFileSystem", nullptr},
    {&CWindowsFile::clsid, u"CWindowsFile", nullptr},
    {&CWindowsEnum::clsid, u"CWindowsEnum", nullptr},
    {&CIMRegistryKey::clsid, u"CIMRegistryKey", nullptr},
};

constexpr ComModule::ModuleIdentity kIdentity{"{6E0F3B52-1C7A-4B0D-9F42-53A8D1C2E7B4}"_guid};

}  // namespace

// The file views and the configuration are process-wide: the module is never unloaded.
ZV_RESIDENT_CLASS_OBJECTS(kServedClasses)
ZV_SELF_REGISTRATION(kServedClasses, kIdentity, ComModule::NoModuleEntries)
