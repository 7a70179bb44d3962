// The stock page of the real client's main window: the own-stock list sheet with its sort bar
// shows, the search button opens the own-stock add box, and a code or a spelling typed into it
// is searched, its result list dropping under the box.
#include "client_fixture.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kNewsStrip = 5005;
constexpr int kStockSearchButton = 7066;
constexpr int kAddBox = 34305;
constexpr int kAddBoxEdit = 34306;
constexpr int kOwnStockSheet = 26113;
constexpr int kSortBar = 10086;

TEST_F(ClientTest, TheStockPageShowsItsSheetAndSearchesACodeAndASpelling) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.control(mainWindow(), kNewsStrip).isEmpty(); }))
      << "the main window has no stock page";
  EXPECT_TRUE(m_client.control(mainWindow(), kStockSearchButton)[u"visible"_s].toBool());
  EXPECT_TRUE(m_client.control(mainWindow(), kOwnStockSheet)[u"visible"_s].toBool()) << "no own-stock list sheet";
  EXPECT_TRUE(m_client.control(mainWindow(), kSortBar)[u"visible"_s].toBool()) << "the sheet has no sort bar";
  EXPECT_FALSE(m_client.control(mainWindow(), kAddBox)[u"visible"_s].toBool());

  m_client.click(mainWindow(), kStockSearchButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.control(mainWindow(), kAddBox)[u"visible"_s].toBool(); }))
      << "the search button does not open the add box";

  m_client.type(mainWindow(), kAddBoxEdit, u"600000"_s);
  EXPECT_EQ(m_client.control(mainWindow(), kAddBoxEdit)[u"edit"_s].toString(), u"600000"_s);
  EXPECT_TRUE(m_client.waitUntil([&] { return m_client.isShown(u"StockSearchList"_s); }))
      << "no result list drops under the add box";

  m_client.type(mainWindow(), kAddBoxEdit, QString());
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(u"StockSearchList"_s); }))
      << "an emptied box keeps its result list";
  m_client.type(mainWindow(), kAddBoxEdit, u"PFYH"_s);
  EXPECT_EQ(m_client.control(mainWindow(), kAddBoxEdit)[u"edit"_s].toString(), u"PFYH"_s);
  EXPECT_TRUE(m_client.waitUntil([&] { return m_client.isShown(u"StockSearchList"_s); }))
      << "a spelling drops no result list";
}

}  // namespace
}  // namespace e2e
