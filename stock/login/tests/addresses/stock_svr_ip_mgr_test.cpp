// The stock server address caches over a real registry and the packaged configuration.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "interfaces/storage_registry.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "stock_svr_ip_mgr.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"

using namespace stock;
using Address = CStockSvrIPMgr::Address;

namespace {

// Gives each test a registry file in its own temporary folder and a platform section without stock
// addresses, so a cache holds only what the test itself put there.
class StockSvrIPMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.isValid());
    // Created only when missing, since an earlier test in the same process may have made it
    // already.
    if (!StorageBase::FileView::IsFileViewExist(QStringLiteral("OSRoot:")))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), QStringLiteral("OSRoot:"), 0, 0);
    ASSERT_TRUE(m_core.started());
    m_registry = m_core.service<IIMRegistry>();
    ASSERT_TRUE(m_registry);
    ASSERT_EQ(m_registry->SetCurrentUserPath(BStr(m_folder.filePath(QStringLiteral("user.db"))).get()), S_OK);
    // The process-wide section starts without packaged stock addresses in every test.
    ComPtr<IBaseData> platform;
    ASSERT_TRUE(BaseData::CreateData(platform.Put()));
    ASSERT_EQ(BaseConfig::SetConfigData(QStringLiteral("platform"), platform.get(), 0), S_OK);
    // m_platform must be the live section and not a private copy: the first test writes an address
    // through it and expects LoadPackaged to find it.
    ASSERT_EQ(BaseConfig::GetConfigData(QStringLiteral("platform"), m_platform.Put()), S_OK);
    for (const char16_t* key : {u"StockMarketIP", u"StockMarketPort", u"StockRebuildIP", u"StockRebuildPort"})
      m_platform->Remove(key, 0);
  }

  // The array stored under `name` in the domain, made when missing.
  ComPtr<IBaseArray> Stored(const QString& name) {
    ComPtr<IIMRegistryKey> domain;
    EXPECT_EQ(m_registry->RegisterDomain(BStr(u"StockSvrIPMgr").get(), 0, 0, domain.Put()), S_OK);
    ComPtr<IBaseArray> list;
    if (FAILED(domain->OpenArrayData(BStr(name).get(), list.Put())) || !list) {
      EXPECT_EQ(domain->CreateArrayData(BStr(name).get(), list.Put()), S_OK);
    }
    return list;
  }

  // Reads through a fresh manager, so the result shows what was stored and not what the tested
  // manager holds in memory. LoadCache is used instead of Reset to keep the packaged address out
  // of the answer.
  QList<Address> Loaded(const QString& name) {
    CStockSvrIPMgr mgr(name);
    mgr.LoadCache();
    return mgr.Addresses();
  }

  // Members are destroyed in reverse order: the section and registry pointers go first, then the
  // core, and the folder holding user.db last.
  QTemporaryDir m_folder;
  testing_core::TestCore m_core{testing_core::StorageComponents()};
  ComPtr<IIMRegistry> m_registry;
  ComPtr<IBaseData> m_platform;
};

TEST_F(StockSvrIPMgrTest, AnEmptyCacheTakesAndStoresThePackagedAddress) {
  ASSERT_EQ(m_platform->SetStr(u"StockMarketIP", u"10.0.0.1"), S_OK);
  ASSERT_EQ(m_platform->SetWord(u"StockMarketPort", 8001), S_OK);
  CStockSvrIPMgr market(QStringLiteral("StockMarket"));
  market.Reset();
  QString ip;
  WORD port = 0;
  ASSERT_TRUE(market.PickNext(ip, port));
  EXPECT_EQ(ip, QStringLiteral("10.0.0.1"));
  EXPECT_EQ(port, 8001);
  EXPECT_FALSE(market.PickNext(ip, port));
  EXPECT_EQ(Loaded(QStringLiteral("StockMarket")), (QList<Address>{{QStringLiteral("10.0.0.1"), 8001}}));

  // No packaged key for the other kind: nothing to pick, nothing stored.
  CStockSvrIPMgr rebuild(QStringLiteral("StockRebuild"));
  rebuild.Reset();
  EXPECT_FALSE(rebuild.PickNext(ip, port));
  EXPECT_TRUE(Loaded(QStringLiteral("StockRebuild")).isEmpty());
}

TEST_F(StockSvrIPMgrTest, PicksRunFromTheEndAtMostFourTimesPerAttempt) {
  CStockSvrIPMgr seed(QStringLiteral("StockRebuild"));
  // Six different ports make six entries in the order 1 to 6, so port 6 is at the end and is
  // picked first. The picks give 6, 5, 4 and 3, leaving 1 and 2.
  for (WORD port = 1; port <= 6; ++port) seed.MarkGood(QStringLiteral("10.0.0.9"), port);

  CStockSvrIPMgr rebuild(QStringLiteral("StockRebuild"));
  // The second round shows that Reset both restores the addresses taken in the first and sets the
  // pick count back to zero.
  for (int attempt = 0; attempt < 2; ++attempt) {
    rebuild.Reset();
    QString ip;
    WORD port = 0;
    for (WORD expected = 6; expected >= 3; --expected) {
      ASSERT_TRUE(rebuild.PickNext(ip, port));
      EXPECT_EQ(port, expected);
    }
    EXPECT_FALSE(rebuild.PickNext(ip, port));  // two are left, but four were picked
  }
  EXPECT_EQ(Loaded(QStringLiteral("StockRebuild")).size(), 6);  // picking writes nothing
}

TEST_F(StockSvrIPMgrTest, AWorkingAddressMovesToTheEndAndIsWrittenOnlyWhenItMoves) {
  CStockSvrIPMgr market(QStringLiteral("StockMarket"));
  market.MarkGood(QStringLiteral("1.1.1.1"), 80);
  market.MarkGood(QStringLiteral("2.2.2.2"), 80);
  // This third call moves the first address behind 2.2.2.2. The fourth differs only in its port,
  // 81, and so counts as a new address instead of replacing the entry with port 80.
  market.MarkGood(QStringLiteral("1.1.1.1"), 80);
  market.MarkGood(QStringLiteral("1.1.1.1"), 81);
  const QList<Address> expected{
      {QStringLiteral("2.2.2.2"), 80}, {QStringLiteral("1.1.1.1"), 80}, {QStringLiteral("1.1.1.1"), 81}};
  EXPECT_EQ(market.Addresses(), expected);
  EXPECT_EQ(Loaded(QStringLiteral("StockMarket")), expected);

  // Emptying the stored array behind the manager's back makes an extra write visible: had the next
  // call saved, the three addresses would be back.
  ASSERT_EQ(Stored(QStringLiteral("StockMarket"))->Clear(), S_OK);
  market.MarkGood(QStringLiteral("1.1.1.1"), 81);  // already last: not stored again
  EXPECT_TRUE(Loaded(QStringLiteral("StockMarket")).isEmpty());
}

TEST_F(StockSvrIPMgrTest, UnreadableStoredElementsAreSkipped) {
  const ComPtr<IBaseArray> list = Stored(QStringLiteral("StockMarket"));
  // The good record is stored last, so a loader that stopped at the first unreadable element would
  // return an empty list and fail the test.
  ComPtr<IBaseData> noPort, numericIp, good;
  ASSERT_EQ(list->CreateData(noPort.Put()), S_OK);
  ASSERT_EQ(noPort->SetStr(u"ip", u"3.3.3.3"), S_OK);
  ASSERT_EQ(list->CreateData(numericIp.Put()), S_OK);
  // The ip is stored as a number here, and the record must be skipped even though its port is
  // readable.
  ASSERT_EQ(numericIp->SetDword(u"ip", 0x03030303), S_OK);
  ASSERT_EQ(numericIp->SetWord(u"port", 80), S_OK);
  ASSERT_EQ(list->CreateData(good.Put()), S_OK);
  ASSERT_EQ(good->SetStr(u"ip", u"4.4.4.4"), S_OK);
  ASSERT_EQ(good->SetWord(u"port", 443), S_OK);
  EXPECT_EQ(Loaded(QStringLiteral("StockMarket")), (QList<Address>{{QStringLiteral("4.4.4.4"), 443}}));
}

}  // namespace
