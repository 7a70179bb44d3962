// A module's table of the component classes it serves: answers DllGetClassObject and the
// self-registration entry points from one list, so every module serves its classes alike.
#pragma once

#include <atomic>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "port/com.h"
#include "shared/com_module.h"

namespace ComModule {

using ClassCreator = HRESULT (*)(REFIID riid, void** object);
// Makes an instance aggregated by `outer`; only IUnknown may be asked for.
using AggregateCreator = HRESULT (*)(IUnknown* outer, REFIID riid, void** object);

struct ServedClass {
  const CLSID* clsid;
  const char16_t* name;                  // friendly name "<name> Object", ProgID "<name>.<name>.1"
  ClassCreator create;                   // null: registered, but only made by other objects, never by identifier
  AggregateCreator aggregate = nullptr;  // null: the class refuses an outer object
  const char16_t* progId = nullptr;      // the versioned ProgID as registered, when not "<name>.<name>.1"
};

// The lock count of one module: live objects and server locks. Each module keeps its own
// (a constinit object of its own code), so that DllCanUnloadNow answers for that module only.
class ModuleLock {
 public:
  constexpr ModuleLock() = default;
  void Lock() { m_count.fetch_add(1, std::memory_order_relaxed); }
  void Unlock() { m_count.fetch_sub(1, std::memory_order_acq_rel); }
  LONG Count() const { return m_count.load(std::memory_order_acquire); }

 private:
  std::atomic<LONG> m_count{0};
};

// For classes made with ComObject<...>::Make().
template <typename Class>
HRESULT CreateServed(REFIID riid, void** object) {
  const ComPtr<Class> instance = Class::Make();
  return instance->QueryInterface(riid, object);
}

// An instance of Class that holds the module lock for as long as it lives. Class must be
// default-constructible and not final, with a destructor its subclasses may call.
template <typename Class, ModuleLock& lock>
class LockedObject : public Class {
 public:
  LockedObject() { lock.Lock(); }

 protected:
  ~LockedObject() override { lock.Unlock(); }
};

// An instance of Class aggregated by an outer object. The interfaces of Class forward
// QueryInterface, AddRef and Release to the outer object; the object's own IUnknown (handed
// only to the outer object) answers for Class's interface table and owns the lifetime.
template <typename Class, ModuleLock& lock>
class AggregatedObject final : public Class {
 public:
  explicit AggregatedObject(IUnknown* outer) : m_outer(outer), m_inner(this) { lock.Lock(); }

  HRESULT QueryInterface(REFIID riid, void** object) override { return m_outer->QueryInterface(riid, object); }
  ULONG AddRef() override { return m_outer->AddRef(); }
  ULONG Release() override { return m_outer->Release(); }

  IUnknown* InnerUnknown() { return &m_inner; }

 private:
  class Inner final : public IUnknown {
   public:
    explicit Inner(AggregatedObject* owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
      if (!object) return E_POINTER;
      if (riid == uuidof<IUnknown>()) {
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
      }
      // Class's own table; the reference it adds goes to the outer object, as it should.
      return m_owner->Class::QueryInterface(riid, object);
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override {
      const ULONG left = --m_count;
      if (left == 0) delete m_owner;
      return left;
    }

   private:
    AggregatedObject* m_owner;
    std::atomic<ULONG> m_count{0};
  };

  ~AggregatedObject() override { lock.Unlock(); }

  IUnknown* m_outer;
  Inner m_inner;
};

template <typename Class, ModuleLock& lock>
HRESULT CreateLocked(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const ComPtr<Class> instance(new LockedObject<Class, lock>());
  return instance->QueryInterface(riid, object);
}

template <typename Class, ModuleLock& lock>
HRESULT CreateAggregated(IUnknown* outer, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!outer || riid != uuidof<IUnknown>()) return CLASS_E_NOAGGREGATION;
  auto* made = new AggregatedObject<Class, lock>(outer);
  *object = made->InnerUnknown();
  made->InnerUnknown()->AddRef();
  return S_OK;
}

// A table line for a class that counts in the module lock and may be aggregated.
template <typename Class, ModuleLock& lock>
constexpr ServedClass AggregableClass(const CLSID& clsid, const char16_t* name, const char16_t* progId = nullptr) {
  return {&clsid, name, CreateLocked<Class, lock>, CreateAggregated<Class, lock>, progId};
}

// The class object of `clsid` when the table serves it; CLASS_E_CLASSNOTAVAILABLE otherwise.
// With a module lock, the factory's LockServer counts in it.
[[nodiscard]] HRESULT GetClassObject(std::span<const ServedClass> table, REFCLSID clsid, REFIID riid, void** object,
                                     ModuleLock* lock = nullptr);

// A module whose areas each keep a table of their own serves them through the list of the
// functions answering those tables.
using ClassTableOf = std::span<const ServedClass> (*)();

// As above, from the first of `tables` that serves `clsid`.
[[nodiscard]] HRESULT GetClassObject(std::span<const ClassTableOf> tables, REFCLSID clsid, REFIID riid, void** object,
                                     ModuleLock* lock = nullptr);

// The class objects of one module, each made on its first request and kept while the module
// is loaded, so that every request for a class answers the same object. A client holding one
// (a reference beside the module's own) holds the module lock, as does each LockServer(TRUE).
class ClassObjectCache {
 public:
  constexpr explicit ClassObjectCache(ModuleLock& lock) : m_lock(lock) {}
  ~ClassObjectCache();
  ClassObjectCache(const ClassObjectCache&) = delete;
  ClassObjectCache& operator=(const ClassObjectCache&) = delete;

  // As GetClassObject; concurrent first requests make one object.
  [[nodiscard]] HRESULT Get(std::span<const ServedClass> table, REFCLSID clsid, REFIID riid, void** object);

 private:
  ModuleLock& m_lock;
  std::mutex m_mutex;
  std::vector<std::pair<CLSID, IClassFactory*>> m_made;
};

// Registers (or removes) every class of the table. `moduleAddress` is any address inside the
// module that serves the table (null: the module this library is compiled into).
[[nodiscard]] HRESULT RegisterClasses(std::span<const ServedClass> table, const ModuleIdentity& identity,
                                      bool registering, const void* moduleAddress = nullptr);
// As above, table after table; the first failure ends it.
[[nodiscard]] HRESULT RegisterClasses(std::span<const ClassTableOf> tables, const ModuleIdentity& identity,
                                      bool registering, const void* moduleAddress = nullptr);

}  // namespace ComModule
