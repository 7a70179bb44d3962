// Storage as a component server: the class objects of the component classes it serves and
// their self-registration.
#include <iterator>

#include "fs/file_system.h"
#include "fs/windows_enum.h"
#include "fs/windows_file.h"
#include "info/info_storage.h"
#include "port/module.h"
#include "registry/registry.h"
#include "shared/com_module.h"

using namespace Qt::StringLiterals;

namespace {

using Creator = HRESULT (*)(REFIID riid, void** object);

template <typename Class>
HRESULT createInstance(REFIID riid, void** object) {
  const ComPtr<Class> instance = Class::create();
  return instance->QueryInterface(riid, object);
}

// Objects that only the file system or a key makes wrap nothing when made by class
// identifier; they are registered but not served.
struct ServedClass {
  const CLSID* clsid;
  const char16_t* name;
  Creator create;
};

const ServedClass kServedClasses[] = {
    {&CIMRegistry::clsid, u"CIMRegistry", createInstance<CIMRegistry>},
    {&CIMInfoStorage::clsid, u"CIMInfoStorage", createInstance<CIMInfoStorage>},
    {&CStkInfoStorage::clsid, u"CStkInfoStorage", createInstance<CStkInfoStorage>},
    {&CWindowsFileSystem::clsid, u"CWindowsFileSystem", nullptr},
    {&CWindowsFile::clsid, u"CWindowsFile", nullptr},
    {&CWindowsEnum::clsid, u"CWindowsEnum", nullptr},
    {&CIMRegistryKey::clsid, u"CIMRegistryKey", nullptr},
};

constexpr ComModule::ModuleIdentity kIdentity{"{6E0F3B52-1C7A-4B0D-9F42-53A8D1C2E7B4}"_guid};

class ClassFactory final : public ComObject<ClassFactory, AtomicCount, IClassFactory> {
 public:
  explicit ClassFactory(Creator create) : m_create(create) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return m_create(riid, object);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  Creator m_create;
};

HRESULT updateRegistry(bool registering) {
  for (const ServedClass& served : kServedClasses) {
    const HRESULT hr = ComModule::UpdateRegistry(kIdentity, *served.clsid, QString::fromUtf16(served.name), registering);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const ServedClass& served : kServedClasses)
    if (*served.clsid == clsid && served.create) return ClassFactory::create(served.create)->QueryInterface(riid, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// The file views and the configuration are process-wide: the module is never unloaded.
ZV_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }
ZV_EXPORT HRESULT DllRegisterServer() { return updateRegistry(true); }
ZV_EXPORT HRESULT DllUnregisterServer() { return updateRegistry(false); }
