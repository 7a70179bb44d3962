// Homedeck as a component server: the manager's class object, the interfaces the object
// answers, the module's lock count and the registration of the class.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "interfaces/homedeck.h"
#include "interfaces/platform_core.h"
#include "lookkit/menu_xp.h"
#include "port/module.h"
#include "port/registry.h"

using namespace Qt::StringLiterals;

// Tests the component through its four exported entry points, declared here by hand, as a COM
// client would use it. A class factory from DllGetClassObject creates the manager, whose
// interfaces are then queried. Live objects and server locks decide whether DllCanUnloadNow
// agrees, so each test has to release what it takes. Registration is checked against a registry
// store in a temporary directory.
ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
ZV_EXPORT HRESULT DllCanUnloadNow();
ZV_EXPORT HRESULT DllRegisterServer();
ZV_EXPORT HRESULT DllUnregisterServer();

namespace {

// A failed request is reported but does not stop the test, and the factory comes back empty;
// callers therefore assert on it before use.
ComPtr<IClassFactory> ManagerFactory() {
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(DllGetClassObject(homedeck::CLSID_CHomedeckMgr, uuidof<IClassFactory>(), factory.PutVoid()), S_OK);
  return factory;
}

TEST(HomedeckModule, ServesTheManagerWithItsInterfaces) {
  const auto factory = ManagerFactory();
  ASSERT_TRUE(factory);
  EXPECT_TRUE(CMenuWndHook::IsInstalled());  // the module started with its first class object
  ComPtr<IHomedeckMgr> manager;
  ASSERT_EQ(factory->CreateInstance(nullptr, uuidof<IHomedeckMgr>(), manager.PutVoid()), S_OK);
  ComPtr<IIMObject> object;
  ComPtr<IDispatch> dispatch;
  ComPtr<IProvideClassInfo> classInfo;
  EXPECT_EQ(manager.As(object), S_OK);
  EXPECT_EQ(manager.As(dispatch), S_OK);
  EXPECT_EQ(manager.As(classInfo), S_OK);
  EXPECT_EQ(object->OnStart(), S_OK);
  // IUnknown is the manager interface's.
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(dispatch.As(unknown), S_OK);
  // COM identity rule: asking for IUnknown must give the same pointer whichever interface is
  // asked, because clients compare these pointers to tell objects apart.
  EXPECT_EQ(unknown.get(), static_cast<IUnknown*>(manager.get()));
  EXPECT_EQ(object->OnStop(), S_OK);

  void* none = nullptr;
  EXPECT_EQ(DllGetClassObject(GUID_NULL, uuidof<IClassFactory>(), &none), CLASS_E_CLASSNOTAVAILABLE);
}

TEST(HomedeckModule, CanUnloadOnlyWithoutLiveObjectsOrLocks) {
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  const auto factory = ManagerFactory();
  ASSERT_TRUE(factory);
  ComPtr<IHomedeckMgr> manager;
  ASSERT_EQ(factory->CreateInstance(nullptr, uuidof<IHomedeckMgr>(), manager.PutVoid()), S_OK);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  manager.reset();
  // The factory is still held here, so holding a factory alone does not keep the module loaded; a
  // client that needs that uses LockServer, as below.
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(HomedeckModule, RegistersTheManagerUnderTheApplicationIdentity) {
  QTemporaryDir dir;
  // Redirects the store before anything is registered, so the entries go into the temporary
  // directory.
  port::registry::SetStorePathForTesting(dir.filePath(u"registry.json"_s));
  namespace reg = port::registry;
  const QString key = u"CLSID\\{F6F54DCA-04E4-4C14-8C08-4483CF60BF4E}"_s;
  EXPECT_EQ(DllRegisterServer(), S_OK);
  EXPECT_EQ(reg::Value(reg::Root::ClassesRoot, key, u"AppID"_s), u"{21D4B252-1B81-4739-9523-E2D4C3B99CB8}"_s);
  EXPECT_TRUE(reg::KeyExists(reg::Root::ClassesRoot, u"CHomedeckMgr.CHomedeckMgr.1"_s));
  EXPECT_EQ(DllUnregisterServer(), S_OK);
  EXPECT_FALSE(reg::KeyExists(reg::Root::ClassesRoot, key));
  // Ends the redirection while the directory still exists, so later tests do not point at a
  // deleted path.
  port::registry::SetStorePathForTesting({});
}

}  // namespace
