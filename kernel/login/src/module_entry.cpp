// Kernel as a component server: the class objects of the component classes of every part
// and their self-registration.
#include "kernel_classes.h"
#include "port/module.h"
#include "shared/com_module.h"

namespace {

using ClassTable = std::span<const kernel::ServedClass> (*)();

// One line per part of Kernel that serves classes.
const ClassTable kTables[] = {
    kernel::LoginServiceClasses,
    kernel::LoginSessionClasses,
};

class ClassFactory final : public ComObject<ClassFactory, AtomicCount, IClassFactory> {
 public:
  explicit ClassFactory(kernel::ClassCreator create) : m_create(create) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return m_create(riid, object);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  kernel::ClassCreator m_create;
};

HRESULT updateRegistry(bool registering) {
  const ComModule::ModuleIdentity identity{GUID_NULL};
  for (const ClassTable table : kTables) {
    for (const kernel::ServedClass& served : table()) {
      const HRESULT hr =
          ComModule::UpdateRegistry(identity, *served.clsid, QString::fromUtf16(served.name), registering);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const ClassTable table : kTables)
    for (const kernel::ServedClass& served : table())
      if (*served.clsid == clsid && served.create)
        return ClassFactory::create(served.create)->QueryInterface(riid, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Kernel keeps process-wide state (the version record, message numbers): never unloaded.
ZV_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }
ZV_EXPORT HRESULT DllRegisterServer() { return updateRegistry(true); }
ZV_EXPORT HRESULT DllUnregisterServer() { return updateRegistry(false); }
