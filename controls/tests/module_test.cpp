/*
 * Runs the module's exported registration functions against a registry store in a temporary
 * directory, then fills a StockEntry from a data object. The first test registers, looks for the
 * key, unregisters and looks again, so the order of its calls matters. The second reuses one entry
 * across three calls, which shows what a call keeps from the one before.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "port/module.h"
#include "port/registry.h"
#include "shared/base_data.h"
#include "widgetry/stock_entry.h"

using namespace Qt::StringLiterals;

ZV_EXPORT HRESULT DllRegisterServer();
ZV_EXPORT HRESULT DllUnregisterServer();
ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);

namespace {

TEST(WidgetryModuleTest, RegistrationWritesTheApplicationIdentifier) {
  QTemporaryDir dir;
  // Must come before registering, so that the key is written to the temporary store.
  port::registry::SetStorePathForTesting(dir.filePath(u"registry.json"_s));
  const QString key = u"AppID\\{5CB0F819-DF2C-4517-98A9-BF32AC0E7B0D}"_s;
  EXPECT_EQ(DllRegisterServer(), S_OK);
  EXPECT_TRUE(port::registry::KeyExists(port::registry::Root::ClassesRoot, key));
  EXPECT_EQ(DllUnregisterServer(), S_OK);
  EXPECT_FALSE(port::registry::KeyExists(port::registry::Root::ClassesRoot, key));
  port::registry::SetStorePathForTesting({});
  void* object = nullptr;
  EXPECT_EQ(DllGetClassObject(GUID_NULL, uuidof<IClassFactory>(), &object), CLASS_E_CLASSNOTAVAILABLE);
}

TEST(StockEntryTest, ReadsMarketAndCode) {
  StockEntry entry{7, u"old"_s};
  EXPECT_EQ(StockEntryFromData(entry, nullptr), E_FAIL);
  ComPtr<IBaseData> data;
  ASSERT_TRUE(BaseData::CreateData(data.Put()));
  // An empty data object still succeeds: the missing market leaves the 7 in place, while the
  // missing code replaces "old" with empty text.
  EXPECT_EQ(StockEntryFromData(entry, data.get()), S_OK);
  EXPECT_EQ(entry.marketType, 7u);  // kept
  EXPECT_TRUE(entry.code.isEmpty());
  (void)data->SetDword(u"dwMarketType", 2);
  (void)data->SetStr(u"strStockCode", u"600000");
  EXPECT_EQ(StockEntryFromData(entry, data.get()), S_OK);
  EXPECT_EQ(entry.marketType, 2u);
  EXPECT_EQ(entry.code, u"600000"_s);
}

}  // namespace
