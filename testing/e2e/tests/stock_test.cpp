// The stock side after the sign-in: the client logs in to the service's stock servers,
// subscribes the quotes of the two market indexes and of the user's own stocks, shows a new
// last price the stock server pushes in the stock's row of the own-stock list and an index's
// new value in the sort bar above the list, whole however many digits it has, and keeps its
// own-stock list: after a restart it asks for the list with the time stamp of the list it
// kept, and the service has nothing newer to send.
#include <set>

#include <QJsonArray>
#include <QStringList>

#include "client_fixture.h"
#include "scenario_controls.h"
#include "testing/event_loop.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

// The demo stocks' indexes: the two market indexes, and Alice's own stocks 600000, 601318
// and 000001.
const std::set<WORD> kMarketIndexes{1, 2};
const std::set<WORD> kAlicesStocks{3, 5, 6};
// The Shenzhen index, whose value has five digits before the point.
constexpr int kShenzhenIndex = 2;
// Her first own stock, 600000.
constexpr int kPfyhIndex = 3;
constexpr char16_t kPfyhName[] = u"浦发银行";

class StockTest : public ClientTest {
 protected:
  // Waits until the stock subscriptions the service printed since `from` name every index.
  ::testing::AssertionResult subscribed(const std::set<WORD>& wanted, qsizetype from = 0) {
    std::set<WORD> named;
    const bool all = testing_support::runUntil(
        [&] {
          (void)m_platform.waitForLine(u"stock subscribe"_s, 10);
          named.clear();
          for (const QString& line : m_platform.lines(u"stock subscribe "_s).mid(from))
            for (const QString& index : line.mid(16).split(u' ', Qt::SkipEmptyParts))
              named.insert(WORD(index.toUInt()));
          return std::includes(named.begin(), named.end(), wanted.begin(), wanted.end());
        },
        60000);
    if (all) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "subscribed: " << m_platform.lines(u"stock"_s).join(u" | "_s).toStdString();
  }
};

TEST_F(StockTest, QuotesAreSubscribedAndOwnStocksKeptAcrossARestart) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  ASSERT_TRUE(m_platform.waitForLine(u"stock tunnel market"_s));
  ASSERT_TRUE(m_platform.waitForLine(u"own-stocks 10001 stamp 0 sent 3"_s)) << "the first list is fetched whole";
  EXPECT_TRUE(subscribed(kMarketIndexes));
  EXPECT_TRUE(subscribed(kAlicesStocks));

  const QString name = QString::fromUtf16(kPfyhName);
  const auto row = [&] { return drawnLine(m_client, mainWindow(), kOwnStockSheet, name); };
  EXPECT_TRUE(m_client.waitUntil([&] { return !row().isEmpty(); })) << "the own-stock list shows no row of her stock";
  m_platform.send(u"quote %1 7650"_s.arg(kPfyhIndex));
  // 7.65 against the previous close 7.32: up 0.33, 4.50 per cent.
  EXPECT_TRUE(m_client.waitUntil([&] { return row().contains(u"现价:7.65"_s); }))
      << "the pushed quote does not show: " << row().join(u" | "_s).toStdString();
  EXPECT_TRUE(row().contains(u"涨幅:4.50%"_s) && row().contains(u"涨跌额:0.33"_s))
      << row().join(u" | "_s).toStdString();

  // The sort bar's index line shows the Shenzhen index's new value whole.
  m_platform.send(u"quote %1 10305120"_s.arg(kShenzhenIndex));
  const auto sortBarTexts = [&] {
    QStringList texts;
    for (const QJsonValue& text : m_client.drawnTexts(mainWindow(), kSortBar)) texts.append(text[u"text"_s].toString());
    return texts;
  };
  EXPECT_TRUE(m_client.waitUntil([&] { return sortBarTexts().contains(u"10305.12"_s); }))
      << "the sort bar draws " << sortBarTexts().join(u" | "_s).toStdString();

  ASSERT_TRUE(quitFromMainMenu());
  const qsizetype before = m_platform.lines(u"stock subscribe "_s).size();
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  EXPECT_TRUE(m_platform.waitForLine(u"own-stocks 10001 stamp 1 current"_s)) << "the kept list is asked for again";
  EXPECT_TRUE(subscribed(kAlicesStocks, before)) << "the kept own stocks are quoted again";
}

}  // namespace
}  // namespace e2e
