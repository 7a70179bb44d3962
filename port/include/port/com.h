// A small COM runtime of our own: the base interfaces, an intrusive smart pointer and a
// helper that answers QueryInterface from a table of interfaces.
#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

#include "port/guid.h"
#include "port/hresult.h"
#include "port/visibility.h"

using namespace port::literals;

// Every interface declares `static constexpr IID iid = "{...}"_guid;` next to its methods.
template <typename I>
constexpr const IID& uuidof() {
  return I::iid;
}

struct ZV_INTERFACE IUnknown {
  static constexpr IID iid = "{00000000-0000-0000-C000-000000000046}"_guid;
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

  // Typed form: `unknown->QueryInterface(&typed)`.
  template <typename I>
  HRESULT QueryInterface(I** object) {
    return QueryInterface(uuidof<I>(), reinterpret_cast<void**>(object));
  }

 protected:
  ~IUnknown() = default;
};

struct ZV_INTERFACE IClassFactory : IUnknown {
  static constexpr IID iid = "{00000001-0000-0000-C000-000000000046}"_guid;
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

struct ITypeInfo;
using DISPID = LONG;
using LCID = DWORD;

// Present so that interfaces keep their operation order; no module uses automation, so
// every implementation answers E_NOTIMPL (see DispatchStub).
struct ZV_INTERFACE IDispatch : IUnknown {
  static constexpr IID iid = "{00020400-0000-0000-C000-000000000046}"_guid;
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, LPCWSTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, void* params, void* result, void* exception,
                         UINT* argError) = 0;

 protected:
  ~IDispatch() = default;
};

struct ZV_INTERFACE IProvideClassInfo : IUnknown {
  static constexpr IID iid = "{B196B283-BAB4-101A-B69C-00AA00341D07}"_guid;
  virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;

 protected:
  ~IProvideClassInfo() = default;
};

// Implements IProvideClassInfo for a class that publishes no type information.
struct ClassInfoStub : IProvideClassInfo {
  HRESULT GetClassInfo(ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
};

// Implements IDispatch's operations as E_NOTIMPL for an interface derived from IDispatch.
template <typename Base>
struct DispatchStub : Base {
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return E_NOTIMPL;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPCWSTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, void*, void*, void*, UINT*) override { return E_NOTIMPL; }

 protected:
  ~DispatchStub() = default;
};

// Intrusive smart pointer over any type with AddRef and Release.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(T* p) : m_p(p) {
    if (m_p) m_p->AddRef();
  }
  ComPtr(const ComPtr& o) : ComPtr(o.m_p) {}
  ComPtr(ComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
  template <typename U>
  ComPtr(const ComPtr<U>& o) : ComPtr(static_cast<T*>(o.get())) {}
  ~ComPtr() { reset(); }

  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(m_p, o.m_p);
    return *this;
  }

  // Takes over a reference the caller already owns.
  static ComPtr Adopt(T* p) {
    ComPtr c;
    c.m_p = p;
    return c;
  }

  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }

  void reset() {
    if (T* p = std::exchange(m_p, nullptr)) p->Release();
  }  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): the analyser can't follow the atomic count to the last Release
  // Hands the reference to the caller, as an [out] argument does.
  T* Detach() { return std::exchange(m_p, nullptr); }
  // Address for an [out] argument; releases the current value first.
  T** Put() {
    reset();
    return &m_p;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  // QueryInterface into another smart pointer; a null pointer answers E_POINTER.
  template <typename I>
  HRESULT As(ComPtr<I>& out) const {
    if (!m_p) return E_POINTER;
    return m_p->QueryInterface(uuidof<I>(), out.PutVoid());
  }
  template <typename I>
  ComPtr<I> As() const {
    ComPtr<I> out;
    (void)As(out);
    return out;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.m_p == b.m_p; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.m_p == nullptr; }

 private:
  T* m_p = nullptr;
};

// One entry of a QueryInterface table: an identifier and how to reach that interface from
// the object.
struct ZV_API InterfaceEntry {
  const IID* iid;
  void* (*cast)(void* object);
};

template <typename Class, typename I>
constexpr InterfaceEntry MakeInterfaceEntry() {
  return {&uuidof<I>(), [](void* object) -> void* { return static_cast<I*>(static_cast<Class*>(object)); }};
}

// Answers QueryInterface from a table; IUnknown maps to the first entry. Adds a reference on
// success and clears *object on failure.
ZV_API HRESULT QueryFromTable(void* self, const InterfaceEntry* table, std::size_t count, REFIID riid, void** object);

// Reference counting for objects confined to one thread.
class ZV_API SingleThreadCount {
 public:
  ULONG Increment() { return ++m_count; }
  ULONG Decrement() { return --m_count; }
  ULONG Value() const { return m_count; }

 private:
  ULONG m_count = 0;
};

// Reference counting for objects that cross threads.
class ZV_API AtomicCount {
 public:
  ULONG Increment() { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Decrement() { return m_count.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  ULONG Value() const { return m_count.load(std::memory_order_relaxed); }

 private:
  std::atomic<ULONG> m_count{0};
};

// Implements IUnknown for `Class` from its interface list:
//   class CFoo final : public ComObject<CFoo, AtomicCount, IFoo, IBar> {
//     ...
//    private:
//     ~CFoo() = default;
//   };
// IUnknown resolves through the first interface. Objects are created with `Make`, which
// hands out the first reference, and delete themselves when the count drops to zero; the
// destructor of `Class` is not public (`Make` checks), so only the last Release ends one.
template <typename Class, typename Count, typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    static constexpr InterfaceEntry table[] = {MakeInterfaceEntry<Class, Interfaces>()...};
    return QueryFromTable(static_cast<Class*>(this), table, sizeof...(Interfaces), riid, object);
  }
  ULONG AddRef() override { return m_refs.Increment(); }
  ULONG Release() override {
    const ULONG left = m_refs.Decrement();
    // Through the virtual destructor of this base, so Class's may be private.
    if (left == 0) delete this;
    return left;
  }

  template <typename... Args>
  static ComPtr<Class> Make(Args&&... args) {
    static_assert(!std::is_destructible_v<Class>, "a COM object's destructor must not be public");
    return ComPtr<Class>(new Class(std::forward<Args>(args)...));
  }

  ULONG RefCount() const { return m_refs.Value(); }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  Count m_refs;
};
