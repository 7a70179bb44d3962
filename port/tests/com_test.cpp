/*
 * Exercises the COM-style object runtime with a local class and with a class created from a loaded
 * module. Square implements two interfaces and counts its live instances in a global, so the tests
 * can follow reference counts, interface queries and destruction. The module tests go through
 * port::Module instead and cover an unknown class and a missing library.
 */
#include <gtest/gtest.h>

#include "port/module.h"
#include "test_interfaces.h"

using namespace Qt::StringLiterals;

namespace {

struct IShape : IUnknown {
  static constexpr IID iid = "{3D2C8F10-7A44-4E0B-B5F1-0C9E6A2D4B70}"_guid;
  virtual int Sides() = 0;
};

struct INamed : IUnknown {
  static constexpr IID iid = "{8A61E0D2-2C5F-4B93-A7E4-51F0D3C9B286}"_guid;
  virtual const char* Name() = 0;
};

int g_liveSquares = 0;

class Square final : public ComObject<Square, SingleThreadCount, IShape, INamed> {
 public:
  Square() { ++g_liveSquares; }
  int Sides() override { return 4; }
  const char* Name() override { return "square"; }

 private:
  // Private, so outside code cannot delete a Square directly or put one on the stack; its life
  // ends through reference counting.
  ~Square() override { --g_liveSquares; }
};

TEST(ComRuntime, ReferenceCountingDeletesAtZero) {
  {
    ComPtr<Square> square = Square::Make();
    EXPECT_EQ(g_liveSquares, 1);
    EXPECT_EQ(square->RefCount(), 1u);
    // Converting to an interface pointer takes its own reference: square holds one, shape makes
    // two, named below makes three. All are dropped at the closing brace.
    ComPtr<IShape> shape = square;
    EXPECT_EQ(square->RefCount(), 2u);
    ComPtr<INamed> named;
    ASSERT_EQ(square.As(named), S_OK);
    EXPECT_STREQ(named->Name(), "square");
    EXPECT_EQ(square->RefCount(), 3u);
  }
  EXPECT_EQ(g_liveSquares, 0);
}

TEST(ComRuntime, QueryInterfaceAnswersIdentityAndRefusesUnknown) {
  ComPtr<Square> square = Square::Make();
  ComPtr<IUnknown> a, b;
  ASSERT_EQ(square->QueryInterface(uuidof<IUnknown>(), a.PutVoid()), S_OK);
  // Asks again through a different interface, because IShape and INamed each bring their own
  // IUnknown base and a plain cast could give two addresses.
  ComPtr<INamed> named = square.As<INamed>();
  ASSERT_EQ(named->QueryInterface(uuidof<IUnknown>(), b.PutVoid()), S_OK);
  EXPECT_EQ(a.get(), b.get());  // one IUnknown identity whatever interface asked

  // Starts as a non-null marker, so the check below proves that a refused query writes null.
  void* unknown = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(square->QueryInterface(uuidof<ICounter>(), &unknown), E_NOINTERFACE);
  EXPECT_EQ(unknown, nullptr);
  EXPECT_EQ(square->QueryInterface(uuidof<IShape>(), nullptr), E_POINTER);
  EXPECT_EQ(square->RefCount(), 4u);  // square, a, named, b: failures added none
}

TEST(ComRuntime, CreatesClassFromLoadedModule) {
  QString error;
  auto module = port::Module::Load(QString::fromUtf8(ZV_TEST_MODULE_PATH), &error);
  ASSERT_TRUE(module) << error.toStdString();

  ComPtr<ICounter> counter;
  ASSERT_EQ(module->CreateInstance(CLSID_TestCounter, uuidof<ICounter>(), counter.PutVoid()), S_OK);
  EXPECT_EQ(counter->Next(), 1);
  EXPECT_EQ(counter->Next(), 2);

  ComPtr<ICounter> other;
  EXPECT_EQ(module->CreateInstance("{11111111-2222-3333-4444-555555555555}"_guid, uuidof<ICounter>(), other.PutVoid()),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_FALSE(other);
  // The counter's code lives in the module, so it has to be released while the module is still
  // loaded.
  counter.reset();
}

TEST(ComRuntime, MissingModuleIsReportedNotFatal) {
  QString error;
  EXPECT_FALSE(port::Module::Load(u"/nonexistent/libNothing.so"_s, &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
