// Stock as a component server: its class objects, the module's lock count and the
// registration of its classes.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "port/module.h"
#include "port/registry.h"
#include "stock_pre_login.h"

using namespace Qt::StringLiterals;
namespace reg = port::registry;

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
ZV_EXPORT HRESULT DllCanUnloadNow();
ZV_EXPORT HRESULT DllRegisterServer();
ZV_EXPORT HRESULT DllUnregisterServer();

namespace {

TEST(StockModule, MakesItsClassesAndStaysLoadedWhileTheyLive) {
  void* none = &none;
  // The null identifier matches no class in the table. The refused lookup must leave nothing
  // counted either, which the next line checks.
  EXPECT_EQ(DllGetClassObject(GUID_NULL, uuidof<IClassFactory>(), &none), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(DllGetClassObject(stock::CLSID_CStockPreLogin, uuidof<IClassFactory>(), factory.PutVoid()), S_OK);
  ComPtr<IUnknown> preLogin;
  ASSERT_EQ(factory->CreateInstance(nullptr, uuidof<stock::IStockPreLogin>(), preLogin.PutVoid()), S_OK);
  // Letting the class object go first shows that the live component alone keeps the module loaded;
  // only its release brings the count back to zero.
  factory = nullptr;
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  preLogin = nullptr;
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(StockModule, RegistersItsClassesWithTheStockApplication) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Must come before DllRegisterServer, so that the keys land in a file in the temporary directory
  // and not in the usual store.
  reg::SetStorePathForTesting(dir.filePath(u"registry.json"_s));
  const auto root = reg::Root::ClassesRoot;
  const QString key = u"CLSID\\{36B604A8-4FA1-47C2-8236-27549C08EF9C}"_s;
  const QString progId = u"CStockPreLogin.CStockPreLogin.1"_s;

  ASSERT_EQ(DllRegisterServer(), S_OK);
  EXPECT_EQ(reg::Value(root, key, {}), u"CStockPreLogin Object"_s);
  EXPECT_EQ(reg::Value(root, key + u"\\ProgID"_s, {}), progId);
  EXPECT_EQ(reg::Value(root, key + u"\\VersionIndependentProgID"_s, {}), u"CStockPreLogin.CStockPreLogin"_s);
  EXPECT_TRUE(reg::Value(root, key + u"\\InprocServer32"_s, {}).value_or(QString()).endsWith(u"/libStock.so"_s));
  EXPECT_EQ(reg::Value(root, key + u"\\InprocServer32"_s, u"ThreadingModel"_s), u"apartment"_s);
  // The module spells this identifier with a lower-case "4cf1", so the text is raised to upper
  // case before it is compared.
  EXPECT_EQ(reg::Value(root, key, u"AppID"_s).value_or(QString()).toUpper(),
            u"{060A3E47-B985-4CF1-A1AA-BC7D2ED988C8}"_s);
  // Dropping the six characters of "CLSID\" leaves the identifier in its braces, which is what the
  // ProgID key points back to.
  EXPECT_EQ(reg::Value(root, progId + u"\\CLSID"_s, {}), key.mid(6));

  ASSERT_EQ(DllUnregisterServer(), S_OK);
  EXPECT_FALSE(reg::KeyExists(root, key));
  EXPECT_FALSE(reg::KeyExists(root, progId));
  // Clears the path before `dir` goes out of scope and deletes the file it names.
  reg::SetStorePathForTesting({});
}

}  // namespace
