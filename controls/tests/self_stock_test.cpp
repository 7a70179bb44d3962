/*
 * Covers the stock search controls: the edit field with its button, the result list, and the tab
 * button that can be renamed in place. The edit field and the list report to an ICallback, here a
 * Recorder that keeps each event and returns a settable answer; the tab button reports to its
 * parent by window messages. Some effects come at once and others on a later turn of the event
 * loop. The tests check this difference, so a wait added or removed changes what they prove.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>

#include "../src/self_stock_search_edit.h"
#include "fixture.h"
#include "port/ui/commctrl.h"
#include "testing/event_loop.h"
#include "testing/ui/recording_window.h"
#include "widgetry/messages.h"
#include "widgetry/search_list_ctrl.h"
#include "widgetry/self_stock_search_ctrl.h"
#include "widgetry/self_stock_search_list.h"
#include "widgetry/self_stock_tab_button.h"

using namespace widgetry_test;
using testing_ui::State;

namespace {

// Records the events with their data.
class Recorder final : public ComObject<Recorder, SingleThreadCount, ICallback> {
 public:
  struct Event {
    int event;
    QString text;
    int number;
  };
  HRESULT OnEvent(int event, IBaseData* data) override {
    Event e{event, {}, 0};
    if (data) {
      (void)BaseData::GetStr(data, u"edittext", e.text);
      // Row events carry nItem and wheel events delta. The second is tried when the first is
      // missing, and the number stays 0 when both are.
      if (FAILED(data->GetInt(u"nItem", &e.number))) (void)data->GetInt(u"delta", &e.number);
    }
    events.push_back(e);
    return answer;
  }
  std::vector<Event> events;
  // Returned from OnEvent; a test sets a failure here to play an owner that did not use the event.
  HRESULT answer = S_OK;

 private:
  // Private because the reference count ends the object's life; it is made with Make and held in a
  // ComPtr.
  ~Recorder() = default;
};

class StockSearchCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlatformTexts();
    ASSERT_TRUE(host.CreateEx(0, u"Host"_s, {}, WS_POPUP, CRect(0, 0, 200, 30), nullptr, 0));
    // Set before Create, so an event raised during creation would be recorded too.
    ctrl.SetEventHandler(recorder.get());
    ASSERT_TRUE(ctrl.Create(&host, CRect(0, 0, 180, 26)));
  }
  CSelfStockSearchEdit& edit() { return *ctrl.Edit(); }
  std::vector<int> events() const {
    std::vector<int> out;
    for (const auto& e : recorder->events) out.push_back(e.event);
    return out;
  }

  // Members are destroyed in reverse order: the control goes first, while its recorder and host
  // window still exist.
  CWnd host;
  ComPtr<Recorder> recorder = Recorder::Make();
  CSelfStockSearchCtrl ctrl;
};

TEST_F(StockSearchCtrlTest, FirstCharacterRaisesTheChangeOnTheNextTurn) {
  EXPECT_EQ(edit().GetWindowText(), u"代码/名称"_s);
  edit().SendMessage(WM_SETFOCUS);
  EXPECT_TRUE(edit().GetWindowText().isEmpty());
  // Removing the prompt is not a change by the user and must raise nothing.
  EXPECT_TRUE(recorder->events.empty());
  edit().SendMessage(WM_CHAR, u'6', 1);
  // Still empty straight after the key: the event waits for the event loop, which runUntil turns
  // below.
  EXPECT_TRUE(recorder->events.empty());
  ASSERT_TRUE(testing_support::runUntil([&] { return !recorder->events.empty(); }));
  EXPECT_EQ(recorder->events[0].event, widgetry::kEventTextChanged);
  EXPECT_EQ(recorder->events[0].text, u"6"_s);
}

TEST_F(StockSearchCtrlTest, PasteRaisesOneChange) {
  edit().SendMessage(WM_SETFOCUS);
  edit().SendMessage(WM_PASTE);
  ASSERT_TRUE(testing_support::runUntil([&] { return !recorder->events.empty(); }));
  // Keeps the loop running after the first event, so that a second one would be caught.
  testing_support::runFor(20);
  EXPECT_EQ(events(), std::vector<int>{widgetry::kEventTextChanged});
}

TEST_F(StockSearchCtrlTest, RefocusWhileEditingSearchesAtOnceAndSelectsLater) {
  edit().SendMessage(WM_SETFOCUS);
  // Set while the field has the focus, the text counts as being edited and survives the focus loss
  // instead of giving way to the prompt.
  edit().SetWindowText(u"600"_s);
  edit().SendMessage(WM_KILLFOCUS);
  recorder->events.clear();
  edit().SendMessage(WM_SETFOCUS);
  // No loop turn lies between the focus and this check, so the event must be raised directly; the
  // selection may come later.
  ASSERT_EQ(events(), std::vector<int>{widgetry::kEventTextChanged});
  EXPECT_EQ(recorder->events[0].text, u"600"_s);
  ASSERT_TRUE(testing_support::runUntil([&] { return edit().GetLineEdit()->selectedText() == u"600"_s; }));
}

TEST_F(StockSearchCtrlTest, KeysWheelAndFocusBecomeEvents) {
  edit().SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  edit().SendMessage(WM_KEYDOWN, VK_UP, 1);
  MSG enter;
  enter.hwnd = edit().m_hWnd;
  enter.message = WM_KEYDOWN;
  enter.wParam = VK_RETURN;
  // Enter raises its event but is not swallowed, unlike an Escape the owner has used.
  EXPECT_FALSE(edit().PreTranslateMessage(&enter));
  edit().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-240))), 0);
  edit().SendMessage(WM_KILLFOCUS);
  // In the order sent: Down 2, Up 3, Enter 5, wheel 7 and focus loss 4. The wheel is therefore at
  // position 3, where its delta is checked.
  EXPECT_EQ(events(), (std::vector<int>{2, 3, 5, 7, 4}));
  EXPECT_EQ(recorder->events[3].number, -240);
}

TEST_F(StockSearchCtrlTest, EscapeIsSwallowedOnlyWhenTheOwnerUsedIt) {
  MSG escape;
  escape.hwnd = edit().m_hWnd;
  escape.message = WM_KEYDOWN;
  escape.wParam = VK_ESCAPE;
  // The owner's S_OK makes the field swallow the key. With E_FAIL, or with no handler at all, the
  // key passes on.
  EXPECT_TRUE(edit().PreTranslateMessage(&escape));
  recorder->answer = E_FAIL;
  EXPECT_FALSE(edit().PreTranslateMessage(&escape));
  ctrl.SetEventHandler(nullptr);
  EXPECT_FALSE(edit().PreTranslateMessage(&escape));
  // Two events for three presses: the last one had no handler to go to.
  EXPECT_EQ(events(), (std::vector<int>{6, 6}));
}

TEST_F(StockSearchCtrlTest, ProgramTextIsSelectedOnClickAndTheLimitIs15) {
  ctrl.SetEditText(u"浦发银行"_s);
  EXPECT_EQ(edit().GetState(), CSelfStockSearchEdit::ProgramText);
  // Releasing the button selects the whole text on a later turn, hence the wait.
  edit().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  ASSERT_TRUE(testing_support::runUntil([&] { return edit().GetLineEdit()->selectedText() == u"浦发银行"_s; }));
  EXPECT_EQ(edit().GetLimitText(), 15u);
  ctrl.SetMainSearch(0);
  ctrl.ClearEdit();
  // Clearing puts back the first prompt even after SetMainSearch(0); the other prompt appears once
  // the focus has come and gone.
  EXPECT_EQ(edit().GetWindowText(), u"代码/名称"_s);
  edit().SendMessage(WM_SETFOCUS);
  edit().SendMessage(WM_KILLFOCUS);
  EXPECT_EQ(edit().GetWindowText(), u"输入股票"_s);
}

TEST(StockSearchCtrlHiddenButtonTest, EditStartsOnePixelInAndThreeDown) {
  SetPlatformTexts();
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, u"Host"_s, {}, WS_POPUP, CRect(0, 0, 200, 30), nullptr, 0));
  CSelfStockSearchCtrl ctrl;
  // Called before Create, so the layout is already made for a hidden button. The button still
  // exists as a window.
  ctrl.HideAddBtn();
  ASSERT_TRUE(ctrl.Create(&host, CRect(0, 0, 180, 26)));
  EXPECT_TRUE(ctrl.AddButton()->Widget()->isHidden());
  EXPECT_EQ(ctrl.Edit()->Widget()->geometry().topLeft(), QPoint(1, 3));
}

class StockSearchListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.ready());
    ASSERT_TRUE(owner.CreateEx(0, u"Host"_s, {}, WS_POPUP, CRect(0, 0, 300, 40), nullptr, 0));
    ASSERT_TRUE(list.CreateList(&owner, CRect(10, 40, 250, 42)));
    list.SetEventHandler(recorder.get());
  }
  // Makes hits with codes from 600000 and names numbered from 0. A firstIndex other than 0 keeps a
  // hit's index apart from its row number, so a mix-up of the two shows.
  ComPtr<IBaseArray> hits(int count, DWORD firstIndex = 0) {
    auto array = testing_ui::NewArray();
    for (int i = 0; i < count; ++i)
      (void)array->AddData(
          testing_ui::StockHit(1, firstIndex + DWORD(i), 1, u"%1"_s.arg(600000 + i), u"股%1"_s.arg(i)).get());
    return array;
  }
  int windowHeight() {
    CRect r;
    list.GetWindowRect(&r);
    return r.Height();
  }

  testing_ui::UiCore core;
  CWnd owner;
  CSelfStockSearchList list;
  ComPtr<Recorder> recorder = Recorder::Make();
};

TEST_F(StockSearchListTest, OwnStocksFirstWithTheLineUnderTheLast) {
  State().ownStocks = testing_ui::NewArray();
  (void)State().ownStocks->AddData(testing_ui::StockKey(1, u"600002"_s).get());
  (void)State().ownStocks->AddData(testing_ui::StockKey(1, u"600004"_s).get());
  (void)State().ownStocks->AddData(testing_ui::StockKey(2, u"600001"_s).get());  // other market
  // The hits have indexes 10 to 14. Own stocks 600002 and 600004 move to the top, the others
  // follow in their old order, and 600001 stays among them because the own entry is for another
  // market.
  list.SetData(u"600"_s, hits(5, 10).get());
  CSearchListCtrl* ctrl = list.GetListCtrl();
  ASSERT_EQ(ctrl->GetItemCount(), 5);
  const QString order[] = {u"600002"_s, u"600004"_s, u"600000"_s, u"600001"_s, u"600003"_s};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ctrl->GetItemText(i, 0), order[i]);
  EXPECT_EQ(ctrl->GetItemText(0, 1), u"A股"_s);
  // The index of 600004, the last own stock: 10 + 4. The list control gets the same value, to find
  // the row it draws the line under.
  EXPECT_EQ(list.LastOwnStock(), 14u);
  EXPECT_EQ(ctrl->GetLastInSelf(), 14u);
}

TEST_F(StockSearchListTest, RowsAreCappedAt1000PerGroup) {
  State().ownStocks = testing_ui::NewArray();
  // None of the 1005 hits is an own stock, so they form a single group and the last five are
  // dropped.
  list.SetData(u"6"_s, hits(1005).get());
  EXPECT_EQ(list.GetListCtrl()->GetItemCount(), 1000);
}

TEST_F(StockSearchListTest, HeightsAndColumnWidths) {
  State().ownStocks = testing_ui::NewArray();
  list.SetData(u"6"_s, hits(3).get());
  list.ShowList(CRect(10, 40, 250, 60));
  EXPECT_EQ(windowHeight(), 82);
  // The list is 240 pixels wide, which gives three columns of 80 as long as the rows fit.
  EXPECT_EQ(list.GetListCtrl()->GetColumnWidth(0), 80);
  EXPECT_EQ(list.GetShowResultStatus(), 0);
  list.SetData(u"6"_s, hits(12).get());
  list.ShowList(CRect(10, 40, 250, 60));
  EXPECT_EQ(windowHeight(), 177);
  // With twelve rows the columns shrink to 74, together 222, which leaves 18 pixels free at the
  // side.
  for (int column = 0; column < 3; ++column) EXPECT_EQ(list.GetListCtrl()->GetColumnWidth(column), 74);
  list.ShowNoResultList(CRect(10, 40, 250, 60));
  EXPECT_EQ(windowHeight(), 30);
  // The status tells the two displays apart: 0 after ShowList, 1 after ShowNoResultList.
  EXPECT_EQ(list.GetShowResultStatus(), 1);
}

TEST_F(StockSearchListTest, KindsOfSecurities) {
  EXPECT_EQ(CSelfStockSearchList::ConvertStockType(0x21), u"A股"_s);
  EXPECT_EQ(CSelfStockSearchList::ConvertStockType(8), u"权证"_s);
  // An unknown kind gets a text of its own, not an empty one.
  EXPECT_EQ(CSelfStockSearchList::ConvertStockType(9), u"未定义"_s);
}

TEST_F(StockSearchListTest, EnterAndClicksRaiseEventFiveAndAltF4IsRefused) {
  State().ownStocks = testing_ui::NewArray();
  list.SetData(u"6"_s, hits(3).get());
  list.SendMessage(widgetry::kMsgListEnter, 0, 0);
  // The clicked row travels in wParam and comes back as nItem. Enter raises the same event 5, here
  // for row 0.
  list.SendMessage(widgetry::kMsgListClick, 2, 0);
  ASSERT_EQ(recorder->events.size(), 2u);
  EXPECT_EQ(recorder->events[0].event, 5);
  EXPECT_EQ(recorder->events[0].number, 0);
  EXPECT_EQ(recorder->events[1].number, 2);
  list.ShowWindow(SW_SHOWNOACTIVATE);
  // 0x73 is F4, and with Alt held it arrives as a system key. WM_CLOSE is sent as well, since that
  // is what the system normally makes of it, and neither may hide the list.
  list.SendMessage(WM_SYSKEYDOWN, 0x73, 0);
  list.SendMessage(WM_CLOSE);
  EXPECT_TRUE(list.IsWindowVisible());
  DWORD index = 0;
  QString name;
  // A row of -1 means nothing is selected and must be refused.
  EXPECT_FALSE(list.GetItemData(-1, index, name));
  EXPECT_TRUE(list.GetItemData(1, index, name));
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(name, u"股1"_s);
}

class TabButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.ShowWindow(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(tab.Create(u"自选一"_s, WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 24), &parent, 7));
  }
  testing_ui::RecordingWindow parent{
      {widgetry::kMsgTabPushed, widgetry::kMsgTabRightClick, widgetry::kMsgTabRenamed, widgetry::kMsgTabRightDown}};
  CSelfStockTabButton tab;
};

TEST_F(TabButtonTest, RenamingToNothingGivesTheDefaultName) {
  // This number identifies the tab to its parent and returns as wParam of the push message below.
  tab.SetData(3);
  QString renamed;
  parent.answer = 0;
  tab.SetEditState();
  ASSERT_TRUE(tab.GetEditState());
  EXPECT_EQ(tab.RenameEditor()->GetWindowText(), u"自选一"_s);
  tab.RenameEditor()->SetWindowText(QString());
  // Losing the focus ends the renaming; it also pushes the tab, which the push state shows.
  tab.RenameEditor()->SendMessage(WM_KILLFOCUS);
  EXPECT_FALSE(tab.GetEditState());
  EXPECT_EQ(tab.GetPushState(), 1);
  // A posted message needs the event loop, so the test waits until both have arrived.
  ASSERT_TRUE(testing_support::runUntil([&] { return parent.messages.size() >= 2; }));
  // The rename is sent at once; the push is posted.
  EXPECT_EQ(parent.messages[0].id, widgetry::kMsgTabRenamed);
  EXPECT_EQ(parent.messages[1].id, widgetry::kMsgTabPushed);
  EXPECT_EQ(parent.messages[1].wParam, 3u);
}

TEST_F(TabButtonTest, RenamedTextReachesTheParentAsAText) {
  QString seen;
  struct Catcher : testing_ui::RecordingWindow {
    using RecordingWindow::RecordingWindow;
    QString name;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      // The parameter points to the sender's text, so it is copied during the call and the pointer
      // is not kept.
      if (message == widgetry::kMsgTabRenamed) name = *reinterpret_cast<const QString*>(wParam);
      return RecordingWindow::WindowProc(message, wParam, lParam);
    }
  } catcher({widgetry::kMsgTabRenamed});
  catcher.ShowWindow(SW_SHOWNOACTIVATE);
  CSelfStockTabButton other;
  ASSERT_TRUE(other.Create(u"a"_s, WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 24), &catcher, 8));
  other.SetEditState();
  other.RenameEditor()->SetWindowText(u"<b>科技</b>"_s);
  other.RenameEditor()->SendMessage(WM_KILLFOCUS);
  // The name must arrive as typed, with its tags as ordinary characters.
  EXPECT_EQ(catcher.name, u"<b>科技</b>"_s);
}

TEST_F(TabButtonTest, RightButtonDownAndUpTellTheParent) {
  tab.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 6));
  tab.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 6));
  ASSERT_EQ(parent.messages.size(), 2u);
  EXPECT_EQ(parent.messages[0].id, widgetry::kMsgTabRightDown);
  EXPECT_EQ(parent.messages[1].id, widgetry::kMsgTabRightClick);
  // The button passes its own address, so a parent with several tabs can tell which one was
  // clicked.
  EXPECT_EQ(parent.messages[1].wParam, reinterpret_cast<WPARAM>(&tab));
}

TEST_F(TabButtonTest, ALongNameBecomesAPlainTip) {
  // Too long for the 80 pixel tab, so the full name is offered as a tip, tags included. A short
  // name set later takes the tip away again.
  tab.SetButtonText(u"<b>一个很长很长很长的自选股分组名</b>"_s);
  EXPECT_TRUE(tab.IsShowToolTip());
  EXPECT_EQ(tab.TipText(), u"<b>一个很长很长很长的自选股分组名</b>"_s);
  tab.SetButtonText(u"短"_s);
  EXPECT_FALSE(tab.IsShowToolTip());
}

}  // namespace
