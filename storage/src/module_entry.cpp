// Storage as a component server: the class objects of the component classes it serves and
// their self-registration.
#include "fs/file_system.h"
#include "fs/windows_enum.h"
#include "fs/windows_file.h"
#include "info/info_storage.h"
#include "port/module.h"
#include "registry/registry.h"
#include "shared/class_table.h"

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

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return ComModule::GetClassObject(kServedClasses, clsid, riid, object);
}

// The file views and the configuration are process-wide: the module is never unloaded.
ZV_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }
ZV_EXPORT HRESULT DllRegisterServer() { return ComModule::RegisterClasses(kServedClasses, kIdentity, true); }
ZV_EXPORT HRESULT DllUnregisterServer() { return ComModule::RegisterClasses(kServedClasses, kIdentity, false); }
