#include "shared/class_table.h"

namespace ComModule {
namespace {

// Makes one class of the table; aggregation is not supported by any class.
class ClassFactory final : public ComObject<ClassFactory, AtomicCount, IClassFactory> {
 public:
  explicit ClassFactory(ClassCreator create) : m_create(create) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return m_create(riid, object);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  ClassCreator m_create;
};

}  // namespace

HRESULT GetClassObject(std::span<const ServedClass> table, REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const ServedClass& served : table)
    if (*served.clsid == clsid && served.create) return ClassFactory::create(served.create)->QueryInterface(riid, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT RegisterClasses(std::span<const ServedClass> table, const ModuleIdentity& identity, bool registering) {
  for (const ServedClass& served : table) {
    const HRESULT hr = UpdateRegistry(identity, *served.clsid, QString::fromUtf16(served.name), registering);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace ComModule
