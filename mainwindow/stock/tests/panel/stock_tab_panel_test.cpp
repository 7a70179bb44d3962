/*
 * Tests a strip of folder tabs against fake folder and stock services, a recording page sheet and
 * scripted menus. Tests change the folder table in the fake first and then report the folder's id,
 * since the event carries no name. User actions reach the strip as messages; requests that it
 * makes are recorded by the fakes, and reply() later plays the server's answer. Message boxes land
 * in the fake core, so both their texts and their number can be checked. After a tab is pushed or
 * deleted, Settle() runs before the pushed state is read.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>

#include "panel/stock_tab_panel.h"
#include "panel_fakes.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/scripted_menus.h"
#include "widgetry/messages.h"
#include "widgetry/self_stock_tab_button.h"

using namespace Qt::StringLiterals;
using panel_test::FakeCore;

namespace {

const QString kBusy = u"上个自选股操作未完成或未更新最新分组到本地之前,不能进行分组操作!"_s;

class StockTabPanelTest : public ::testing::Test {
 protected:
  // Both services have to be installed in the core before the strip is constructed from it. The
  // sheet pointer is taken right after Create, because sheets.last moves on when a test creates a
  // second strip.
  StockTabPanelTest() : main({}) {
    main.MoveWindow(0, 0, 300, 600);
    main.ShowWindow(SW_SHOW);
    core->install<ISelfStockFolder>(folders.get());
    core->install<ISelfStockMgr>(stocks.get());
    tabs = std::make_unique<CStockTabPanel>(core);
    tabs->Create(CRect(0, 500, 300, 523), &main);
    sheet = sheets.last;
  }

  // The folder service reports each folder it holds.
  void announce() {
    for (const auto& [id, name] : folders->names) (void)tabs->OnFolderChanged(id);
  }
  std::vector<DWORD> tabFolders() const {
    std::vector<DWORD> ids;
    for (auto* tab : tabs->Tabs()) ids.push_back(tab->GetData());
    return ids;
  }
  // Passes the address of a local POINT. That works because SendMessage returns after the handler
  // has finished, including the whole run of the scripted menu.
  void rightClick(CSelfStockTabButton* tab) {
    POINT at{5, 5};
    tabs->SendMessage(widgetry::kMsgTabRightClick, WPARAM(tab), LPARAM(&at));
  }
  // Moves the manual clock by zero, which lets work that is already due run without any time
  // passing.
  void Settle() { timers->advance(0); }

  // Members are destroyed in reverse order, so the strip goes before its parent window, the
  // sheets, the services and the clock declared above it.
  testing_support::ScopedManualClock timers;
  std::shared_ptr<FakeCore> core = std::make_shared<FakeCore>();
  ComPtr<panel_test::FakeFolders> folders = panel_test::FakeFolders::Make();
  ComPtr<panel_test::FakeStocks> stocks = panel_test::FakeStocks::Make();
  panel_test::RecordingSheets sheets;
  testing_ui::RecordingWindow main;
  std::unique_ptr<CStockTabPanel> tabs;
  panel_test::RecordingSheet* sheet = nullptr;
  testing_ui::ScriptedMenus menus;
};

TEST_F(StockTabPanelTest, FollowsTheFolderEventsWithOneTabPerFolder) {
  ASSERT_NE(sheet, nullptr);
  // Page 1 is added and shown during Create, before announce() has reported a folder.
  EXPECT_EQ(sheet->calls, (std::vector<QString>{u"create"_s, u"add 1"_s, u"show 1 1"_s}));
  EXPECT_EQ(core->registered(uuidof<ISelfStockFolderSink>()).size(), 1u);

  folders->names = {{1, u"自选股"_s}, {2, u"银行"_s}, {3, u"科技"_s}};
  announce();
  EXPECT_EQ(tabFolders(), (std::vector<DWORD>{1, 2, 3}));
  EXPECT_EQ(tabs->Tabs()[1]->GetWindowText(), u"银行"_s);
  CRect place;
  tabs->Tabs()[2]->GetWindowRect(&place);
  tabs->ScreenToClient(&place);
  // Tabs are 70 pixels wide and start after a 23 pixel margin, so the third runs from 163 to 233
  // over the strip's full height of 23.
  EXPECT_EQ(place, CRect(23 + 140, 0, 23 + 210, 23));

  folders->names[2] = u"大银行"_s;
  (void)tabs->OnFolderChanged(2);
  EXPECT_EQ(tabs->Tabs()[1]->GetWindowText(), u"大银行"_s);

  // A deleted folder's tab goes, the others close up and the sheet drops its page.
  folders->names.erase(2);
  (void)tabs->OnFolderChanged(2);
  EXPECT_EQ(tabFolders(), (std::vector<DWORD>{1, 3}));
  tabs->Tabs()[1]->GetWindowRect(&place);
  tabs->ScreenToClient(&place);
  // Folder 3 moves from 163 to 93, the place that folder 2 had.
  EXPECT_EQ(place.left, 23 + 70);
  EXPECT_EQ(sheet->calls.back(), u"remove 2"_s);

  tabs.reset();
  // Destroying the strip takes its sink out of the core, which held one registration above.
  EXPECT_TRUE(core->registered(uuidof<ISelfStockFolderSink>()).empty());
}

// Folders the service held before the strip existed (the default folder, a list kept from the last run) come
// with no event: the strip shows them from the start, the default folder's tab pushed.
TEST_F(StockTabPanelTest, StartsWithATabForEveryFolderTheServiceHolds) {
  folders->names = {{1, u"我的股票"_s}, {5, u"科技"_s}};
  // The fixture's own strip was created before these folders were set, so a second strip is needed
  // to meet them at its start.
  CStockTabPanel strip(core);
  ASSERT_TRUE(strip.Create(CRect(0, 500, 300, 523), &main));
  Settle();
  ASSERT_EQ(strip.Tabs().size(), 2u);
  EXPECT_EQ(strip.Tabs()[0]->GetWindowText(), u"我的股票"_s);
  EXPECT_EQ(strip.Tabs()[1]->GetData(), 5u);
  EXPECT_EQ(strip.GetPushedTab(), strip.Tabs()[0]);
  // Reads sheets.last and not the fixture's sheet, which still belongs to the first strip.
  EXPECT_EQ(sheets.last->current, 1u);

  // A later report of the same folder renames its tab and makes no second one.
  folders->names[5] = u"科创"_s;
  (void)strip.OnFolderChanged(5);
  ASSERT_EQ(strip.Tabs().size(), 2u);
  EXPECT_EQ(strip.Tabs()[1]->GetWindowText(), u"科创"_s);
}

TEST_F(StockTabPanelTest, AClickedTabShowsItsFolderAloneAndTheLastPushedNeighbourTakesOver) {
  folders->names = {{1, u"自选股"_s}, {2, u"银行"_s}, {3, u"科技"_s}};
  announce();
  tabs->Tabs()[0]->SetPushState();
  Settle();
  tabs->Tabs()[2]->SetPushState();
  Settle();
  EXPECT_EQ(tabs->GetPushedTab(), tabs->Tabs()[2]);
  EXPECT_FALSE(tabs->Tabs()[0]->GetPushState());
  EXPECT_EQ(sheet->current, 3u);

  // Deleting the pushed tab pushes its left neighbour; deleting the pushed first leaves none.
  folders->names.erase(3);
  (void)tabs->OnFolderChanged(3);
  Settle();
  // With folder 3 gone the tabs are 1 and 2, so index 1 is folder 2, the left neighbour of the
  // deleted tab.
  EXPECT_EQ(tabs->GetPushedTab(), tabs->Tabs()[1]);
  tabs->Tabs()[0]->SetPushState();
  Settle();
  folders->names.erase(1);
  (void)tabs->OnFolderChanged(1);
  Settle();
  EXPECT_EQ(tabs->GetPushedTab(), nullptr);
}

TEST_F(StockTabPanelTest, TheMenuOffersWhatTheFolderAllowsAndGreysItOffline) {
  folders->names = {{1, u"自选股"_s}, {64, u"管理"_s}, {127, u"管理2"_s}, {128, u"我的"_s}};
  announce();
  const struct {
    // An index into the strip, not a folder id: index 2 is folder 127 and gets one command, while
    // index 3 is folder 128 and gets all three.
    int tab;
    std::vector<UINT> commands;
  } cases[] = {{0, {1}}, {1, {1}}, {2, {1}}, {3, {1, 2, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    rightClick(tabs->Tabs()[c.tab]);
    ASSERT_FALSE(menus.shown.empty());
    std::vector<UINT> ids;
    for (const auto& entry : menus.shown.back().entries) {
      ids.push_back(entry.id);
      EXPECT_EQ(entry.state & MF_GRAYED, 0u);
    }
    EXPECT_EQ(ids, c.commands);
  }

  // The strip's own menu only adds.
  tabs->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(400, 5));
  // The click at x = 400 lies past the last of the four tabs, which ends at 23 + 4 * 70 = 303.
  ASSERT_EQ(menus.shown.back().entries.size(), 1u);
  EXPECT_EQ(menus.shown.back().entries[0].id, UINT(CStockTabPanel::kCmdAdd));

  core->online = false;
  // Folder 128 is used because its menu has all three commands, so the greying is checked on each
  // of them.
  rightClick(tabs->Tabs()[3]);
  for (const auto& entry : menus.shown.back().entries) EXPECT_NE(entry.state & MF_GRAYED, 0u);
}

TEST_F(StockTabPanelTest, ABusyServiceRefusesEveryFolderOperationEvenAfterADismissedMenu) {
  announce();
  const struct {
    const char* what;
    // Each case makes one of the three conditions fail and leaves the other two good, so each is
    // shown to block by itself.
    BOOL stocksBusy, foldersBusy, updated;
  } cases[] = {
      {"own stocks busy", TRUE, FALSE, TRUE}, {"folders busy", FALSE, TRUE, TRUE}, {"list old", FALSE, FALSE, FALSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stocks->busy = c.stocksBusy;
    folders->busy = c.foldersBusy;
    folders->updated = c.updated;
    core->boxes.clear();
    // Zero stands for a menu closed without a choice. The right click is still expected to bring
    // the busy text, and the add message brings the second one.
    menus.choice = 0;
    rightClick(tabs->Tabs()[0]);
    tabs->SendMessage(UM_ADD_FOLDER, 0, 0);
    EXPECT_EQ(core->boxTexts(), (std::vector<QString>{kBusy, kBusy}));
    // The refused add must leave no half-made tab behind.
    EXPECT_EQ(tabs->Tabs().size(), 1u);
  }
}

TEST_F(StockTabPanelTest, AddingMakesAnEditedTabThatTheServersAnswerConfirmsOrRemoves) {
  announce();
  tabs->SendMessage(UM_ADD_FOLDER, 0, 0);
  ASSERT_EQ(tabs->Tabs().size(), 2u);
  CSelfStockTabButton* fresh = tabs->Tabs()[1];
  // The new tab carries DWORD(-1) in place of a folder id until the service's answer supplies one.
  EXPECT_EQ(fresh->GetData(), DWORD(-1));
  EXPECT_TRUE(fresh->GetEditState());
  EXPECT_TRUE(fresh->GetPushState());

  QString name = u"自选股"_s;  // the tab's name for an empty edit
  // The message carries a pointer to the name in WPARAM and the tab in LPARAM. This is the point
  // at which the add request goes out.
  tabs->SendMessage(widgetry::kMsgTabRenamed, WPARAM(&name), LPARAM(fresh));
  EXPECT_EQ(folders->adds, std::vector<QString>{u"自选股"_s});

  // The table gets folder 9 before the reply, as the real service would know the folder by then.
  // The reply turns the tab's -1 into 9, and its page becomes the current one.
  folders->names[9] = u"自选股"_s;
  folders->reply(-2, 9);
  EXPECT_EQ(tabFolders(), (std::vector<DWORD>{1, 9}));
  EXPECT_TRUE(sheet->pages.count(9));
  EXPECT_EQ(sheet->current, 9u);

  // A failed or timed-out add takes its tab away again.
  const struct {
    // The success above used -2. Here -5 selects the timeout text, while -4 and -3 share the
    // general failure text; no folder id comes with any of them.
    LONG code;
    QString text;
  } failures[] = {{-4, u"添加分组操作失败!"_s}, {-5, u"添加分组操作超时!"_s}, {-3, u"添加分组操作失败!"_s}};
  for (const auto& f : failures) {
    core->boxes.clear();
    tabs->SendMessage(UM_ADD_FOLDER, 0, 0);
    tabs->SendMessage(widgetry::kMsgTabRenamed, WPARAM(&name), LPARAM(tabs->Tabs().back()));
    folders->reply(f.code, std::nullopt);
    EXPECT_EQ(tabFolders(), (std::vector<DWORD>{1, 9}));
    EXPECT_EQ(core->boxTexts(), std::vector<QString>{f.text});
  }
}

TEST_F(StockTabPanelTest, TenFoldersAreTheMost) {
  // Fills the strip to its limit: ten tabs are accepted, and the request for an eleventh ends in a
  // message box with no tab added.
  for (DWORD id = 1; id <= 10; ++id) folders->names[id] = u"组%1"_s.arg(id);
  announce();
  tabs->SendMessage(UM_ADD_FOLDER, 0, 0);
  EXPECT_EQ(core->boxTexts(), std::vector<QString>{u"分组超过最大数量,不能再添加分组!"_s});
  EXPECT_EQ(tabs->Tabs().size(), 10u);
}

TEST_F(StockTabPanelTest, DeletingAFolderWithStocksAsksFirst) {
  folders->names = {{1, u"自选股"_s}, {2, u"银行"_s}, {3, u"科技"_s}};
  announce();
  // Maps a folder id to its number of stocks. Folder 2 holds two and brings up the question;
  // folder 3 holds none and skips it.
  stocks->folderCounts = {{2, 2}, {3, 0}};
  menus.choice = CStockTabPanel::kCmdDelete;

  // A failing result plays the answer No, so no delete request may reach the service. S_OK below
  // plays Yes.
  core->boxAnswer = E_FAIL;
  rightClick(tabs->Tabs()[1]);
  EXPECT_EQ(core->boxes.size(), 1u);
  EXPECT_EQ(core->boxes[0].second, homedeck::kBoxYesNo);
  EXPECT_TRUE(folders->deletes.empty());

  core->boxAnswer = S_OK;
  rightClick(tabs->Tabs()[1]);
  EXPECT_EQ(folders->deletes, std::vector<DWORD>{2});
  folders->reply(-2, 2);
  EXPECT_EQ(tabFolders(), (std::vector<DWORD>{1, 3}));

  // An empty folder goes without asking; the answers' failures have their own texts.
  core->boxes.clear();
  // Index 1 is now folder 3, since folder 2 left with its successful reply.
  rightClick(tabs->Tabs()[1]);
  EXPECT_TRUE(core->boxes.empty());
  EXPECT_EQ(folders->deletes, (std::vector<DWORD>{2, 3}));
  folders->reply(-5, 3);
  EXPECT_EQ(core->boxTexts(), std::vector<QString>{u"删除分组操作超时!"_s});
  // A delete that timed out keeps the tab, because the folder may still exist on the server.
  EXPECT_EQ(tabFolders(), (std::vector<DWORD>{1, 3}));
}

TEST_F(StockTabPanelTest, APanelDestroyedWhileItsMenuIsOpenIsLeftAlone) {
  folders->names = {{1, u"自选股"_s}, {2, u"银行"_s}};
  announce();
  menus.choice = CStockTabPanel::kCmdRename;
  // Destroys the strip from inside its own right-click handler. When the menu returns with the
  // rename choice, the handler must notice this before it touches a member or the tab.
  menus.whileOpen = [this] { tabs.reset(); };
  rightClick(tabs->Tabs()[1]);
  EXPECT_EQ(tabs, nullptr);
}

TEST_F(StockTabPanelTest, ATabWhoseFolderGoesWhileItsMenuIsOpenIsLeftAlone) {
  folders->names = {{1, u"自选股"_s}, {2, u"银行"_s}, {3, u"科技"_s}};
  announce();
  // Removes the clicked tab while the strip itself lives on, so the handler's tab pointer is stale
  // by the time the menu's choice comes back.
  menus.whileOpen = [this] {
    folders->names.erase(2);
    (void)tabs->OnFolderChanged(2);
  };
  for (const UINT command : {CStockTabPanel::kCmdDelete, CStockTabPanel::kCmdRename}) {
    menus.choice = command;
    const auto& shown = tabs->Tabs();
    // Looks the tab up by folder id, because folder 2 is removed and added again in each round and
    // need not return to index 1.
    rightClick(*std::find_if(shown.begin(), shown.end(), [](auto* tab) { return tab->GetData() == 2; }));
    EXPECT_TRUE(folders->deletes.empty());
    for (auto* tab : tabs->Tabs()) EXPECT_FALSE(tab->GetEditState()) << tab->GetData();
    // Puts folder 2 back, so the next command has a tab to click. The hook removes it again while
    // that menu is open.
    folders->names[2] = u"银行"_s;
    (void)tabs->OnFolderChanged(2);
  }
}

TEST_F(StockTabPanelTest, RenamingSendsOnlyAChangedName) {
  folders->names = {{1, u"自选股"_s}, {2, u"银行"_s}};
  announce();
  CSelfStockTabButton* tab = tabs->Tabs()[1];
  tabs->SendMessage(UM_RENAME_FOLDER, 0, LPARAM(tab));
  EXPECT_TRUE(tab->GetEditState());

  QString same = u"银行"_s;
  tabs->SendMessage(widgetry::kMsgTabRenamed, WPARAM(&same), LPARAM(tab));
  // The edit ended with the name the tab already had, so no request is sent.
  EXPECT_TRUE(folders->renames.empty());
  QString other = u"券商"_s;
  tabs->SendMessage(widgetry::kMsgTabRenamed, WPARAM(&other), LPARAM(tab));
  ASSERT_EQ(folders->renames.size(), 1u);
  EXPECT_EQ(folders->renames[0], std::make_pair(DWORD(2), u"券商"_s));
  // The table has to hold the new name before the success reply, after which the tab is expected
  // to show it.
  folders->names[2] = u"券商"_s;
  folders->reply(-2, 2);
  EXPECT_EQ(tab->GetWindowText(), u"券商"_s);

  // Here the service refuses the call itself, so the failure box appears at once and without any
  // reply.
  folders->answer = E_FAIL;
  QString third = u"基金"_s;
  tabs->SendMessage(widgetry::kMsgTabRenamed, WPARAM(&third), LPARAM(tab));
  EXPECT_EQ(core->boxTexts(), std::vector<QString>{u"重命名分组操作失败!"_s});
}

}  // namespace
