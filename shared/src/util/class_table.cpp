/*
 * Looks up a class by its CLSID in tables of served classes and hands out class factories for it,
 * and walks the same tables to register or unregister the classes. GetClassObject makes a new
 * factory for each request, while ClassObjectCache keeps one factory per CLSID and ties the module
 * lock to outside references on it. Both kinds of factory create objects through CreateFromTable,
 * so the aggregation rules are the same whichever way a client got its factory.
 */
#include "shared/class_table.h"

namespace ComModule {
namespace {

// An outer object may ask only for IUnknown, and only of a class that can be aggregated.
HRESULT CreateFromTable(const ServedClass& served, IUnknown* outer, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!outer) return served.create(riid, object);
  // COM requires the first request of an aggregating outer object to be for IUnknown, since that
  // is how it gets the inner object's own, non-delegating one.
  if (!served.aggregate || riid != uuidof<IUnknown>()) return CLASS_E_NOAGGREGATION;
  return served.aggregate(outer, riid, object);
}

// Makes one class of the table.
class ClassFactory final : public ComObject<ClassFactory, AtomicCount, IClassFactory> {
 public:
  ClassFactory(const ServedClass& served, ModuleLock* lock) : m_served(served), m_lock(lock) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    return CreateFromTable(m_served, outer, riid, object);
  }
  HRESULT LockServer(BOOL lock) override {
    // The lock is optional here: with a null pointer the call still succeeds but counts nothing.
    if (m_lock) lock ? m_lock->Lock() : m_lock->Unlock();
    return S_OK;
  }

 private:
  ServedClass m_served;
  ModuleLock* m_lock;
  ~ClassFactory() = default;
};

// A class object kept by its module: the module's reference is the first; while anyone else
// holds one, the module is locked.
class CachedClassFactory final : public IClassFactory {
 public:
  CachedClassFactory(const ServedClass& served, ModuleLock& lock) : m_served(served), m_lock(lock) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid != uuidof<IUnknown>() && riid != uuidof<IClassFactory>()) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override {
    const ULONG count = m_count.fetch_add(1, std::memory_order_relaxed) + 1;
    // Only the step from 1 to 2 locks the module. A second client moves the count from 2 to 3 and
    // adds no further lock, so one Unlock on the way back from 2 to 1 balances it.
    if (count == 2) m_lock.Lock();
    return count;
  }
  ULONG Release() override {
    const ULONG count = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 1) m_lock.Unlock();
    if (count == 0) delete this;
    return count;
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    return CreateFromTable(m_served, outer, riid, object);
  }
  HRESULT LockServer(BOOL lock) override {
    lock ? m_lock.Lock() : m_lock.Unlock();
    return S_OK;
  }

 private:
  ~CachedClassFactory() = default;

  ServedClass m_served;
  ModuleLock& m_lock;
  std::atomic<ULONG> m_count{1};  // the module's own reference
};

// The first matching entry wins. An entry without a create function is passed over as if the class
// were not listed.
const ServedClass* Find(std::span<const ServedClass> table, REFCLSID clsid) {
  for (const ServedClass& served : table)
    if (*served.clsid == clsid && served.create) return &served;
  return nullptr;
}

}  // namespace

HRESULT GetClassObject(std::span<const ServedClass> table, REFCLSID clsid, REFIID riid, void** object,
                       ModuleLock* lock) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const ServedClass* served = Find(table, clsid);
  if (!served) return CLASS_E_CLASSNOTAVAILABLE;
  return ClassFactory::Make(*served, lock)->QueryInterface(riid, object);
}

HRESULT GetClassObject(std::span<const ClassTableOf> tables, REFCLSID clsid, REFIID riid, void** object,
                       ModuleLock* lock) {
  // Only "class not available" moves the search on to the next table. Another failure, such as
  // E_NOINTERFACE from the table that has the class, is returned at once.
  for (const ClassTableOf table : tables)
    if (const HRESULT hr = GetClassObject(table(), clsid, riid, object, lock); hr != CLASS_E_CLASSNOTAVAILABLE)
      return hr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

ClassObjectCache::~ClassObjectCache() {
  // Gives up the reference each factory was born with; a factory nobody else holds goes from 1 to
  // 0 and deletes itself.
  for (const auto& [clsid, factory] : m_made) factory->Release();
}

HRESULT ClassObjectCache::Get(std::span<const ServedClass> table, REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const ServedClass* served = Find(table, clsid);
  if (!served) return CLASS_E_CLASSNOTAVAILABLE;
  IClassFactory* factory = nullptr;
  {
    const std::lock_guard lock(m_mutex);
    for (const auto& [madeFor, made] : m_made)
      if (madeFor == clsid) factory = made;
    // Looking up and adding happen under one hold of the mutex, so two threads asking for the same
    // class cannot make two factories.
    if (!factory) {
      factory = new CachedClassFactory(*served, m_lock);
      m_made.emplace_back(clsid, factory);
    }
  }
  // Can run outside the mutex because the cache's own reference keeps the factory alive. An
  // unsupported riid leaves the factory cached with its count at 1.
  return factory->QueryInterface(riid, object);
}

HRESULT RegisterClasses(std::span<const ServedClass> table, const ModuleIdentity& identity, bool registering,
                        const void* moduleAddress) {
  for (const ServedClass& served : table) {
    const QString progId = served.progId ? QString::fromUtf16(served.progId) : QString();
    const HRESULT hr =
        UpdateRegistry(identity, *served.clsid, QString::fromUtf16(served.name), registering, moduleAddress, progId);
    // Stops at the first failure; classes handled before it keep their new registry state.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT RegisterClasses(std::span<const ClassTableOf> tables, const ModuleIdentity& identity, bool registering,
                        const void* moduleAddress) {
  for (const ClassTableOf table : tables)
    if (const HRESULT hr = RegisterClasses(table(), identity, registering, moduleAddress); FAILED(hr)) return hr;
  return S_OK;
}

}  // namespace ComModule
