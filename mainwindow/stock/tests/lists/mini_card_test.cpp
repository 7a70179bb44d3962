// The stock mini card: opened for a stock it hands the stock to its views and shows the
// intraday view; tabs switch views by click and by hover; quote updates repaint it only for
// its own stock.
#include <gtest/gtest.h>

#include <array>

#include <QCursor>
#include <QImage>
#include <QWidget>

#include "lists/mini_card_views.h"
#include "lists/stock_mini_card_dlg.h"
#include "lookkit/drawing.h"
#include "shared/base_data.h"
#include "testing/manual_clock.h"

using namespace Qt::StringLiterals;
using namespace homedeck::stock;

namespace {

class ViewWindow : public CWnd {};

class FakeViews : public MiniCardViews {
 public:
  explicit FakeViews(DWORD* stock) : m_stock(stock) {}
  void CreateViews(CWnd* card) override {
    for (auto& view : views) view.Create({}, {}, WS_CHILD, CRect(0, 0, 10, 10), card, 0);
  }
  CWnd* View(int tab) override { return &views[tab]; }
  void SetStock(DWORD stock) override { *m_stock = stock; }
  std::array<ViewWindow, 3> views;

 private:
  DWORD* m_stock;
};

ComPtr<IBaseArray> Ids(std::initializer_list<DWORD> ids) {
  ComPtr<IBaseArray> array;
  EXPECT_TRUE(BaseData::CreateArray(array.Put()));
  for (const DWORD id : ids) array->AddDword(id);
  return array;
}

TEST(MiniCardTest, OpensForAStockAndSwitchesViews) {
  DWORD viewStock = 0;
  auto views = std::make_unique<FakeViews>(&viewStock);
  FakeViews* shown = views.get();
  CStockMiniCardDlg card({}, std::move(views));
  card.OpenForStock(2661, {40, 50});
  ASSERT_NE(card.GetSafeHwnd(), nullptr);
  EXPECT_EQ(viewStock, 2661u);
  EXPECT_EQ(card.SelectedTab(), 0);
  EXPECT_TRUE(shown->views[0].IsWindowVisible());
  EXPECT_FALSE(shown->views[1].IsWindowVisible());

  const CRect klineTab = card.TabRect(1);
  card.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(klineTab.left + 2, klineTab.top + 2));
  EXPECT_EQ(card.SelectedTab(), 1);
  EXPECT_TRUE(shown->views[1].IsWindowVisible());
  const CRect infoTab = card.TabRect(2);
  card.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(infoTab.left + 2, infoTab.top + 2));
  EXPECT_EQ(card.SelectedTab(), 2);
  EXPECT_TRUE(shown->views[2].IsWindowVisible());
  EXPECT_FALSE(shown->views[0].IsWindowVisible());

  EXPECT_FALSE(card.RefreshOnUpdate(Ids({1, 2, 3}).get()));
  EXPECT_TRUE(card.RefreshOnUpdate(Ids({1, 2661}).get()));

  // Opening it for another stock passes that one down.
  card.OpenForStock(17, {40, 50});
  EXPECT_EQ(viewStock, 17u);
}

TEST(MiniCardTest, HidesHalfASecondAfterThePointerLeft) {
  testing_support::ScopedManualClock clock;
  CStockMiniCardDlg card({}, nullptr);
  card.OpenForStock(5, {100, 100});
  ASSERT_TRUE(card.IsWindowVisible());
  CRect window;
  card.GetWindowRect(&window);
  QCursor::setPos(window.left + 10, window.top + 10);
  MSG move;
  move.hwnd = card.m_hWnd;
  move.message = WM_MOUSEMOVE;
  card.PreTranslateMessage(&move);
  clock->advance(500);
  EXPECT_TRUE(card.IsWindowVisible());  // the pointer is still over it
  QCursor::setPos(window.right + 50, window.bottom + 50);
  clock->advance(500);
  EXPECT_FALSE(card.IsWindowVisible());
}

// The strip of the chosen tab is the card's picture for it, unscaled, 8 pixels from the left
// and 10 above the bottom.
TEST(MiniCardTest, TheChosenTabsStripIsDrawnAboveTheBottom) {
  CStockMiniCardDlg card({}, nullptr);
  card.OpenForStock(5, {0, 0});
  CRect client;
  card.GetClientRect(&client);
  const UINT strips[] = {6208, 6209, 6212};
  for (int tab = 0; tab < 3; ++tab) {
    card.SelectTab(tab);
    const QImage shown = card.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage strip = QImage(lookkit::ResourcePath(strips[tab], u"bmp"_s)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(strip.isNull());
    EXPECT_EQ(shown.copy(QRect(QPoint(8, client.bottom - 10 - strip.height()), strip.size())), strip) << tab;
  }
}

TEST(MiniCardTest, WithoutViewsTheCardShowsItsHeadOnly) {
  CStockMiniCardDlg card({}, nullptr);
  card.OpenForStock(5, {0, 0});
  ASSERT_NE(card.GetSafeHwnd(), nullptr);
  card.SelectTab(1);
  EXPECT_EQ(card.SelectedTab(), 1);
}

}  // namespace
