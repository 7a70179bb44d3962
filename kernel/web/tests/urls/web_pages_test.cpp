// The page shortcuts through a platform core with the web entry service: the address each
// one opens, parameters in the callers' order, the account kept inside its value, and no
// page without the service's base address or the own Uin.
#include <gtest/gtest.h>

#include <QUrl>

#include "../fakes/web_fakes.h"
#include "interfaces/im_center.h"
#include "interfaces/stock_reference.h"
#include "kernel/web/web_entry.h"
#include "services/service_source.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "testing/core/linked_module.h"
#include "testing/core/test_core.h"
#include "testing/login/contact_info_fakes.h"

using namespace Qt::StringLiterals;

namespace {

// Filled by the recording opener and emptied by start(), so a test compares just the addresses
// opened since its set-up.
QList<QString> g_openedAddresses;
// Takes the place of the real opener, so no browser starts. Full encoding keeps escapes such as
// %26 visible in the recorded text.
bool RecordOpenedAddress(const QUrl& url) {
  g_openedAddresses.push_back(url.toString(QUrl::FullyEncoded));
  return true;
}

class WebPagesTest : public ::testing::Test {
 protected:
  // Builds the world of one test: the service's base address goes into the platform configuration,
  // the own Uin into the fake contact centre, and then the core is created with three components.
  // A failed ASSERT leaves only this helper; the test body goes on.
  void start(const QString& base, DWORD self) {
    ComPtr<IBaseData> platform;
    ASSERT_TRUE(BaseData::CreateData(platform.Put()));
    platform->SetStr(u"WebEntryInterface", BaseData::Wide(base));
    ASSERT_EQ(BaseConfig::SetConfigData(u"platform"_s, platform.get(), 0), S_OK);
    testing_login::InfoWorld() = {};
    testing_login::InfoWorld().center->uin = self;
    m_core = std::make_unique<testing_core::TestCore>(std::vector<testing_core::CoreComponent>{
        {u"Centre"_s, testing_login::CLSID_FakeInfoImCenter, u"libzv_contact_info_fakes.so"_s, {uuidof<IIMCenter>()}},
        {u"WebEntry"_s, CLSID_CIWebEntryService, testing_core::kLinkedModule, {uuidof<IWebEntryService>()}},
        {u"StockReference"_s,
         web_fakes::CLSID_FakeStockReference,
         QString::fromUtf16(web_fakes::kModule),
         {uuidof<IStockReference>()}},
    });
    // The opener is set process-wide, so TearDown has to put it back.
    Util::Web::SetUrlOpener(RecordOpenedAddress);
    g_openedAddresses.clear();
  }
  void TearDown() override {
    Util::Web::SetUrlOpener(nullptr);
    m_core.reset();
  }

  std::unique_ptr<testing_core::TestCore> m_core;
};

// The account "me&uin=1" must come out as me%26uin%3D1. Unescaped, its & would start a second uin
// parameter beside the real one.
TEST_F(WebPagesTest, EachShortcutOpensItsAddress) {
  start(u"http://web.example/entry.php"_s, 10001);
  const QString base = u"http://web.example/entry.php?"_s;
  // The expected query is compared as whole text, so the order counts: 105002 puts touin before
  // uin, while 105003 below puts it after.
  const struct {
    std::function<HRESULT()> open;
    QString query;
  } cases[] = {
      {[] { return Util::Web::GotoSelfPage(kernel::PlatformService); }, u"type=1&uin=10001"_s},
      {[] { return Util::Web::GotoEntry105002(kernel::PlatformService, 20002); },
       u"type=105002&touin=20002&uin=10001"_s},
      {[] { return Util::Web::GotoMiniBlog_Stk(kernel::PlatformService, 7); }, u"type=106003&sindex=7&uin=10001"_s},
      {[] { return Util::Web::GotoModifyPassword_HG(kernel::PlatformService, u"me&uin=1"_s); },
       u"type=100005&account=me%26uin%3D1&uin=10001"_s},
      {[] { return Util::Web::GotoTheUrl(kernel::PlatformService, u"http://a.example/?b=1&c=2"_s, TRUE); },
       u"type=108008&uin=10001&tourl=http%3A%2F%2Fa.example%2F%3Fb%3D1%26c%3D2&bcode=1"_s},
  };
  for (const auto& c : cases) {
    g_openedAddresses.clear();
    EXPECT_EQ(c.open(), S_OK) << c.query.toStdString();
    EXPECT_EQ(g_openedAddresses, QList<QString>{base + c.query});
  }
  EXPECT_EQ(Util::Web::GetEntryUrl105003(kernel::PlatformService, 5), base + u"type=105003&uin=10001&touin=5"_s);
}

// A base that already carries a query, here ?x=1, yields no page: the shortcut fails and the
// address getter returns an empty string.
TEST_F(WebPagesTest, NoPageWithoutBaseOrOwnUin) {
  start(u"http://web.example/entry.php?x=1"_s, 10001);
  EXPECT_EQ(Util::Web::GotoSelfPage(kernel::PlatformService), E_FAIL);
  EXPECT_TRUE(Util::Web::GetEntryUrl105004(kernel::PlatformService, 5).isEmpty());
  // Drops the first core before the next start(), which would otherwise build the new one while
  // the old still lives.
  m_core.reset();
  start(u"http://web.example/entry.php"_s, 0);
  EXPECT_EQ(Util::Web::GotoSelfPage(kernel::PlatformService), E_FAIL);
  EXPECT_EQ(Util::Web::GotoUserPage(kernel::PlatformService, 0), E_FAIL);
  EXPECT_TRUE(g_openedAddresses.isEmpty());
}

// The stock number is looked up in the stock reference, and sindex gets the market prefix plus the
// code, as in SH600000 or SZ000001.
TEST_F(WebPagesTest, StockPageNamesTheMarketAndNeedsACode) {
  start(u"http://web.example/entry.php"_s, 10001);
  const QString base = u"http://web.example/entry.php?type=5&uin=10001&sindex="_s;
  EXPECT_EQ(Util::Web::GotoStockPage(kernel::PlatformService, web_fakes::kShanghaiStock), S_OK);
  EXPECT_EQ(Util::Web::GotoStockPage(kernel::PlatformService, web_fakes::kShenzhenStock), S_OK);
  // The parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(g_openedAddresses, (QList<QString>{base + u"SH600000"_s, base + u"SZ000001"_s}));
  g_openedAddresses.clear();
  EXPECT_EQ(Util::Web::GotoStockPage(kernel::PlatformService, web_fakes::kStockWithoutCode), E_FAIL);
  EXPECT_EQ(Util::Web::GotoStockPage(kernel::PlatformService, 99), E_FAIL);
  EXPECT_TRUE(g_openedAddresses.isEmpty());
}

}  // namespace
