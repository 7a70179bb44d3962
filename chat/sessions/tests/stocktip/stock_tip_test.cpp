// The stock pop-up: its quote line, the add button against the own-stock service, and the
// market events and subscriptions it drives.
#include <gtest/gtest.h>

#include "common/vec_sink.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/stock.h"
#include "shared/base_data.h"
#include "stocktip/chat_stock_info_dlg.h"
#include "stocktip/stock_quote_format.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;

namespace {

using talkpane::FormatStockQuote;
using talkpane::MarketFigures;

// Prices and changes come in thousandths: 4500 reads 4.50 and 190 reads 0.19, while the rate 450
// reads 4.50%. The colour follows the rate and not the change, so the row with rate 1 and change 0
// still counts as rising. Without a last price the rate is ignored and the text stays a
// placeholder in the flat colour.
TEST(StockQuoteFormat, PricesChangesAndColours) {
  struct Case {
    const char* what;
    // Empty when there is no market service; FormatStockQuote treats that like a missing last
    // price.
    std::optional<MarketFigures> figures;
    QString quote;
    COLORREF colour;
  } const cases[] = {
      // The change rate comes in hundredths of a per cent.
      {"rising", MarketFigures{true, 4500, 450, 190}, u"( 4.50, 4.50%, 0.19 )"_s, talkpane::kQuoteRising},
      {"falling", MarketFigures{true, 9870, -250, -250}, u"( 9.87, -2.50%, -0.25 )"_s, talkpane::kQuoteFalling},
      {"unchanged", MarketFigures{true, 5000, 0, 0}, u"( 5.00, 0.00%, 0.00 )"_s, talkpane::kQuoteFlat},
      {"price above 2^31 stays positive", MarketFigures{true, 3000000000u, 1, 0}, u"( 3000000.00, 0.01%, 0.00 )"_s,
       talkpane::kQuoteRising},
      {"no last price: placeholders in black", MarketFigures{false, 0, 1500, 10}, u"   (-,    -,    -)"_s,
       talkpane::kQuoteFlat},
      {"no market service", std::nullopt, u"   (-,    -,    -)"_s, talkpane::kQuoteFlat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const talkpane::StockQuoteText text = FormatStockQuote(c.figures);
    EXPECT_EQ(text.quote, c.quote);
    EXPECT_EQ(text.colour, c.colour);
  }
}

constexpr DWORD kStock = 417;  // the stock's index, unlike its code

class StockTipTest : public ::testing::Test {
 protected:
  // The stock is put into the fake service before SetStock names it by its index; 100 and 200 are
  // the position checked after Open.
  StockTipTest() : core(10000, testing_ui::UiCoreOptions{.extra = testing_ui::ChatFakeComponents()}) {
    testing_ui::ChatState().stocks[kStock] = {1, u"600036"_s, u"招商银行"_s};
    tip.SetStock(kStock, 100, 200);
  }
  // Puts the stock into the own-stock folder on the service side only; the tip has to find out by
  // itself.
  void markAdded() { testing_ui::ChatState().folderStocks.insert({talkpane::kOwnStockFolder, 1, u"600036"_s}); }
  void pressAdd() { tip.SendMessage(WM_COMMAND, talkpane::kStockAddButton); }
  std::vector<QString> boxTexts() const {
    std::vector<QString> texts;
    for (const auto& box : testing_ui::State().homedeck->boxes) texts.push_back(box.text);
    return texts;
  }

  testing_ui::UiCore core;
  CChatStockInfoDlg tip;
};

TEST_F(StockTipTest, OpensAtItsPlaceWithTheQuoteOrSubscribesTheStock) {
  ASSERT_TRUE(core.ready());
  ASSERT_TRUE(tip.Open());
  tip.Reposition();
  RECT placed{};
  tip.GetWindowRect(&placed);
  EXPECT_EQ(placed.left, 100);
  EXPECT_EQ(placed.top, 200);
  EXPECT_EQ(placed.right - placed.left, 245);
  EXPECT_EQ(placed.bottom - placed.top, 21);
  EXPECT_EQ(tip.FindChildById(7040), nullptr);  // no forum button

  tip.EnsureQuote();  // no market data yet
  // With no quote at hand EnsureQuote subscribes the stock and commits once. After the market
  // event has brought data, the second call at the end finds a quote and commits nothing more.
  EXPECT_EQ(testing_ui::ChatState().subscriptions, (std::vector<std::pair<DWORD, BOOL>>{{kStock, TRUE}}));
  EXPECT_EQ(testing_ui::ChatState().commits, 1);

  // The market tells about the stock: the strip takes the new data.
  testing_ui::ChatState().quotes[kStock] = {12340, -125, -150};
  ComPtr<IBaseArray> changed = testing_ui::NewArray();
  (void)changed->AddDword(kStock);
  // The event goes to every registered sink, so the tip must have registered itself by now to
  // receive it.
  for (IStockMarketEvent* sink : CVecSink<IStockMarketEvent>()) (void)sink->OnMarketDataUpdated(changed.get());
  EXPECT_EQ(tip.NameText(), u"招商银行"_s);
  EXPECT_EQ(tip.QuoteText(), u"( 12.34, -1.25%, -0.15 )"_s);
  EXPECT_EQ(tip.QuoteColour(), talkpane::kQuoteFalling);
  tip.EnsureQuote();
  EXPECT_EQ(testing_ui::ChatState().commits, 1);
}

TEST_F(StockTipTest, AStockAlreadyOwnedShowsAsAddedAndCannotBeAddedAgain) {
  markAdded();
  ASSERT_TRUE(tip.Open());
  EXPECT_TRUE(tip.IsAdded());
  pressAdd();
  EXPECT_TRUE(testing_ui::ChatState().added.empty());
}

// Two error codes have texts of their own, E_FAIL gets the general one, and S_OK opens no box.
TEST_F(StockTipTest, AddRequestFailuresAreTold) {
  ASSERT_TRUE(tip.Open());
  struct Case {
    HRESULT answer;
    std::vector<QString> told;
  } const cases[] = {
      {HResult(0xE0630002), {u"该组已经包括这只股票!"_s}},
      {HResult(0xE0630001), {u"您最多只能添加50个自选股，现已超限!"_s}},
      {E_FAIL, {u"添加自选股失败!"_s}},
      {S_OK, {}},
  };
  for (const Case& c : cases) {
    testing_ui::State().homedeck->boxes.clear();
    testing_ui::ChatState().addAnswer = c.answer;
    pressAdd();
    EXPECT_EQ(boxTexts(), c.told);
  }
  const auto& last = testing_ui::ChatState().added.back();
  EXPECT_EQ(last.code, u"600036"_s);
  EXPECT_EQ(last.folder, talkpane::kOwnStockFolder);
  // Even the accepted request leaves the button as it was; the flip waits for the service's later
  // reply.
  EXPECT_FALSE(tip.IsAdded());
}

TEST_F(StockTipTest, TheAddReplyFlipsTheButtonOnlyOnSuccess) {
  ASSERT_TRUE(tip.Open());
  pressAdd();
  ASSERT_EQ(testing_ui::ChatState().added.size(), 1u);
  ComPtr<ISinkHelper> reply;
  // The tip passes a sink along with its request; the test plays the service by calling OnResult
  // on it.
  ASSERT_EQ(testing_ui::ChatState().added[0].sink->QueryInterface(uuidof<ISinkHelper>(),
                                                                  reinterpret_cast<void**>(reply.Put())),
            S_OK);

  (void)reply->OnResult(-1, nullptr);
  EXPECT_EQ(boxTexts(), std::vector<QString>{u"添加自选股失败!"_s});
  EXPECT_FALSE(tip.IsAdded());

  // Code -1 brought the failure box and left the button alone. Code -2, sent with the stock now in
  // the folder, flips the button and adds no box, so the count stays 1.
  markAdded();  // the service has taken it
  (void)reply->OnResult(-2, nullptr);
  EXPECT_TRUE(tip.IsAdded());
  EXPECT_EQ(boxTexts().size(), 1u);
}

}  // namespace
