// The classes Common serves: created from the configuration, and registered by
// DllRegisterServer.
#include "common/timer.h"
#include "core_fixture.h"
#include "interfaces/task_scheduler.h"
#include "port/registry.h"

namespace {

// Keeps the ids it is called with in order, so a test can check both the number of calls and their
// arguments.
class CountingSink : public ComObject<CountingSink, SingleThreadCount, ITimerSink> {
 public:
  HRESULT OnTimer(UINT id) override {
    ids << id;
    return S_OK;
  }
  QList<UINT> ids;

 private:
  ~CountingSink() = default;
};

// Declares the scheduler as a component and a service, then asks twice: both requests must give
// the same object.
TEST_F(CoreFixture, TaskSchedulerIsAServiceOfCommon) {
  writeCoreConfig(
      u"tasks.xml"_s,
      u"<components path=\"%1\"><component clsname=\"CIMTaskScheduler\" clsid=\"%2\" "
      "dllname=\"libCommon.so\"/></components><services>%3</services>"_s.arg(
          moduleFolder(), CLSID_TaskScheduler.ToString(), service(uuidof<IIMTaskScheduler>(), u"CIMTaskScheduler"_s)));
  startCore({u"tasks.xml"_s});
  ComPtr<IIMTaskScheduler> scheduler;
  ASSERT_EQ(core()->GetService(scheduler.Put()), S_OK);
  ComPtr<IIMTaskScheduler> again;
  ASSERT_EQ(core()->GetService(again.Put()), S_OK);
  EXPECT_EQ(again, scheduler);

  auto sink = CountingSink::Make();
  // With a delay of 0 the task is due at once and an idle call is registered, so running the idle
  // handlers by hand reaches the sink without a message loop. The sink gets the task's id 4, not
  // the idle call's id 0.
  ASSERT_EQ(scheduler->AddTask(sink.get(), 4, 0), S_OK);
  Timer::RunIdleHandlers();
  EXPECT_EQ(sink->ids, QList<UINT>{4});
}

class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // Has to come before an entry point is called, so that registration is written to the
    // temporary folder.
    port::registry::SetStorePathForTesting(m_dir.filePath(u"registry.json"_s));
    m_common = port::Module::Load(port::ProgramFolder() + u"/libCommon.so"_s);
    ASSERT_TRUE(m_common);
  }
  void TearDown() override { port::registry::SetStorePathForTesting({}); }

  // The cast cannot check the signature: an entry used here has to take no arguments and return an
  // HRESULT.
  HRESULT call(const char* entry) const { return reinterpret_cast<HRESULT (*)()>(m_common->Symbol(entry))(); }

  QTemporaryDir m_dir;
  // Declared after m_dir and so destroyed first: the module is let go before the folder is
  // removed.
  std::unique_ptr<port::Module> m_common;
};

TEST_F(Registration, RegistersAndRemovesCommonsClasses) {
  namespace reg = port::registry;
  const auto root = reg::Root::ClassesRoot;
  ASSERT_EQ(call("DllRegisterServer"), S_OK);
  const std::pair<CLSID, QString> classes[] = {{CLSID_CoreCenter, u"CCoreCenter"_s},
                                               {CLSID_TaskScheduler, u"CIMTaskScheduler"_s}};
  for (const auto& [clsid, name] : classes) {
    const QString key = u"CLSID\\"_s + clsid.ToString();
    EXPECT_EQ(reg::Value(root, key, {}), name + u" Object"_s);
    // The program id repeats the class name, as in "CIMTaskScheduler.CIMTaskScheduler.1".
    EXPECT_EQ(reg::Value(root, key + u"\\ProgID"_s, {}), name + u'.' + name + u".1"_s);
    const auto server = reg::Value(root, key + u"\\InprocServer32"_s, {});
    // Stops the test before the value is dereferenced below.
    ASSERT_TRUE(server);
    EXPECT_EQ(QFileInfo(*server).fileName(), u"libCommon.so"_s);
  }
  ASSERT_EQ(call("DllUnregisterServer"), S_OK);
  // Removal has to take away both keys, the one under CLSID and the one named by the program id.
  for (const auto& [clsid, name] : classes) {
    EXPECT_FALSE(reg::KeyExists(root, u"CLSID\\"_s + clsid.ToString()));
    EXPECT_FALSE(reg::KeyExists(root, name + u'.' + name + u".1"_s));
  }
}

}  // namespace
