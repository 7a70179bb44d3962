// The demo stocks' own quote moves: small steps inside the daily limits, for every stock with
// a previous close, and nothing before the walk is asked to step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform_data.h"
#include "quote_walk.h"

namespace platform_service {
namespace {

using namespace Qt::StringLiterals;

std::vector<DemoStock> DemoStocks() {
  QString error;
  const auto demo = LoadPlatformData(QStringLiteral(ZV_DEMO_PLATFORM), &error);
  EXPECT_TRUE(demo) << error.toStdString();
  std::vector<DemoStock> stocks = demo ? demo->stocks : std::vector<DemoStock>{};
  // Edge cases beside the demo's: no close (never pushed), a close too small for a step
  // inside its limits, a close at the smallest step.
  stocks.push_back({90, 4353, u"900001"_s, u"无收盘"_s, u"WSP"_s, 0});
  stocks.push_back({91, 4353, u"900002"_s, u"低价"_s, u"DJ"_s, 15});
  stocks.push_back({92, 4353, u"900003"_s, u"一元"_s, u"YY"_s, 1000});
  return stocks;
}

TEST(QuoteWalk, EveryStepMovesEachStockALittleAndStaysWithinTheDailyLimits) {
  const std::vector<DemoStock> stocks = DemoStocks();
  std::map<DWORD, DWORD> preClose, last, moves;
  for (const DemoStock& stock : stocks) preClose[stock.index] = last[stock.index] = stock.preClose;
  std::vector<DWORD> pushed;
  QuoteWalk walk(stocks, 7, [&](DWORD index, DWORD price) {
    pushed.push_back(index);
    ASSERT_TRUE(preClose.count(index)) << index;
    const qint64 close = preClose[index];
    const qint64 step = std::llabs(qint64(price) - qint64(last[index]));
    EXPECT_LE(step, std::max<qint64>(close / 200, 10)) << index;
    EXPECT_GE(qint64(price) * 10, close * 9) << index;
    EXPECT_LE(qint64(price) * 10, close * 11) << index;
    if (price != last[index]) ++moves[index];
    last[index] = price;
  });
  constexpr int kSteps = 500;
  for (int i = 0; i < kSteps; ++i) walk.Step();

  // Every stock with a close is pushed at every step, the one without never.
  EXPECT_EQ(pushed.size(), (stocks.size() - 1) * kSteps);
  EXPECT_FALSE(std::count(pushed.begin(), pushed.end(), 90));
  // The walk moves: the demo stocks change most of the time, and a price without room keeps its close.
  for (const DemoStock& stock : stocks) {
    if (stock.index == 90) continue;
    if (stock.index == 91) {
      EXPECT_EQ(last[91], 15u);
      continue;
    }
    EXPECT_GT(moves[stock.index], kSteps / 2) << stock.index;
  }
}

TEST(QuoteWalk, StepsOnlyOnceStarted) {
  int pushes = 0;
  QuoteWalk walk(DemoStocks(), 1, [&](DWORD, DWORD) { ++pushes; });
  QCoreApplication::processEvents();
  EXPECT_EQ(pushes, 0);
  walk.Start(std::chrono::milliseconds(1));
  QElapsedTimer waited;
  waited.start();
  while (pushes == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_GT(pushes, 0);
}

}  // namespace
}  // namespace platform_service
