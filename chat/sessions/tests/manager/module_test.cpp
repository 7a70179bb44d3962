// Talkpane as a component server: the classes of the session manager and the settings, the
// interfaces their objects answer, the module's lock count and their registration.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "interfaces/chat_session.h"
#include "interfaces/msg_behavior.h"
#include "interfaces/platform_core.h"
#include "interfaces/talkpane_setting.h"
#include "manager/chat_session_mgr.h"
#include "manager/talkpane_mgr.h"
#include "port/module.h"
#include "port/registry.h"
#include "settings/talkpane_setting.h"

using namespace Qt::StringLiterals;

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
ZV_EXPORT HRESULT DllCanUnloadNow();
ZV_EXPORT HRESULT DllRegisterServer();
ZV_EXPORT HRESULT DllUnregisterServer();

namespace {

// Asks the exported entry point directly, without the core in between. A failure is only recorded
// here, so a caller may get a null factory.
ComPtr<IClassFactory> factoryOf(REFCLSID clsid) {
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(DllGetClassObject(clsid, uuidof<IClassFactory>(), factory.PutVoid()), S_OK);
  return factory;
}

// Needs both a success code and a non-null pointer; the reference gained by the query is released
// on return.
template <typename I>
bool answers(IUnknown* object) {
  ComPtr<I> asked;
  return SUCCEEDED(object->QueryInterface(uuidof<I>(), asked.PutVoid())) && asked;
}

TEST(TalkpaneModule, ServesTheManagersAndTheSettingsWithTheirInterfaces) {
  ComPtr<IUnknown> sessions, settings, module;
  ASSERT_EQ(factoryOf(talkpane::CLSID_CChatSessionMgr)->CreateInstance(nullptr, uuidof<IUnknown>(), sessions.PutVoid()),
            S_OK);
  ASSERT_EQ(
      factoryOf(talkpane::CLSID_CTalkpaneSetting)->CreateInstance(nullptr, uuidof<IUnknown>(), settings.PutVoid()),
      S_OK);
  ASSERT_EQ(factoryOf(talkpane::CLSID_CTalkpaneMgr)->CreateInstance(nullptr, uuidof<IUnknown>(), module.PutVoid()),
            S_OK);
  EXPECT_TRUE(answers<IChatSessionMgr>(sessions.get()));
  EXPECT_TRUE(answers<IIMObject>(sessions.get()));
  EXPECT_TRUE(answers<IIMComponent>(sessions.get()));
  EXPECT_TRUE(answers<IMsgBehaviorQuery>(sessions.get()));
  EXPECT_TRUE(answers<ITalkpaneSetting>(settings.get()));
  EXPECT_TRUE(answers<IIMObject>(settings.get()));  // the core makes only components that do
  EXPECT_TRUE(answers<talkpane::ITalkpaneMgr>(module.get()));
  EXPECT_TRUE(answers<IIMObject>(module.get()));

  void* none = nullptr;
  // GUID_NULL names none of the module's classes, so the request must be refused with this exact
  // code.
  EXPECT_EQ(DllGetClassObject(GUID_NULL, uuidof<IClassFactory>(), &none), CLASS_E_CLASSNOTAVAILABLE);
}

// The first check needs a count of zero, so no object from another test may still be alive in this
// process. Objects and locks are then tried one after the other, each alone keeping the module
// loaded.
TEST(TalkpaneModule, CanUnloadOnlyWithoutLiveObjectsOrLocks) {
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  auto factory = factoryOf(talkpane::CLSID_CChatSessionMgr);
  ASSERT_TRUE(factory);
  ComPtr<IChatSessionMgr> manager;
  ASSERT_EQ(factory->CreateInstance(nullptr, uuidof<IChatSessionMgr>(), manager.PutVoid()), S_OK);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  manager.reset();
  // The factory is still held at this point, so a live factory by itself does not keep the module
  // loaded.
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  // No manager is alive now, so the S_FALSE that follows can come only from the lock. Each
  // LockServer(TRUE) needs its matching FALSE, or the module would stay locked for later tests.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(TalkpaneModule, RegistersItsClassesUnderTheApplicationIdentity) {
  QTemporaryDir dir;
  // Must come before the registration, so that the entries go to a file in the temporary folder
  // instead of the usual store.
  port::registry::SetStorePathForTesting(dir.filePath(u"registry.json"_s));
  namespace reg = port::registry;
  // The class key of the session manager; the test reads its values after registration and uses
  // the same key to see that unregistering removed it.
  const QString key = u"CLSID\\{1531A120-3AE1-4CE6-919F-540926080D37}"_s;
  EXPECT_EQ(DllRegisterServer(), S_OK);
  EXPECT_EQ(reg::Value(reg::Root::ClassesRoot, key, u"AppID"_s), u"{B68D2877-38D8-467E-AF35-A20693A1323E}"_s);
  EXPECT_EQ(reg::Value(reg::Root::ClassesRoot, key, QString()), u"CChatSessionMgr Object"_s);
  EXPECT_TRUE(reg::KeyExists(reg::Root::ClassesRoot, u"CTalkpaneSetting.CTalkpaneSetting.1"_s));
  EXPECT_TRUE(reg::KeyExists(reg::Root::ClassesRoot, u"CTalkpaneMgr.CTalkpaneMgr.1"_s));
  EXPECT_EQ(DllUnregisterServer(), S_OK);
  EXPECT_FALSE(reg::KeyExists(reg::Root::ClassesRoot, key));
  // Takes the temporary path out of use while the folder still exists; dir deletes it when the
  // test ends.
  port::registry::SetStorePathForTesting({});
}

}  // namespace
