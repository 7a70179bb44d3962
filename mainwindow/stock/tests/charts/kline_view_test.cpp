// The day K-line page: the day K-line notice is subscribed after the first stock login only,
// and a click opens the page of the stock the card opened.
#include <gtest/gtest.h>

#include "charts/mini_stock_kline.h"
#include "port/ui/winuser.h"
#include "stock_fakes.h"

namespace {

class KLineView : public ::testing::Test {
 protected:
  KLineView() {
    EXPECT_TRUE(host.CreateEx(0, QStringLiteral("Card"), {}, WS_POPUP, CRect(0, 0, 300, 400), nullptr, 0));
  }

  chartfakes::StockServices services;
  chartfakes::RecordedLinks recorded;
  CWnd host;
};

TEST_F(KLineView, OnlyTheFirstStockLoginSubscribesToDayKLines) {
  CMiniStockKLine view(&host, recorded.links(services.source()));
  ASSERT_TRUE(view.Create(CMiniStockKLine::kTemplate, &host));
  EXPECT_EQ(recorded.registered, std::vector<IID>{uuidof<IStockLoginEvent>()});
  for (const LONG logins : {2, 0, 1, 3}) (void)view.OnLoginSucceeded(0, logins);
  EXPECT_EQ(recorded.registered, (std::vector<IID>{uuidof<IStockLoginEvent>(), uuidof<IStkDayKLineSink>()}));
}

TEST_F(KLineView, EachClickOpensTheOpenedStocksPage) {
  CMiniStockKLine view(&host, recorded.links(services.source()));
  ASSERT_TRUE(view.Create(CMiniStockKLine::kTemplate, &host));
  view.MoveWindow(CRect(0, 0, 300, 400));
  (void)view.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(100, 100));
  EXPECT_TRUE(recorded.opened.empty());  // no stock yet

  view.OpenStock(4321);
  EXPECT_EQ(view.GetStock(), 4321u);
  (void)view.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(100, 100));
  (void)view.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 390));
  const std::pair expected{stockcharts::StockEntry::Chart105002, DWORD(4321)};
  EXPECT_EQ(recorded.opened, (std::vector{expected, expected}));
}

}  // namespace
