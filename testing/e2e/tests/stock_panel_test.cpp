// The stock page of the real client's main window: the own-stock list sheet with its sort bar
// shows, the search button opens the own-stock add box, and a code or a spelling typed into it
// is searched, its result list dropping under the box. The found stock is added to the own
// stocks and subscribed, its row shows in the own-stock list, and a new last price from the
// stock server shows in that row.
#include <algorithm>

#include <QStringList>

#include "client_fixture.h"
#include "scenario_controls.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kNewsStrip = 5005;
constexpr int kStockSearchButton = 7066;
constexpr int kAddBox = 34305;
constexpr int kAddBoxEdit = 34306;
// 招商银行 (600036) of the demo platform, not among Alice's own stocks.
constexpr int kZsyhIndex = 4;
constexpr char16_t kZsyhName[] = u"招商银行";

TEST_F(ClientTest, TheStockPageSearchesACodeAndASpellingAndAddsTheStock) {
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

  m_client.type(mainWindow(), kAddBoxEdit, u"600036"_s);
  EXPECT_EQ(m_client.control(mainWindow(), kAddBoxEdit)[u"edit"_s].toString(), u"600036"_s);
  EXPECT_TRUE(m_client.waitUntil([&] { return m_client.isShown(u"StockSearchList"_s); }))
      << "no result list drops under the add box";

  m_client.type(mainWindow(), kAddBoxEdit, QString());
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(u"StockSearchList"_s); }))
      << "an emptied box keeps its result list";
  m_client.type(mainWindow(), kAddBoxEdit, u"ZSYH"_s);
  EXPECT_EQ(m_client.control(mainWindow(), kAddBoxEdit)[u"edit"_s].toString(), u"ZSYH"_s);
  EXPECT_TRUE(m_client.waitUntil([&] { return m_client.isShown(u"StockSearchList"_s); }))
      << "a spelling drops no result list";

  // The first hit, picked from the keyboard, goes to the own stocks, and the client then
  // follows its quotes.
  m_client.press(mainWindow(), kAddBoxEdit, u"Down"_s);
  m_client.press(mainWindow(), kAddBoxEdit, u"Return"_s);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_platform.lines().contains(u"request %1 15/1"_s.arg(kAlice.uin)); }))
      << "no add request reached the service";
  EXPECT_TRUE(m_client.waitUntil([&] {
    const QStringList subscriptions = m_platform.lines(u"stock subscribe "_s);
    return std::any_of(subscriptions.begin(), subscriptions.end(),
                       [](const QString& line) { return line.split(u' ').contains(QString::number(kZsyhIndex)); });
  })) << "the added stock is not subscribed";

  const QString name = QString::fromUtf16(kZsyhName);
  const auto row = [&] { return drawnLine(m_client, mainWindow(), kOwnStockSheet, name); };
  ASSERT_TRUE(m_client.waitUntil([&] { return !row().isEmpty(); })) << "the own-stock list shows no row of the stock";
  m_platform.send(u"quote %1 34560"_s.arg(kZsyhIndex));
  // 34.56 against the previous close 33.15: up 1.41, 4.25 per cent.
  EXPECT_TRUE(m_client.waitUntil([&] { return row().contains(u"现价:34.56"_s); }))
      << "the row does not show the pushed price: " << row().join(u" | "_s).toStdString();
  EXPECT_TRUE(row().contains(u"涨幅:4.25%"_s) && row().contains(u"涨跌额:1.41"_s))
      << row().join(u" | "_s).toStdString();
}

}  // namespace
}  // namespace e2e
