// A list page in its sheet: the context menus online and offline, deletion with the
// managed-folder question, custom-order moves, the default order, the quote page on a
// double click, the empty text and the veil.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QWidget>

#include "fake_stock_source.h"
#include "lists/self_stk_list_sheet.h"
#include "lists/stk_list_drop_target.h"
#include "lookkit/drawing.h"
#include "shared/base_data.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/scripted_menus.h"

using namespace Qt::StringLiterals;
using namespace homedeck::stock;
using namespace lists_test;

namespace {

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source.folders[1] = Stocks(3);
    source.folders[2] = {};
    source.folders[70] = Stocks(2, 300000);
    source.folderNames = {{1, u"默认"_s}, {2, u"长线"_s}, {70, u"管股"_s}};
    host.MoveWindow(0, 0, 300, 400);
    host.ShowWindow(SW_SHOW);
    ASSERT_TRUE(sheet.CreateSheet(CRect(0, 0, 300, 400), &host));
    page = sheet.CurrentPage();
    ASSERT_NE(page, nullptr);
  }
  LPARAM At(int item) { return MAKELPARAM(10, item * 45 + 20); }
  void RightClick(CSelfStkListPage& on, LPARAM at) {
    on.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
    on.SendMessage(WM_RBUTTONUP, 0, at);
  }
  UINT State(UINT id) {
    const auto* entry = menus.find(id);
    return entry ? entry->state : UINT(-1);
  }

  testing_ui::RecordingWindow host{{}};
  FakeStockSource source;
  CSelfStkListSheet sheet{{}, source, nullptr};
  CSelfStkListPage* page = nullptr;
  testing_ui::ScriptedMenus menus;
};

TEST_F(PageTest, ItemMenuOnlineAndOffline) {
  RightClick(*page, At(0));
  EXPECT_EQ(page->GetSelectedItem(), 0);
  // 0: the separators.
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{1, 0, 5, 6, 0, 3, 100, 101, 4, 7}));
  EXPECT_TRUE(State(5) & MF_GRAYED);  // the first item cannot move up
  EXPECT_FALSE(State(6) & MF_GRAYED);
  EXPECT_FALSE(State(4) & MF_GRAYED);
  EXPECT_EQ(menus.find(100)->text, u"长线"_s);

  source.online = false;
  RightClick(*page, At(2));
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{1, 0, 5, 6, 0, 3, 4, 7}));
  EXPECT_TRUE(State(3) & MF_GRAYED);
  EXPECT_TRUE(State(4) & MF_GRAYED);
  EXPECT_TRUE(State(6) & MF_GRAYED);  // the last item cannot move down

  // Outside the items: adding (online only) and the default order.
  RightClick(*page, MAKELPARAM(10, 300));
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{2, 7}));
  EXPECT_TRUE(State(2) & MF_GRAYED);
  source.online = true;
  menus.choice = 2;
  RightClick(*page, MAKELPARAM(10, 300));
  EXPECT_EQ(source.searchFocused, 1);
}

TEST_F(PageTest, DeletionAsksFirstAndManagedFoldersSayMore) {
  menus.choice = 4;
  source.answer = false;
  RightClick(*page, At(1));
  ASSERT_EQ(source.questions.size(), 1u);
  EXPECT_EQ(source.questions[0], u"是否删除该只自选股?"_s);
  EXPECT_TRUE(source.deleted.empty());

  ASSERT_TRUE(sheet.AddPage(70));
  ASSERT_TRUE(sheet.ShowPage(70, true));
  source.answer = true;
  RightClick(*sheet.CurrentPage(), At(0));
  ASSERT_EQ(source.questions.size(), 2u);
  EXPECT_EQ(source.questions[1], u"删除当前管股，Vantrel “我的股票”内这支管股也会被同步删除"_s);
  ASSERT_EQ(source.deleted.size(), 1u);
  EXPECT_EQ(source.deleted[0], std::make_pair(u"300001"_s, DWORD(70)));
  // The item stays until the service's notification removes it.
  EXPECT_EQ(sheet.CurrentPage()->Items().size(), 2u);
}

TEST_F(PageTest, MovesDefaultOrderAndQuotePages) {
  menus.choice = 6;  // down
  RightClick(*page, At(0));
  ASSERT_EQ(source.moves.size(), 1u);
  EXPECT_EQ(source.moves[0], std::make_pair(2, 1));  // custom positions of items 0 and 1
  EXPECT_EQ(page->GetSelectedItem(), 1);

  sheet.Header().ClickColumn(2);
  EXPECT_EQ(sheet.Header().GetSortState(), CSelfStkHeader::kSortDown);
  menus.choice = 7;
  RightClick(*page, At(0));
  EXPECT_EQ(sheet.Header().GetSortState(), CSelfStkHeader::kCustomOrder);
  EXPECT_EQ(sheet.Header().Columns().GetSortColumn(), 0);

  // A click below the rows clears the selection.
  page->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 300));
  page->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 300));
  EXPECT_EQ(page->GetSelectedItem(), -1);

  page->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(1));
  ASSERT_EQ(source.openedPages.size(), 1u);
  EXPECT_EQ(source.openedPages[0], page->Items()[1].code.toUInt());
}

TEST_F(PageTest, TheDeleteButtonOfTheRowUnderThePointer) {
  const CRect button = page->DeleteButtonRect(1);
  ASSERT_FALSE(button.IsRectEmpty());
  const LPARAM onButton = MAKELPARAM(button.left + 3, button.top + 3);
  page->SendMessage(WM_MOUSEMOVE, 0, At(1));
  EXPECT_EQ(page->HotItem(), 1);
  EXPECT_EQ(page->DeleteButtonState(), 1);
  page->SendMessage(WM_MOUSEMOVE, 0, onButton);
  EXPECT_EQ(page->DeleteButtonState(), 2);

  // Pressed on the button and released elsewhere: nothing is deleted.
  page->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, onButton);
  EXPECT_EQ(page->DeleteButtonState(), 3);
  page->SendMessage(WM_LBUTTONUP, 0, At(1));
  EXPECT_EQ(page->DeleteButtonState(), 1);
  EXPECT_TRUE(source.questions.empty());

  page->SendMessage(WM_MOUSEMOVE, 0, onButton);
  page->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, onButton);
  page->SendMessage(WM_LBUTTONUP, 0, onButton);
  ASSERT_EQ(source.questions.size(), 1u);
  EXPECT_EQ(source.questions[0], u"是否删除该只自选股"_s);
  ASSERT_EQ(source.deleted.size(), 1u);
  EXPECT_EQ(source.deleted[0].first, page->Items()[1].code);

  // A managed folder's button does nothing.
  ASSERT_TRUE(sheet.AddPage(70));
  ASSERT_TRUE(sheet.ShowPage(70, true));
  CSelfStkListPage& managed = *sheet.CurrentPage();
  const CRect managedButton = managed.DeleteButtonRect(0);
  const LPARAM onManaged = MAKELPARAM(managedButton.left + 3, managedButton.top + 3);
  managed.SendMessage(WM_MOUSEMOVE, 0, onManaged);
  managed.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, onManaged);
  managed.SendMessage(WM_LBUTTONUP, 0, onManaged);
  EXPECT_EQ(source.questions.size(), 1u);
  EXPECT_EQ(source.deleted.size(), 1u);
}

// A change notification of folder 1 for `keys`, after the folder itself was changed.
void Notify(CSelfStkListSheet& sheet, const std::vector<StockKey>& keys) {
  ComPtr<IBaseArray> changes;
  ASSERT_TRUE(BaseData::CreateArray(changes.Put()));
  for (const StockKey& key : keys) changes->AddData(KeyToData(key).get());
  sheet.ApplyStockChanges(1, changes.get());
}

TEST_F(PageTest, QuestionsAndMenusActOnTheStockTheyOpenedFor) {
  // The pointer leaves the row while the delete button's question is open.
  const StockKey hovered = page->Items()[1];
  const CRect button = page->DeleteButtonRect(1);
  const LPARAM onButton = MAKELPARAM(button.left + 3, button.top + 3);
  source.whileAsking = [&] { page->SendMessage(WM_MOUSELEAVE, 0, 0); };
  page->SendMessage(WM_MOUSEMOVE, 0, onButton);
  page->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, onButton);
  page->SendMessage(WM_LBUTTONUP, 0, onButton);
  ASSERT_EQ(source.deleted.size(), 1u);
  EXPECT_EQ(source.deleted[0], std::make_pair(hovered.code, DWORD(1)));
  source.whileAsking = nullptr;

  // The rows above the last one go while its menu is open: the delete still names its stock.
  const StockKey last = page->Items()[2];
  menus.choice = 4;
  menus.whileOpen = [&] {
    const std::vector<StockKey> gone{page->Items()[0], page->Items()[1]};
    source.folders[1] = {last};
    Notify(sheet, gone);
  };
  RightClick(*page, At(2));
  ASSERT_EQ(source.deleted.size(), 2u);
  EXPECT_EQ(source.deleted[1], std::make_pair(last.code, DWORD(1)));

  // The row itself goes while its menu is open: nothing is moved.
  source.folders[1] = Stocks(3);
  page->LoadStocks();
  page->SortStocks();
  menus.choice = 6;
  menus.whileOpen = [&] {
    const StockKey first = page->Items()[0];
    std::erase(source.folders[1], first);
    Notify(sheet, {first});
  };
  RightClick(*page, At(0));
  EXPECT_TRUE(source.moves.empty());
}

TEST_F(PageTest, AfterADragThatEndsElsewhereAPlainMoveFollowsThePointer) {
  page->SendMessage(WM_MOUSEMOVE, 0, At(0));
  page->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(0));
  // The drag takes the button's release wherever it ends; the page never hears it.
  page->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(2));
  page->SendMessage(WM_MOUSEMOVE, 0, At(2));
  EXPECT_EQ(page->HotItem(), 2);
}

// Sends a drag's enter, move and drop over a row of the page; answers whether the drop was
// accepted.
bool DropOver(CSelfStkListPage& page, int row) {
  QMimeData data;
  data.setText(u"600000"_s);
  const QPoint at(10, row * 45 + 20);
  QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(page.Widget(), &enter);
  QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(page.Widget(), &move);
  QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(page.Widget(), &drop);
  return drop.isAccepted();
}

TEST_F(PageTest, DraggingARowMovesItInTheCustomOrder) {
  // A drag from elsewhere is refused.
  EXPECT_FALSE(DropOver(*page, 1));
  EXPECT_TRUE(source.moves.empty());

  // A drop on the dragged row itself moves nothing.
  page->DropTarget().SetOwnDrag(0);
  EXPECT_TRUE(DropOver(*page, 0));
  EXPECT_TRUE(source.moves.empty());

  page->DropTarget().SetOwnDrag(0);
  EXPECT_TRUE(DropOver(*page, 2));
  ASSERT_EQ(source.moves.size(), 1u);
  EXPECT_EQ(source.moves[0], std::make_pair(2, 0));  // the custom positions of rows 0 and 2
  EXPECT_EQ(page->GetSelectedItem(), 2);
  EXPECT_EQ(page->DropTarget().OwnDrag(), -1);
}

TEST_F(PageTest, TheRowTooltipNamesTheStock) {
  // Without reference data the name is the code.
  const QString tip = page->ToolTipText(0);
  EXPECT_TRUE(tip.endsWith(u"（"_s + page->Items()[0].code + u"）"_s)) << tip.toStdString();
  EXPECT_TRUE(page->ToolTipText(3).isEmpty());
}

TEST_F(PageTest, EmptyTextAndTheVeil) {
  ASSERT_TRUE(sheet.AddPage(2));
  ASSERT_TRUE(sheet.ShowPage(2, true));
  CSelfStkListPage& empty = *sheet.CurrentPage();
  const QImage plain = empty.Widget()->grab().toImage();
  bool text = false;
  for (int x = 5; x < 120 && !text; ++x)
    for (int y = 10; y < 38 && !text; ++y) text = plain.pixelColor(x, y) != QColor(Qt::white);
  EXPECT_TRUE(text);
  EXPECT_EQ(plain.pixelColor(200, 200), QColor(Qt::white));

  // Offline, the veil picture is blended over the white list at 96 of 255.
  source.stockOffline = true;
  const QImage veiled = empty.Widget()->grab().toImage();
  const QImage veil(lookkit::ResourcePath(6102, u"bmp"_s));
  ASSERT_FALSE(veil.isNull());
  const QColor shown = veiled.pixelColor(200, 200);
  const auto blendedOver = [&](const QColor& v) {
    const auto near = [](int channel, int veilChannel) {
      return std::abs(channel - (255 * (255 - 96) + veilChannel * 96) / 255) <= 2;
    };
    return near(shown.red(), v.red()) && near(shown.green(), v.green()) && near(shown.blue(), v.blue());
  };
  bool matches = false;
  for (int x = 0; x < veil.width(); ++x) matches = matches || blendedOver(veil.pixelColor(x, 0));
  EXPECT_TRUE(matches) << shown.name().toStdString();
}

}  // namespace
