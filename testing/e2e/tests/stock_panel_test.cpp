// The stock page of the real client's main window: the search button opens the own-stock add
// box, and a code typed into it is searched, its result list dropping under the box (with no
// stock server the list tells that nothing matched).
#include "client_fixture.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kNewsStrip = 5005;
constexpr int kStockSearchButton = 7066;
constexpr int kAddBox = 34305;
constexpr int kAddBoxEdit = 34306;

TEST_F(ClientTest, TheStockPageOpensItsAddBoxAndSearchesACode) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.control(mainWindow(), kNewsStrip).isEmpty(); }))
      << "the main window has no stock page";
  EXPECT_TRUE(m_client.control(mainWindow(), kStockSearchButton)[u"visible"_s].toBool());
  EXPECT_FALSE(m_client.control(mainWindow(), kAddBox)[u"visible"_s].toBool());

  m_client.click(mainWindow(), kStockSearchButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.control(mainWindow(), kAddBox)[u"visible"_s].toBool(); }))
      << "the search button does not open the add box";

  m_client.type(mainWindow(), kAddBoxEdit, u"600000"_s);
  EXPECT_EQ(m_client.control(mainWindow(), kAddBoxEdit)[u"edit"_s].toString(), u"600000"_s);
  EXPECT_TRUE(m_client.waitUntil([&] { return m_client.isShown(u"StockSearchList"_s); }))
      << "no result list drops under the add box";
}

}  // namespace
}  // namespace e2e
