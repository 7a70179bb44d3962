/*
 * Checks the side bar's list of stocks shared with a contact: the key record of a stock, the texts
 * and colours of a row, paging, the title and the page a click opens. The fake chat state holds
 * the stocks, their quotes and the shared indexes of each contact. Tests fill it before open(),
 * because open() loads the window from it; later changes show after OnSameStocksUpdated. Clicks
 * end in a recording opener instead of a browser.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QList>
#include <QUrl>
#include <QWidget>

#include "interfaces/stock.h"
#include "interfaces/stock_reference.h"
#include "interfaces/web_entry.h"
#include "kernel/web/web_entry.h"
#include "lookkit/button_ex.h"
#include "module/talkpane_service.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "sidebar/same_stock_list.h"
#include "sidebar/same_stock_wnd.h"
#include "sidebar/stock_entry_record.h"
#include "storage/config.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

constexpr DWORD kContact = 10001;

// Global because the opener is a free function with no object to write to; SetUp clears it so that
// a test sees its own addresses only.
QList<QString> g_opened;
bool RecordOpen(const QUrl& url) {
  g_opened.push_back(url.toString());
  return true;
}

// Stock i (1-based) has code "60000i" on market 1 and name "S<i>".
void AddStocks(int count, DWORD market = 1) {
  // The index, the last digit and the name share one number, so index 2 is 600002 and S2. Counts
  // must stay below 10, or the code would grow to seven digits.
  for (int i = 1; i <= count; ++i)
    testing_ui::ChatState().stocks[DWORD(i)] = {market, u"60000"_s + QString::number(i), u"S"_s + QString::number(i)};
}

class SameStockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto platform = testing_ui::NewData();
    (void)platform->SetStr(u"WebEntryInterface", u"http://web.example/entry.php");
    (void)BaseConfig::SetConfigData(u"platform"_s, platform.get(), 0);
    Util::Web::SetUrlOpener(RecordOpen);
    g_opened.clear();
    ASSERT_TRUE(host.CreateEx(0, u""_s, u"page"_s, WS_POPUP | WS_VISIBLE, RECT{0, 0, 146, 376}, nullptr, 0));
  }
  // The child window goes before its parent, and the opener is taken back so that later tests do
  // not record into g_opened.
  void TearDown() override {
    window.reset();
    host.DestroyWindow();
    Util::Web::SetUrlOpener(nullptr);
  }
  void open() {
    window = std::make_unique<CSameStockWnd>();
    ASSERT_TRUE(
        window->CreateEx(0, QString(), u"ChatStockWnd"_s, WS_CHILD | WS_VISIBLE, RECT{0, 0, 146, 84}, &host, 4));
    window->Setup();
    // Load follows creation and Setup, and takes the stocks shared at this moment.
    window->Load(kContact);
  }
  // Covers the rows now on the page, not the contact's whole list.
  std::vector<QString> shownNames() const {
    std::vector<QString> names;
    for (int row = 0; row < window->List()->RowCount(); ++row) {
      QString name, price, change;
      window->List()->GetRowTexts(row, name, price, change);
      names.push_back(name);
    }
    return names;
  }
  bool buttonsShown() const {
    return window->PageUpButton()->IsWindowVisible() && window->PageDownButton()->IsWindowVisible();
  }

  // Static because it is called while core, the first member, is still being built.
  static std::vector<testing_core::CoreComponent> Components() {
    auto components = testing_ui::ChatFakeComponents();
    components.push_back({u"WebEntry"_s, CLSID_CIWebEntryService, u"libKernel.so"_s, {uuidof<IWebEntryService>()}});
    return components;
  }

  // Declared first and so destroyed last, after both windows.
  testing_ui::UiCore core{10000, {.extra = Components()}};
  CWnd host;
  std::unique_ptr<CSameStockWnd> window;
};

TEST_F(SameStockTest, StockEntryRecordIsTheKeyTheReferenceLooksUp) {
  AddStocks(2);
  ComPtr<IBaseData> data = testing_ui::NewData();
  EXPECT_EQ(StockEntryToData(data.get(), {1, u"600002"_s}), S_OK);
  StockEntry back;
  ASSERT_EQ(StockEntryFromData(back, data.get()), S_OK);
  EXPECT_EQ(back.marketType, 1u);
  EXPECT_EQ(back.code, u"600002"_s);
  EXPECT_EQ(StockEntryToData(nullptr, {1, u"600002"_s}), E_FAIL);

  const ComPtr<IStockReference> reference = CsCmd::Service<IStockReference>();
  DWORD index = 0;
  EXPECT_EQ(QueryStockEntry(reference.get(), {1, u"600002"_s}, &index), S_OK);
  EXPECT_EQ(index, 2u);
  // The same code on market 2 is not found: the market is part of the key.
  EXPECT_EQ(QueryStockEntry(reference.get(), {2, u"600002"_s}, &index), E_FAIL);
  EXPECT_EQ(QueryStockEntry(nullptr, {1, u"600002"_s}, &index), E_FAIL);
}

TEST_F(SameStockTest, RowTextsShowNamePriceAndSignedChange) {
  AddStocks(6);
  auto& quotes = testing_ui::ChatState().quotes;
  // Prices are in thousandths, so 12340 reads 12.34. Changes are in thousandths of a percent: 1234
  // is 1.234, shown as +1.23%, and -500 is -0.50%.
  quotes[1] = {12340, 1234, 0};
  quotes[2] = {9870, -500, 0};
  quotes[3] = {10000, 0, 0};
  quotes[4] = {0, 100, 0};                 // no last price
  quotes[5] = {5000, 100, 0, 0xFFFFFFFF};  // no trade yet
  // A missing quote, last price or trade turns both numbers into "-", even where a change is
  // given, as for S4. A code the reference does not know stands in for its own name.
  struct Case {
    DWORD market;
    QString code;
    StockRowTexts texts;
    COLORREF colour;
  } cases[] = {
      {1, u"600001"_s, {u"S1"_s, u"12.34"_s, u"+1.23%"_s}, RGB(228, 35, 35)},
      {1, u"600002"_s, {u"S2"_s, u"9.87"_s, u"-0.50%"_s}, RGB(5, 110, 2)},
      {1, u"600003"_s, {u"S3"_s, u"10.00"_s, u"0.00%"_s}, RGB(0, 0, 0)},
      {1, u"600004"_s, {u"S4"_s, u"-"_s, u"-"_s}, RGB(5, 110, 2)},
      {1, u"600005"_s, {u"S5"_s, u"-"_s, u"-"_s}, RGB(5, 110, 2)},
      {1, u"600006"_s, {u"S6"_s, u"-"_s, u"-"_s}, RGB(5, 110, 2)},  // no market data
      {1, u"999999"_s, {u"999999"_s, u"-"_s, u"-"_s}, RGB(5, 110, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.toStdString());
    ComPtr<IBaseData> key = testing_ui::StockKey(c.market, c.code);
    const StockRowTexts texts = StockRowTextsOf(talkpane::PlatformService, key.get());
    EXPECT_EQ(texts.name, c.texts.name);
    EXPECT_EQ(texts.price, c.texts.price);
    EXPECT_EQ(texts.change, c.texts.change);
    // The colour is derived from the finished text: a plus gives red, 0.00% black, and the lone
    // "-" of a stock without figures gets the same green as a fall.
    EXPECT_EQ(StockChangeColour(texts.change), c.colour);
  }
}

TEST_F(SameStockTest, FiveSharedStocksPageFourAtATime) {
  AddStocks(5);
  testing_ui::ChatState().sameStocks[kContact] = {1, 2, 3, 4, 5};
  open();
  // Opening also asks the service once for a fresh list, besides showing the cached one.
  EXPECT_EQ(testing_ui::ChatState().sameStockUpdates, std::vector<DWORD>{kContact});
  EXPECT_EQ(window->Title(), u"共同关注股票"_s);
  EXPECT_EQ(shownNames(), (std::vector<QString>{u"S1"_s, u"S2"_s, u"S3"_s, u"S4"_s}));
  EXPECT_FALSE(buttonsShown());

  // Rows are 17 pixels high, so (5, 5) lies in row 0; the page buttons stay hidden until the mouse
  // is over the list.
  window->List()->SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(buttonsShown());
  EXPECT_EQ(window->List()->HoverRow(), 0);

  // Paging stops where the last page is still full: five stocks at four a page allow a first row
  // of 5 - 4 = 1 at most. This step therefore moves by one row, and the next one changes nothing.
  window->SendMessage(WM_COMMAND, kStockPageDownId, 0);
  EXPECT_EQ(shownNames(), (std::vector<QString>{u"S2"_s, u"S3"_s, u"S4"_s, u"S5"_s}));
  window->SendMessage(WM_COMMAND, kStockPageDownId, 0);
  EXPECT_EQ(window->FirstRow(), 1);
  // A full page up from 1 would be -3; the first row is held at 0.
  window->SendMessage(WM_COMMAND, kStockPageUpId, 0);
  EXPECT_EQ(shownNames(), (std::vector<QString>{u"S1"_s, u"S2"_s, u"S3"_s, u"S4"_s}));
  window->SendMessage(WM_COMMAND, kStockPageUpId, 0);
  EXPECT_EQ(window->FirstRow(), 0);
}

// Pixels of exactly that colour in the rectangle of the list's image.
int CountColour(const QImage& image, const QRect& area, COLORREF colour) {
  // The alpha byte is masked out on both sides below, so only red, green and blue have to agree.
  // Blended pixels at the edges of letters do not count.
  const QRgb wanted = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
  int count = 0;
  // QRect's bottom() and right() are the last pixels inside it, hence the inclusive bounds; the
  // area must lie within the image.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF);
  return count;
}

TEST_F(SameStockTest, RowsDrawPriceAndChangeInTheColourOfTheChange) {
  AddStocks(3);
  auto& quotes = testing_ui::ChatState().quotes;
  quotes[1] = {12340, 1234, 0};
  quotes[2] = {9870, -500, 0};
  quotes[3] = {10000, 0, 0};
  testing_ui::ChatState().sameStocks[kContact] = {1, 2, 3};
  open();
  const QImage image = window->List()->Widget()->grab().toImage();
  const int width = image.width();
  const COLORREF red = RGB(228, 35, 35), green = RGB(5, 110, 2), blue = RGB(30, 82, 223);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    // The strips split each row at the gap between name and numbers, so the blue of the name
    // cannot reach the number counts. The numbers run from x = 56 to width - 6.
    const QRect name(1, row * 17, 54, 17), numbers(56, row * 17, width - 61, 17);
    EXPECT_GT(CountColour(image, name, blue), 0);
    // Compares two truths: red must appear in row 0, which rises, and must be absent from the
    // other two; green does the same for row 1.
    EXPECT_EQ(CountColour(image, numbers, red) > 0, row == 0);
    EXPECT_EQ(CountColour(image, numbers, green) > 0, row == 1);
  }
  // Row 2 starts at 2 * 17 = 34 and has no change, so its numbers are black.
  EXPECT_GT(CountColour(image, QRect(56, 34, width - 61, 17), RGB(0, 0, 0)), 0);
}

TEST_F(SameStockTest, FourStocksNeverShowThePageButtons) {
  AddStocks(4);
  testing_ui::ChatState().sameStocks[kContact] = {1, 2, 3, 4};
  open();
  // Both the list and the window around it get the hover, since either could bring up the buttons.
  // Four stocks fill one page exactly, which leaves 4 - 4 = 0 as the last first row.
  window->List()->SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
  window->SendMessage(WM_MOUSEHOVER, 0, 0);
  EXPECT_FALSE(buttonsShown());
  window->SendMessage(WM_COMMAND, kStockPageDownId, 0);
  EXPECT_EQ(window->FirstRow(), 0);
}

TEST_F(SameStockTest, TitleFollowsTheCacheAndTheServiceAnswer) {
  AddStocks(2);
  open();
  EXPECT_EQ(window->Title(), u"今日荐股"_s);
  EXPECT_EQ(window->List()->RowCount(), 0);

  testing_ui::ChatState().sameStocks[kContact] = {1, 2};
  // The state already holds the contact's stocks, so a list that still has no rows shows that the
  // answer was dropped for its contact number.
  window->OnSameStocksUpdated(kContact + 1);  // another contact's answer
  EXPECT_EQ(window->List()->RowCount(), 0);
  window->OnSameStocksUpdated(kContact);
  EXPECT_EQ(window->Title(), u"共同关注股票"_s);
  EXPECT_EQ(shownNames(), (std::vector<QString>{u"S1"_s, u"S2"_s}));
}

TEST_F(SameStockTest, RowClickOpensTheStockPageOfShanghaiAndShenzhenOnly) {
  testing_ui::ChatState().stocks[1] = {0x101, u"600000"_s, u"A"_s};
  testing_ui::ChatState().stocks[2] = {0x202, u"000001"_s, u"B"_s};
  testing_ui::ChatState().stocks[3] = {0x103, u"100000"_s, u"C"_s};
  testing_ui::ChatState().sameStocks[kContact] = {1, 2, 3};
  open();
  // The clicks land at y = 3, 20, 37 and 54. The last is below the three rows and must open
  // nothing, as must the third, whose market 0x103 has no page; 0x101 leads to the SH prefix and
  // 0x202 to SZ.
  for (int row : {0, 1, 2, 3}) window->List()->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, row * 17 + 3));
  ASSERT_EQ(g_opened.size(), 2);
  EXPECT_TRUE(g_opened[0].endsWith(u"sindex=SH600000"_s)) << g_opened[0].toStdString();
  EXPECT_TRUE(g_opened[1].endsWith(u"sindex=SZ000001"_s)) << g_opened[1].toStdString();
}

TEST(SameStockWithoutService, StaysEmptyAndUntitled) {
  testing_ui::UiCore core{10000};
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, u""_s, u"page"_s, WS_POPUP, RECT{0, 0, 146, 376}, nullptr, 0));
  {
    // The inner block ends the child window before its host is destroyed.
    CSameStockWnd window;
    ASSERT_TRUE(window.CreateEx(0, QString(), u"ChatStockWnd"_s, WS_CHILD, RECT{0, 0, 146, 84}, &host, 4));
    window.Setup();
    window.Load(kContact);
    // Without the service there is no title at all, unlike the case of a present service with
    // nothing shared, which has a title of its own.
    EXPECT_EQ(window.Title(), QString());
    EXPECT_EQ(window.List()->RowCount(), 0);
  }
  host.DestroyWindow();
}

}  // namespace
