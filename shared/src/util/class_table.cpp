#include "shared/class_table.h"

namespace ComModule {
namespace {

// Makes one class of the table. An outer object may ask only for IUnknown, and only of a
// class that can be aggregated.
class ClassFactory final : public ComObject<ClassFactory, AtomicCount, IClassFactory> {
 public:
  ClassFactory(const ServedClass& served, ModuleLock* lock) : m_served(served), m_lock(lock) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!outer) return m_served.create(riid, object);
    if (!m_served.aggregate || riid != uuidof<IUnknown>()) return CLASS_E_NOAGGREGATION;
    return m_served.aggregate(outer, riid, object);
  }
  HRESULT LockServer(BOOL lock) override {
    if (m_lock) lock ? m_lock->Lock() : m_lock->Unlock();
    return S_OK;
  }

 private:
  ServedClass m_served;
  ModuleLock* m_lock;
  ~ClassFactory() = default;
};

}  // namespace

HRESULT GetClassObject(std::span<const ServedClass> table, REFCLSID clsid, REFIID riid, void** object,
                       ModuleLock* lock) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const ServedClass& served : table)
    if (*served.clsid == clsid && served.create)
      return ClassFactory::create(served, lock)->QueryInterface(riid, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT RegisterClasses(std::span<const ServedClass> table, const ModuleIdentity& identity, bool registering,
                        const void* moduleAddress) {
  for (const ServedClass& served : table) {
    const HRESULT hr =
        UpdateRegistry(identity, *served.clsid, QString::fromUtf16(served.name), registering, moduleAddress);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace ComModule
