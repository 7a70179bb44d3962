// Serving classes from a table: plain creation, aggregation by an outer object and the module
// lock that live objects and server locks hold.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "shared/class_table.h"

namespace {

struct IAdder : IUnknown {
  static constexpr IID iid = "{0B9C2A7E-51D3-4C6B-9E0F-1A2B3C4D5E01}"_guid;
  virtual int Add(int value) = 0;

 protected:
  ~IAdder() = default;
};

struct IReader : IUnknown {
  static constexpr IID iid = "{0B9C2A7E-51D3-4C6B-9E0F-1A2B3C4D5E02}"_guid;
  virtual int Total() = 0;

 protected:
  ~IReader() = default;
};

class Counter : public ComObject<Counter, SingleThreadCount, IAdder, IReader> {
 public:
  int Add(int value) override { return m_total += value; }
  int Total() override { return m_total; }

 private:
  int m_total = 0;

 protected:
  ~Counter() = default;
};

constexpr CLSID kCounterClass = "{0B9C2A7E-51D3-4C6B-9E0F-1A2B3C4D5E10}"_guid;
constexpr CLSID kPlainClass = "{0B9C2A7E-51D3-4C6B-9E0F-1A2B3C4D5E11}"_guid;
constexpr CLSID kUnknownClass = "{0B9C2A7E-51D3-4C6B-9E0F-1A2B3C4D5E12}"_guid;

constinit ComModule::ModuleLock testLock;

const ComModule::ServedClass kTable[] = {
    ComModule::AggregableClass<Counter, testLock>(kCounterClass, u"Counter"),
    {&kPlainClass, u"Plain", ComModule::CreateServed<Counter>},
};

// An outer object that holds an aggregated counter and hands out its interfaces as its own.
class Outer final : public ComObject<Outer, SingleThreadCount, IUnknown> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == uuidof<IUnknown>()) return ComObject::QueryInterface(riid, object);
    return m_inner ? m_inner->QueryInterface(riid, object) : E_NOINTERFACE;
  }
  ComPtr<IUnknown> m_inner;

 private:
  ~Outer() = default;
};

ComPtr<IClassFactory> Factory(REFCLSID clsid) {
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(ComModule::GetClassObject(kTable, clsid, uuidof<IClassFactory>(), factory.PutVoid(), &testLock), S_OK);
  return factory;
}

TEST(ClassTable, UnknownClassesAndMissingOutputsAreRefused) {
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(ComModule::GetClassObject(kTable, kUnknownClass, uuidof<IClassFactory>(), factory.PutVoid()),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_FALSE(factory);
  EXPECT_EQ(ComModule::GetClassObject(kTable, kCounterClass, uuidof<IClassFactory>(), nullptr), E_POINTER);
}

TEST(ClassTable, LiveObjectsAndServerLocksHoldTheModuleLock) {
  const auto factory = Factory(kCounterClass);
  ASSERT_TRUE(factory);
  EXPECT_EQ(testLock.Count(), 0);
  ComPtr<IAdder> adder;
  ASSERT_EQ(factory->CreateInstance(nullptr, uuidof<IAdder>(), adder.PutVoid()), S_OK);
  EXPECT_EQ(testLock.Count(), 1);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(testLock.Count(), 2);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  adder->Add(3);
  auto reader = adder.As<IReader>();
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->Total(), 3);
  adder.reset();
  EXPECT_EQ(testLock.Count(), 1);  // the reader still holds the object
  reader.reset();
  EXPECT_EQ(testLock.Count(), 0);

  // An interface the class lacks: nothing is handed out and the object is gone again.
  ComPtr<IClassFactory> none;
  EXPECT_EQ(factory->CreateInstance(nullptr, uuidof<IClassFactory>(), none.PutVoid()), E_NOINTERFACE);
  EXPECT_EQ(testLock.Count(), 0);
}

TEST(ClassTable, AnAggregatedObjectSharesTheOuterObjectsIdentityAndLifetime) {
  const auto factory = Factory(kCounterClass);
  ASSERT_TRUE(factory);
  auto outer = Outer::Make();

  // The outer object may ask only for the inner IUnknown.
  ComPtr<IAdder> refused;
  EXPECT_EQ(factory->CreateInstance(outer.get(), uuidof<IAdder>(), refused.PutVoid()), CLASS_E_NOAGGREGATION);
  EXPECT_FALSE(refused);
  EXPECT_EQ(testLock.Count(), 0);

  ASSERT_EQ(factory->CreateInstance(outer.get(), uuidof<IUnknown>(), outer->m_inner.PutVoid()), S_OK);
  EXPECT_EQ(testLock.Count(), 1);
  const ULONG outerRefs = outer->RefCount();

  ComPtr<IAdder> adder;
  ASSERT_EQ(outer->QueryInterface(uuidof<IAdder>(), adder.PutVoid()), S_OK);
  EXPECT_EQ(outer->RefCount(), outerRefs + 1);  // references to the inner interfaces count on the outer object
  adder->Add(5);

  // Asked through an inner interface, IUnknown is the outer object's.
  ComPtr<IUnknown> identity;
  ASSERT_EQ(adder->QueryInterface(uuidof<IUnknown>(), identity.PutVoid()), S_OK);
  EXPECT_EQ(identity.get(), static_cast<IUnknown*>(outer.get()));
  ComPtr<IReader> reader;
  ASSERT_EQ(adder->QueryInterface(uuidof<IReader>(), reader.PutVoid()), S_OK);
  EXPECT_EQ(reader->Total(), 5);

  identity.reset();
  reader.reset();
  adder.reset();
  EXPECT_EQ(outer->RefCount(), outerRefs);
  outer->m_inner.reset();  // the outer object lets go of the inner one
  EXPECT_EQ(testLock.Count(), 0);
}

TEST(ClassTable, ClassesWithoutAggregationRefuseAnOuterObject) {
  const auto factory = Factory(kPlainClass);
  ASSERT_TRUE(factory);
  auto outer = Outer::Make();
  ComPtr<IUnknown> inner;
  EXPECT_EQ(factory->CreateInstance(outer.get(), uuidof<IUnknown>(), inner.PutVoid()), CLASS_E_NOAGGREGATION);
  EXPECT_FALSE(inner);
  ComPtr<IAdder> adder;
  EXPECT_EQ(factory->CreateInstance(nullptr, uuidof<IAdder>(), adder.PutVoid()), S_OK);
  EXPECT_EQ(testLock.Count(), 0);  // the plain creator does not count
}

TEST(ClassTable, CachedClassObjectsAreMadeOnceAndLockTheModuleWhileHeld) {
  constinit static ComModule::ModuleLock cacheLock;
  {
    ComModule::ClassObjectCache cache(cacheLock);
    ComPtr<IClassFactory> first, second;
    EXPECT_EQ(cache.Get(kTable, kUnknownClass, uuidof<IClassFactory>(), first.PutVoid()), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(cache.Get(kTable, kCounterClass, uuidof<IClassFactory>(), nullptr), E_POINTER);
    ASSERT_EQ(cache.Get(kTable, kCounterClass, uuidof<IClassFactory>(), first.PutVoid()), S_OK);
    EXPECT_EQ(cacheLock.Count(), 1);  // a client holds it
    ASSERT_EQ(cache.Get(kTable, kCounterClass, uuidof<IClassFactory>(), second.PutVoid()), S_OK);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(cacheLock.Count(), 1);  // one lock, however many references
    first.reset();
    EXPECT_EQ(cacheLock.Count(), 1);
    second.reset();
    EXPECT_EQ(cacheLock.Count(), 0);  // only the cache's own reference is left

    // Server locks count apart from the references; each class has its object.
    ASSERT_EQ(cache.Get(kTable, kPlainClass, uuidof<IUnknown>(), first.PutVoid()), S_OK);
    EXPECT_EQ(first->LockServer(TRUE), S_OK);
    first.reset();
    EXPECT_EQ(cacheLock.Count(), 1);
    ASSERT_EQ(cache.Get(kTable, kPlainClass, uuidof<IClassFactory>(), second.PutVoid()), S_OK);
    EXPECT_EQ(second->LockServer(FALSE), S_OK);
    ComPtr<IReader> none;
    EXPECT_EQ(cache.Get(kTable, kCounterClass, uuidof<IReader>(), none.PutVoid()), E_NOINTERFACE);
    EXPECT_FALSE(none);
    second.reset();
    EXPECT_EQ(cacheLock.Count(), 0);

    // The cached object's instances hold the module lock of the table, like any instance.
    ASSERT_EQ(cache.Get(kTable, kCounterClass, uuidof<IClassFactory>(), first.PutVoid()), S_OK);
    ComPtr<IAdder> adder;
    ASSERT_EQ(first->CreateInstance(nullptr, uuidof<IAdder>(), adder.PutVoid()), S_OK);
    first.reset();
    EXPECT_EQ(testLock.Count(), 1);
    adder.reset();
    EXPECT_EQ(testLock.Count(), 0);
  }
  EXPECT_EQ(cacheLock.Count(), 0);  // the cache let its objects go (the sanitizer sees a leak otherwise)
}

TEST(ClassTable, ConcurrentFirstRequestsShareOneClassObject) {
  constinit static ComModule::ModuleLock cacheLock;
  ComModule::ClassObjectCache cache(cacheLock);
  constexpr int kThreads = 8;
  IClassFactory* seen[kThreads] = {};
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        ComPtr<IClassFactory> factory;
        if (SUCCEEDED(cache.Get(kTable, kCounterClass, uuidof<IClassFactory>(), factory.PutVoid())))
          seen[i] = factory.get();
      });
  }
  for (IClassFactory* factory : seen) EXPECT_EQ(factory, seen[0]);
  EXPECT_NE(seen[0], nullptr);
  EXPECT_EQ(cacheLock.Count(), 0);
}

}  // namespace
