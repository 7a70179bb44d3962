// A component module with one class, loaded by the tests through its DllGetClassObject.
#include "port/module.h"
#include "test_interfaces.h"

namespace {

// The destructor is private, so a counter cannot be put on the stack or deleted from outside.
// Every counter starts from 0 and its first Next gives 1.
class Counter final : public ComObject<Counter, AtomicCount, ICounter> {
 public:
  int Next() override { return ++m_value; }

 private:
  int m_value = 0;
  ~Counter() = default;
};

class CounterFactory final : public ComObject<CounterFactory, AtomicCount, IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    // The out pointer is checked before it is written, and cleared before any later refusal, so a
    // caller never reads a stale value.
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return Counter::Make()->QueryInterface(riid, object);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  ~CounterFactory() = default;
};

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // This module knows one class id; any other is refused before a factory is made.
  if (clsid != CLSID_TestCounter) return CLASS_E_CLASSNOTAVAILABLE;
  return CounterFactory::Make()->QueryInterface(riid, object);
}
