// The own-stock sheet over scripted folders: its layout and first page, page switches that
// keep each page's scroll position, removing pages, new stocks selected on top, and move
// replies.
#include <gtest/gtest.h>

#include "fake_stock_source.h"
#include "lists/self_stk_list_sheet.h"
#include "lookkit/skin_scroll_bar.h"
#include "port/ui/tooltip.h"
#include "shared/base_data.h"
#include "testing/ui/recording_window.h"

using namespace Qt::StringLiterals;
using namespace homedeck::stock;
using namespace lists_test;

namespace {

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source.folders[1] = Stocks(20);
    source.folders[2] = Stocks(30, 300000);
    host.MoveWindow(0, 0, 300, 400);
    host.ShowWindow(SW_SHOW);
    ASSERT_TRUE(sheet.CreateSheet(CRect(0, 0, 300, 377), &host));
  }
  CRect PageRect(DWORD folder) {
    CRect rect;
    sheet.FindPage(folder)->GetWindowRect(&rect);
    host.ScreenToClient(&rect);
    return rect;
  }

  testing_ui::RecordingWindow host{{}};
  FakeStockSource source;
  CSelfStkListSheet sheet{{}, source, nullptr};
};

TEST_F(SheetTest, TheFirstLayoutShowsTheDefaultFolderBelowTheSortBand) {
  CSelfStkListPage* page = sheet.CurrentPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Folder(), 1u);
  EXPECT_EQ(page->GetDlgCtrlID(), 26128);
  // 20 rows of 45 pixels in 300: the skinned bar takes 14 pixels at the right.
  EXPECT_EQ(PageRect(1), CRect(0, 77, 286, 377));
  ASSERT_NE(sheet.VerticalBar(), nullptr);
  EXPECT_TRUE(sheet.VerticalBar()->isVisibleTo(sheet.Widget()));
  EXPECT_EQ(sheet.VerticalBar()->maximum(), 600);
  EXPECT_FALSE(sheet.Header().IsWindowVisible());
  EXPECT_EQ(sheet.Header().Columns().GetColumnCount(), 6);
  // Items are the folder's keys read last first, then put in the custom order.
  EXPECT_EQ(page->Items().front().code, u"600019"_s);
  EXPECT_EQ(sheet.ScrollState().contentHeight, 20 * 45);
  EXPECT_EQ(sheet.ScrollState().vert.page, 300);

  // A visible status strip pushes the pages down by its height.
  sheet.StatusStrip().ShowWindow(SW_SHOW);
  sheet.LayoutSheet();
  EXPECT_EQ(PageRect(1), CRect(0, 93, 286, 377));
  sheet.StatusStrip().SetState(CSelfStkYellowTip::kOnline);
  sheet.CheckStatusStrip();
  EXPECT_FALSE(sheet.StatusStrip().IsWindowVisible());
  EXPECT_EQ(PageRect(1), CRect(0, 77, 286, 377));

  // The bar and the shared state move together.
  sheet.VerticalBar()->setValue(240);
  EXPECT_EQ(sheet.ScrollState().VertPos(), 240);
  sheet.ScrollState().Wheel(-120);
  EXPECT_EQ(sheet.VerticalBar()->value(), 300);

  EXPECT_FALSE(sheet.AddPage(1));
  EXPECT_FALSE(sheet.ShowPage(9, true));
}

TEST_F(SheetTest, SwitchingPagesKeepsEachScrollPosition) {
  sheet.ScrollState().ScrollToPos(200);
  ASSERT_TRUE(sheet.AddPage(2));
  EXPECT_EQ(sheet.FindPage(2)->GetDlgCtrlID(), 26129);
  ASSERT_TRUE(sheet.ShowPage(2, true));
  EXPECT_EQ(sheet.ScrollState().view, sheet.FindPage(2));
  EXPECT_EQ(sheet.FindPage(1)->State(), nullptr);
  EXPECT_EQ(sheet.ScrollState().VertPos(), 0);
  EXPECT_EQ(sheet.ScrollState().contentHeight, 30 * 45);
  sheet.ScrollState().ScrollToPos(500);

  ASSERT_TRUE(sheet.ShowPage(1, true));
  EXPECT_EQ(sheet.ScrollState().VertPos(), 200);
  ASSERT_TRUE(sheet.ShowPage(2, true));
  EXPECT_EQ(sheet.ScrollState().VertPos(), 500);
}

TEST_F(SheetTest, RemovingPages) {
  ASSERT_TRUE(sheet.AddPage(2));
  ASSERT_TRUE(sheet.AddPage(3));
  ASSERT_TRUE(sheet.ShowPage(3, true));
  sheet.RemovePage(1);  // before the current page: the current stays folder 3
  ASSERT_NE(sheet.CurrentPage(), nullptr);
  EXPECT_EQ(sheet.CurrentPage()->Folder(), 3u);
  sheet.RemovePage(3);  // the current one: the previous page takes over
  ASSERT_NE(sheet.CurrentPage(), nullptr);
  EXPECT_EQ(sheet.CurrentPage()->Folder(), 2u);
  EXPECT_TRUE(sheet.CurrentPage()->IsWindowVisible());
  sheet.RemovePage(2);
  EXPECT_EQ(sheet.CurrentPage(), nullptr);
  EXPECT_EQ(sheet.ScrollState().vert.page, 0);
  EXPECT_FALSE(sheet.VerticalBar()->isVisibleTo(sheet.Widget()));
  EXPECT_EQ(sheet.ScrollState().VertPos(), 0);
}

TEST_F(SheetTest, ANewStockShowsOnTopSelectedAndInView) {
  CSelfStkListPage* page = sheet.CurrentPage();
  sheet.ScrollState().ScrollToPos(400);
  const StockKey added{0x1202, u"000999"_s};
  source.folders[1].push_back(added);
  ComPtr<IBaseArray> changes;
  ASSERT_TRUE(BaseData::CreateArray(changes.Put()));
  changes->AddData(KeyToData(added).get());
  sheet.ApplyStockChanges(1, changes.get());
  ASSERT_EQ(page->Items().size(), 21u);
  EXPECT_EQ(page->Items().front(), added);
  EXPECT_EQ(page->GetSelectedItem(), 0);
  EXPECT_EQ(sheet.ScrollState().VertPos(), 0);

  // A removal keeps the selected stock selected where it now stands.
  page->SelectItem(5, 3);
  const StockKey selected = page->Items()[5];
  const StockKey gone = page->Items()[2];
  std::erase(source.folders[1], gone);
  ComPtr<IBaseArray> removal;
  ASSERT_TRUE(BaseData::CreateArray(removal.Put()));
  removal->AddData(KeyToData(gone).get());
  sheet.ApplyStockChanges(1, removal.get());
  ASSERT_EQ(page->Items().size(), 20u);
  EXPECT_EQ(page->Items()[page->GetSelectedItem()], selected);

  // A stock selected in a hidden page scrolls into view when the page is shown.
  ASSERT_TRUE(sheet.AddPage(2));
  EXPECT_TRUE(sheet.FindPage(2)->SelectStock(source.folders[2].front(), true, true));
  ASSERT_TRUE(sheet.ShowPage(2, true));
  EXPECT_EQ(sheet.ScrollState().VertPos(), 30 * 45 - 300);
}

TEST_F(SheetTest, MoveRepliesSelectTheStockInItsNewFolder) {
  ASSERT_TRUE(sheet.AddPage(2));
  ComPtr<IBaseData> reply;
  ASSERT_TRUE(BaseData::CreateData(reply.Put()));
  ComPtr<IBaseArray> keys, from, to;
  reply->CreateArray(u"parTargetStkKeyList", keys.Put());
  reply->CreateArray(u"pardwFolderIDList1", from.Put());
  reply->CreateArray(u"pardwFolderIDList2", to.Put());
  keys->AddData(KeyToData(source.folders[2][3]).get());
  keys->AddData(KeyToData(source.folders[2][4]).get());
  from->AddDword(1);
  to->AddDword(2);
  EXPECT_FALSE(sheet.OnMoveStockReply(reply.get()));  // two keys, one target
  EXPECT_EQ(sheet.FindPage(2)->GetSelectedItem(), -1);
  to->AddDword(2);
  EXPECT_TRUE(sheet.OnMoveStockReply(reply.get()));
  const CSelfStkListPage* page = sheet.FindPage(2);
  ASSERT_GE(page->GetSelectedItem(), 0);
  EXPECT_EQ(page->Items()[page->GetSelectedItem()], source.folders[2][3]);
  EXPECT_TRUE(sheet.OnMoveStockReply(nullptr));
}

TEST_F(SheetTest, TheHeaderColumnsTipIsTheSheetsTooltip) {
  CSelfStkHeader& header = sheet.Header();
  // The sheet keeps its header hidden; shown, its columns give their tips.
  header.MoveWindow(0, 0, 300, 77);
  header.ShowWindow(SW_SHOW);
  header.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(73 + 10, 10));
  const CToolTipCtrl* tip = sheet.HeaderTip().Control();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->GetToolText(&header), u"最新的成交价"_s);
  EXPECT_EQ(tip->GetMaxTipWidth(), 250);
}

TEST(SharedScrollStateTest, OneStateWhileAnySheetHoldsIt) {
  ListScrollState& first = SharedListScrollState();
  ListScrollState& second = SharedListScrollState();
  EXPECT_EQ(&first, &second);
  ReleaseSharedListScrollState();
  first.contentHeight = 7;  // still held once
  EXPECT_EQ(SharedListScrollState().contentHeight, 7);
  ReleaseSharedListScrollState();
  ReleaseSharedListScrollState();
}

}  // namespace
