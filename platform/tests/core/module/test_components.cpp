// A component module for the core tests.
#include "test_components.h"

#include "port/answer_as.h"
#include "port/module.h"

using namespace Qt::StringLiterals;

namespace {

// Allocated once and never freed, so components released late in the program's exit can still
// write to it.
QStringList& journal() {
  static auto* entries = new QStringList;
  return *entries;
}

// Number of coming starts that are to fail; the fixture sets it back to 0 before each test.
int g_startFailures = 0;

class TestExtension : public ComObject<TestExtension, SingleThreadCount, ITestLabel> {
 public:
  explicit TestExtension(QString label) : m_label(std::move(label)) {}
  QString Label() override { return m_label; }

 private:
  QString m_label;

 private:
  ~TestExtension() = default;
};

class TestComponent
    : public ComObject<TestComponent, SingleThreadCount, DispatchStub<IIMComponent>, ITestLabel, ITestSecond> {
 public:
  TestComponent(QString label, bool canFail) : m_label(std::move(label)), m_canFail(canFail) {
    journal() << u"create:"_s + m_label;
  }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    // The component answers IIMObject with its IIMComponent interface.
    if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
    // Lets one component stand for any test service id: the answer is its ITestLabel interface,
    // whatever id was asked for.
    if (object && isTestServiceId(riid)) {
      *object = static_cast<ITestLabel*>(this);
      AddRef();
      return S_OK;
    }
    return ComObject::QueryInterface(riid, object);
  }

  HRESULT OnStart() override {
    journal() << u"start:"_s + m_label;
    // Only a component made to fail uses up the count: with 2 set, its first two starts fail and
    // the third succeeds. Failed starts are in the journal too.
    if (m_canFail && g_startFailures > 0) {
      --g_startFailures;
      return E_FAIL;
    }
    return S_OK;
  }
  HRESULT OnStop() override {
    journal() << u"stop:"_s + m_label;
    return S_OK;
  }
  HRESULT GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) override {
    // Each request makes a new provider, so the journal shows how often one was asked for; Detach
    // hands its reference to the caller.
    journal() << u"extension:"_s + m_label;
    *provider = static_cast<ITestLabel*>(TestExtension::Make(m_label + u"-extension"_s).Detach());
    return S_OK;
  }

  QString Label() override { return m_label; }
  QString SecondLabel() override { return m_label + u"-second"_s; }

 private:
  QString m_label;
  bool m_canFail;

 private:
  ~TestComponent() = default;
};

class TestObject : public ComObject<TestObject, SingleThreadCount, ITestLabel> {
 public:
  TestObject() { journal() << u"create:Object"_s; }
  QString Label() override { return u"Object"_s; }

 private:
  ~TestObject() = default;
};

class TestFactory : public ComObject<TestFactory, SingleThreadCount, IClassFactory> {
 public:
  explicit TestFactory(const CLSID& clsid) : m_clsid(clsid) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    // The temporary pointer holds the new object only for this statement; if the interface is
    // refused, the object goes away with it.
    if (m_clsid == CLSID_TestObject) return TestObject::Make()->QueryInterface(riid, object);
    return TestComponent::Make(labelOf(m_clsid), m_clsid == CLSID_TestFailing)->QueryInterface(riid, object);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

  // An empty label means the class is unknown, and DllGetClassObject relies on that, so a new
  // component class needs a line here.
  static QString labelOf(const CLSID& clsid) {
    if (clsid == CLSID_TestA) return u"A"_s;
    if (clsid == CLSID_TestB) return u"B"_s;
    if (clsid == CLSID_TestC) return u"C"_s;
    if (clsid == CLSID_TestD) return u"D"_s;
    if (clsid == CLSID_TestFailing) return u"Failing"_s;
    return {};
  }

 private:
  CLSID m_clsid;

 private:
  ~TestFactory() = default;
};

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  *object = nullptr;
  // TestObject has no label and is let through by name.
  if (clsid != CLSID_TestObject && TestFactory::labelOf(clsid).isEmpty()) return CLASS_E_CLASSNOTAVAILABLE;
  return TestFactory::Make(clsid)->QueryInterface(riid, object);
}

// Hands out the module's own list, so clearing it through this pointer clears what the components
// write to.
ZV_EXPORT QStringList* TestJournal() { return &journal(); }

ZV_EXPORT void TestSetStartFailures(int count) { g_startFailures = count; }
