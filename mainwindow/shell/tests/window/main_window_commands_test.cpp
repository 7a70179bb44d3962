// The main window's commands as the window carries them out: its menus, the search hand-over,
// tab tips, the top-edge strip, the question box, a group handed over by another process, the
// modeless dialogs and the ways out.
#include <gtest/gtest.h>

#include <QCursor>
#include <QTimer>
#include <QWidget>

#include "dialogs/close_msg_dlg.h"
#include "fake_main_services.h"
#include "interfaces/stock_question.h"
#include "lookkit/base_dlg.h"
#include "port/messages.h"
#include "port/ui/desktop.h"
#include "port/ui/menu.h"
#include "port/ui/tooltip.h"
#include "recording_panels.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "widgetry/search_list.h"
#include "widgetry/select_wnd.h"
#include "window/homedeck_dlg.h"
#include "window_test_support.h"

using namespace Qt::StringLiterals;
using namespace homedeck;
using window_test::FakeMainServices;
using window_test::PanelRecord;
using window_test::RecordingPanels;
using window_test::ServiceState;

namespace {

// Answers every pop-up menu with one command and remembers what it showed.
class ChoosingRunner final : public port::ui::PopupMenuRunner {
 public:
  // The id and state are copied while the menu is at hand, so a test can check them after the
  // click that opened the menu has returned.
  struct Item {
    UINT id;
    UINT state;
  };
  // Answers at once instead of waiting for a user: the position and entries are noted, then the
  // preset choice goes back to the caller. The list is cleared first, so it describes the latest
  // menu and not a sum of several.
  UINT Run(CMenu& menu, POINT screen, CWnd*) override {
    at = screen;
    items.clear();
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      const UINT id = menu.GetMenuItemID(int(i));
      items.push_back({id, menu.GetMenuState(id, MF_BYCOMMAND)});
    }
    return choice;
  }
  std::vector<UINT> ids() const {
    std::vector<UINT> found;
    for (const Item& item : items) found.push_back(item.id);
    return found;
  }
  // Gives the first checked entry, or 0 when nothing is checked. The status test relies on that 0
  // for the statuses that match no entry.
  UINT checked() const {
    for (const Item& item : items)
      if (item.state & MF_CHECKED) return item.id;
    return 0;
  }
  UINT choice = 0;
  POINT at{};
  std::vector<Item> items;
};

// Modeless dialogs made as plain windows, counted and recorded.
struct DialogRecord {
  // Holds closed windows too, so its size counts how many were made and not how many are open. The
  // unique_ptr elements keep the addresses handed out valid while the vector grows.
  std::vector<std::unique_ptr<CWnd>> made;
  std::vector<QString> calls;
};

// Stands in for the dialogs behind the main window. The window owns this object, while the record
// is shared with the fixture, so a test can read the calls from outside.
class RecordingDialogs final : public MainDialogs {
 public:
  explicit RecordingDialogs(std::shared_ptr<DialogRecord> record) : m_record(std::move(record)) {}
  void ShowOwnProfile() override { m_record->calls.push_back(u"show profile"_s); }
  void ForgetOwnProfile() override { m_record->calls.push_back(u"forget profile"_s); }
  CWnd* NewMessageManager() override { return make(u"messages"_s); }
  void SelectConversation(CWnd*, const QString& key, LONG kind) override {
    m_record->calls.push_back(u"select %1 %2"_s.arg(key, QString::number(kind)));
  }
  CWnd* NewStockPrecaution() override { return make(u"stock"_s); }
  void SetStockPrecautionMode(CWnd*, LONG mode) override { m_record->calls.push_back(u"mode %1"_s.arg(mode)); }

 private:
  // Logs the request, then makes a real popup that starts hidden. A test that finds it visible has
  // therefore proved that the main window showed it. The record keeps ownership and the caller
  // gets a plain pointer.
  CWnd* make(const QString& name) {
    m_record->calls.push_back(u"new "_s + name);
    auto window = std::make_unique<CWnd>();
    window->CreateEx(0, u"ModelessStandIn"_s, name, WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0);
    m_record->made.push_back(std::move(window));
    return m_record->made.back().get();
  }
  std::shared_ptr<DialogRecord> m_record;
};

class MainWindowCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runner is a process-wide hook, so the one found here is kept and put back in TearDown
    // for the tests that follow.
    m_previousRunner = port::ui::SetPopupMenuRunner(&menus);
    state->texts = {{u"OnLine"_s, u"在线"_s},
                    {u"Busy"_s, u"忙碌"_s},
                    {u"Away"_s, u"离开"_s},
                    {u"MainMenu_Exit"_s, u"退出"_s},
                    {u"Discuss_Menu_Create"_s, u"创建讨论组"_s}};
  }
  void TearDown() override {
    // The window goes first, while the recording runner is still installed and the members it was
    // built on still exist.
    window.reset();
    port::ui::SetPopupMenuRunner(m_previousRunner);
  }
  // With the fake platform services of the user-interface tests.
  void withCore() {
    // Has to run before create(), since the window is built against these services. The callers do
    // so as their first step.
    core.emplace();
    ASSERT_TRUE(core->ready());
  }
  void create() {
    // The window takes ownership of the three fakes. Each works on a shared record, which is how a
    // test changes the services or reads the panels after handing them over.
    window = std::make_unique<CHomedeckDlg>(std::make_unique<FakeMainServices>(state),
                                            std::make_unique<RecordingPanels>(panes),
                                            std::make_unique<RecordingDialogs>(modeless));
    ASSERT_TRUE(window->Create(nullptr));
  }
  void signIn() {
    // The window is shown without activation and then told directly that the login succeeded, so
    // no login dialog or network is involved.
    create();
    window->ShowWindow(SW_SHOWNA);
    window->OnLoginSucceeded();
  }
  // Mimics a button's click notification. The handler runs before this returns, so its effects can
  // be checked on the next line.
  void click(UINT id) { window->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // The id must belong to an existing child, because the lookup result is used unchecked.
  CRect screenRect(int id) const {
    CRect rect;
    window->FindChildById(id)->GetWindowRect(&rect);
    return rect;
  }
  CRect clientRect(int id) const {
    CRect rect = screenRect(id);
    window->ScreenToClient(&rect);
    return rect;
  }
  QString searchText() const {
    QString text;
    window->SearchBox()->GetWindowTextW(text);
    return text;
  }
  // The message carries a bare pointer to the text. That is enough because SendMessage returns
  // only after the handler is done, so a temporary string passed by the caller is still alive.
  LRESULT send(UINT message, const QString& text, LPARAM lParam) {
    return window->SendMessage(message, reinterpret_cast<WPARAM>(text.utf16()), lParam);
  }

  // Declared ahead of the window and so destroyed after it. Time moves only when a test advances
  // it, which keeps the window's timers quiet here.
  testing_support::ScopedManualClock timers;
  ChoosingRunner menus;
  std::optional<testing_ui::UiCore> core;  // outlives the window
  std::shared_ptr<ServiceState> state = std::make_shared<ServiceState>();
  std::shared_ptr<PanelRecord> panes = std::make_shared<PanelRecord>();
  std::shared_ptr<DialogRecord> modeless = std::make_shared<DialogRecord>();
  std::unique_ptr<CHomedeckDlg> window;

 private:
  port::ui::PopupMenuRunner* m_previousRunner = nullptr;
};

TEST_F(MainWindowCommandsTest, StatusMenuChecksTheOwnStatusBelowItsButton) {
  struct Case {
    WORD status;
    UINT checked;
  };
  // Statuses 1, 2 and 3 check 1002, 1004 and 1003. Status 7 is shown like 1, while 0 and 5 leave
  // the whole menu unchecked.
  const Case cases[] = {{1, 1002}, {2, 1004}, {3, 1003}, {0, 0}, {5, 0}, {7, 1002}};
  signIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Changed after sign-in, so the menu has to ask for the status again at each opening instead
    // of keeping the one from login.
    state->status = c.status;
    click(kIdStatusButton);
    EXPECT_EQ(menus.ids(), (std::vector<UINT>{1002, 1004, 1003}));
    EXPECT_EQ(menus.checked(), c.checked);
    const CRect button = screenRect(kIdStatusButton);
    EXPECT_EQ(menus.at.x, button.left);
    // The menu starts one pixel below the button's bottom edge, level with its left side.
    EXPECT_EQ(menus.at.y, button.bottom + 1);
  }
}

TEST_F(MainWindowCommandsTest, MainMenuOpensAtTheMenuButtonAndItsExitLeavesAtOnce) {
  signIn();
  // Must be set before the click: the runner returns it from inside the click, and the window acts
  // on it before click() comes back.
  menus.choice = 151;
  click(kIdMenu);
  EXPECT_EQ(menus.ids(), (std::vector<UINT>{147, 148, 149, 150, 151}));
  const CRect button = screenRect(kIdMenu);
  EXPECT_EQ(menus.at.x, button.left);
  EXPECT_EQ(menus.at.y, button.top);
  // The exit: the stock panel goes and the dialog ends, without the exit flow of a test.
  EXPECT_EQ(panes->stockPanelsDestroyed, 1);
  EXPECT_FALSE(window->IsWindowVisible());
  // This way out ends the dialog without asking the services to quit, unlike command 1001, which
  // is tested further down.
  EXPECT_EQ(state->quits, 0);
}

TEST_F(MainWindowCommandsTest, CreateDiscussionMenuIsGreyedOfflineAndStartsTheGroupPanelsDiscussion) {
  signIn();
  // The choice stays 0, as if the menu were dismissed, so the loop looks at the greying alone:
  // status 0 greys the single entry and status 1 leaves it enabled.
  for (const WORD status : {WORD(0), WORD(1)}) {
    state->status = status;
    menus.choice = 0;
    click(kIdCreateDiscussion);
    ASSERT_EQ(menus.items.size(), 1u);
    EXPECT_EQ(menus.items[0].id, 141u);
    EXPECT_EQ((menus.items[0].state & MF_GRAYED) != 0, status == 0) << status;
  }
  // This menu hangs from a fixed client point and not from its button, so the point is turned into
  // screen coordinates before it is compared.
  CPoint anchor(173, 157);
  window->ClientToScreen(&anchor);
  EXPECT_EQ(CPoint(menus.at), anchor);
  EXPECT_TRUE(panes->discussionsCreated.empty());

  // The loop ended with status 1, so the entry is enabled when it is chosen now. The discussion is
  // started with the user's own id.
  menus.choice = 141;
  click(kIdCreateDiscussion);
  EXPECT_EQ(panes->discussionsCreated, std::vector<DWORD>{state->self});
}

TEST_F(MainWindowCommandsTest, SearchTextPlacesTheResultsUnderTheBoxAndHidesThem) {
  signIn();
  CSearchList* results = window->SearchResults();
  ASSERT_NE(results, nullptr);
  const CRect box = screenRect(kIdSearchBox);

  // With a text, message 1126 searches and shows the results. They start one pixel left of the box
  // and four below it, and end at its right edge.
  EXPECT_EQ(send(1126, u"老"_s, CSearchList::kSearchContacts), 0);
  EXPECT_TRUE(results->IsWindowVisible());
  CRect place;
  results->GetWindowRect(&place);
  EXPECT_EQ(place.left, box.left - 1);
  EXPECT_EQ(place.top, box.bottom + 4);
  EXPECT_EQ(place.right, box.right);

  // Losing the focus to the results keeps them; to anything else hides them.
  results->Widget()->activateWindow();
  results->SetFocus();
  // Focus changes pass through the event loop, so the test waits until the results really hold the
  // focus. Otherwise the next message might be judged against the old focus owner.
  ASSERT_TRUE(testing_support::runUntil([results] { return CWnd::GetFocus() == results; }));
  // With no text and 0 as the last argument, the message reports a loss of focus, and the window
  // decides by who has the focus now.
  window->SendMessage(1126, 0, 0);
  EXPECT_TRUE(results->IsWindowVisible());
  window->Widget()->activateWindow();
  window->SetFocus();
  ASSERT_TRUE(testing_support::runUntil([this] { return CWnd::GetFocus() == window.get(); }));
  window->SendMessage(1126, 0, 0);
  EXPECT_FALSE(results->IsWindowVisible());

  (void)send(1126, u"老"_s, CSearchList::kSearchContacts);
  // The results were shown again just before, so this hide is the work of the value 2 and not left
  // over from the focus check.
  window->SendMessage(1126, 0, 2);  // the text became empty
  EXPECT_FALSE(results->IsWindowVisible());
}

TEST_F(MainWindowCommandsTest, PicksSelectTheirRowTabAndSearchText) {
  signIn();
  // A picked contact arrives as name and id. It selects tab 1, puts the name with a semicolon in
  // the search box and selects the row for 20001.
  EXPECT_EQ(send(1130, u"老王"_s, 20001), 0);
  EXPECT_EQ(window->MainTabs().GetSelectedItem(), 1);
  EXPECT_EQ(searchText(), u"老王;"_s);

  (void)send(1131, u"股友群"_s, 3001);
  EXPECT_EQ(window->MainTabs().GetSelectedItem(), 0);
  EXPECT_EQ(searchText(), u"股友群;"_s);

  (void)send(1135, u"讨论"_s, 4001);
  EXPECT_EQ(searchText(), u"讨论;"_s);
  EXPECT_EQ(panes->selectedRows,
            (std::vector<std::pair<MainPanels::Pane, DWORD>>{
                {MainPanels::BuddyList, 20001}, {MainPanels::GroupList, 3001}, {MainPanels::DiscussionList, 4001}}));

  // Tab 1 is chosen first so that the switch back to tab 0 by message 1132 can be seen.
  window->MainTabs().SelectItemByIndex(1);
  window->SendMessage(1132, 7, 9);
  EXPECT_EQ(window->MainTabs().GetSelectedItem(), 0);
}

TEST_F(MainWindowCommandsTest, TabTipGoesToTheMainTabs) {
  signIn();
  EXPECT_EQ(send(1133, u"联系人/讨论组"_s, 0), 0);
  ASSERT_NE(window->TabTip().Control(), nullptr);
  EXPECT_EQ(window->TabTip().Control()->GetToolText(&window->MainTabs()), u"联系人/讨论组"_s);
}

TEST_F(MainWindowCommandsTest, TopEdgeStripShrinksOutsideAndGrowsBackInside) {
  // There is no login here: the strip works in the signed-out window as well.
  create();
  window->ShowWindow(SW_SHOWNA);
  const CSize initial = window->m_rcInitial.Size();
  auto windowRect = [this] {
    CRect rect;
    window->GetWindowRect(&rect);
    return rect;
  };

  // The window's top is at 1, near enough to the edge to count, and the cursor is placed outside
  // it. The window then snaps to 0 and keeps a height of 3.
  window->MoveWindow(CRect(100, 1, 100 + initial.cx, 1 + initial.cy));
  QCursor::setPos(900, 900);
  EXPECT_EQ(window->SendMessage(kMsgTopEdgeStrip), 1);
  EXPECT_EQ(windowRect(), CRect(100, 0, 100 + initial.cx, 3));

  // The point (110, 1) lies inside the three-pixel strip. The window gets its initial height back
  // but stays at 0 and does not return to 1.
  QCursor::setPos(110, 1);
  (void)window->SendMessage(kMsgTopEdgeStrip);
  EXPECT_EQ(windowRect(), CRect(100, 0, 100 + initial.cx, initial.cy));

  // Away from the top edge nothing changes.
  window->MoveWindow(CRect(100, 50, 100 + initial.cx, 50 + initial.cy));
  // The cursor is outside again, as in the first step, so only the distance from the top edge can
  // explain why nothing shrinks.
  QCursor::setPos(900, 900);
  (void)window->SendMessage(kMsgTopEdgeStrip);
  EXPECT_EQ(windowRect(), CRect(100, 50, 100 + initial.cx, 50 + initial.cy));
}

TEST_F(MainWindowCommandsTest, QuestionCountsResizeTheQuestionBox) {
  withCore();
  signIn();
  auto fire = [](DWORD answers, DWORD questions) {
    // Raises the event as the core would and gives the number of sinks reached. The assertion on 1
    // below shows that the window is subscribed, before its reaction is checked.
    return window_test::fireAll<IStockQuestionEventSink>([&](IStockQuestionEventSink* sink) {
      (void)sink->OnQuestionCountChanged(answers, nullptr, questions, nullptr);
    });
  };
  ASSERT_EQ(fire(3, 4), 1);
  EXPECT_TRUE(window->QuestionBox().IsWindowVisible());
  // The two counts are added, 3 + 4 = 7, and shown after three spaces. The box is then 37 pixels
  // wide, from 10 to 47.
  EXPECT_EQ(window->QuestionBox().GetWindowText(), u"   7"_s);
  EXPECT_EQ(clientRect(kIdQuestionBox), CRect(10, 79, 47, 101));
  // A later layout keeps the size that goes with the text.
  window->RelayoutControls();
  EXPECT_EQ(clientRect(kIdQuestionBox).Width(), 37);

  (void)fire(0, 0);
  // A sum of 0 is shown as no text at all, not as a zero, and the box shrinks to 24 pixels, from
  // 10 to 34.
  EXPECT_EQ(window->QuestionBox().GetWindowText(), QString());
  EXPECT_EQ(clientRect(kIdQuestionBox), CRect(10, 79, 34, 101));
}

TEST_F(MainWindowCommandsTest, AGroupHandedOverIsJoinedUnlessAlreadyAMember) {
  withCore();
  // The user belongs to group 3001 but not to 3002, which decides between the message box and the
  // join request below.
  testing_ui::State().groups[3001].memberFlag = 1;
  testing_ui::State().groups[3002].memberFlag = 0;
  create();
  // The first argument must be 1 for the group id in the second to be acted on. Group 3001 gives
  // the box, 3002 the request, and the third message adds neither.
  EXPECT_EQ(window->SendMessage(1333, 1, 3001), 0);
  EXPECT_EQ(window->SendMessage(1333, 1, 3002), 0);
  EXPECT_EQ(window->SendMessage(1333, 2, 3002), 0);  // not a hand-over
  ASSERT_EQ(testing_ui::State().homedeck->boxes.size(), 1u);
  EXPECT_EQ(testing_ui::State().homedeck->boxes[0].text, u"你已经是群成员了，无需添加!"_s);
  ASSERT_EQ(testing_ui::State().joinRequests.size(), 1u);
  EXPECT_EQ(testing_ui::State().joinRequests[0].group, 3002u);
  EXPECT_EQ(testing_ui::State().joinRequests[0].name, QString());
}

TEST_F(MainWindowCommandsTest, ModelessDialogsAreMadeOnceAndMadeAgainAfterTheyClosed) {
  create();
  click(6064);  // empty key: no conversation chosen
  click(6064);
  ASSERT_EQ(modeless->made.size(), 1u);
  EXPECT_TRUE(modeless->made[0]->IsWindowVisible());
  // Only the window is destroyed; its object stays in the record. The main window therefore has to
  // notice that the dialog is closed, and the next call makes a second one.
  modeless->made[0]->DestroyWindow();
  window->OpenMessageManager(u"20001"_s, 2);
  EXPECT_EQ(modeless->made.size(), 2u);
  // The dialog is still open, so none is made, and a kind of -1 selects no conversation even
  // though a key is given.
  window->OpenMessageManager(u"20002"_s, -1);
  EXPECT_EQ(modeless->made.size(), 2u);

  // Both calls set their mode, 0 and then 1, but the second one reuses the open window.
  window->OpenStockPrecaution(0);
  window->OpenStockPrecaution(1);
  EXPECT_EQ(modeless->made.size(), 3u);
  EXPECT_TRUE(modeless->made.back()->IsWindowVisible());

  // The own profile keeps its single dialog itself: the window asks for it and forgets it.
  click(6025);
  window->ForgetOwnProfile();
  EXPECT_EQ(modeless->calls,
            (std::vector<QString>{u"new messages"_s, u"new messages"_s, u"select 20001 2"_s, u"new stock"_s,
                                  u"mode 0"_s, u"mode 1"_s, u"show profile"_s, u"forget profile"_s}));
}

TEST_F(MainWindowCommandsTest, SystemCloseAndMenuExitLeave) {
  signIn();
  CRect before;
  window->GetWindowRect(&before);
  // Closing hides the window and keeps its object, so its placement can still be read and must
  // equal the rectangle it had on screen.
  window->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(panes->stockPanelsDestroyed, 1);
  EXPECT_FALSE(window->IsWindowVisible());
  EXPECT_EQ(window->PlacementRect(), before);

  // Command 1001 ends the event loop unless the window lives inside another program's.
  for (const bool embedded : {false, true}) {
    // One window serves both passes, so the count is cleared to keep the first pass's quit out of
    // the second.
    state->quits = 0;
    state->embedded = embedded;
    click(1001);
    EXPECT_EQ(state->quits, embedded ? 0 : 1) << embedded;
  }
}

// The offscreen desktop has no tray to bring a hidden window back from: the preselected
// choice minimises the window instead.
TEST_F(MainWindowCommandsTest, CloseButtonWithoutAStoredChoiceAsksAndWithoutATrayMinimises) {
  create();
  window->ShowWindow(SW_SHOWNA);
  bool asked = false;
  // Queued before the close message because that message blocks in the modal question. The
  // question's own event loop runs this callback, which answers it; without it the test would wait
  // there forever.
  QTimer::singleShot(0, [&asked] {
    for (CBaseDlg* dialog : CBaseDlg::Dialogs())
      if (auto* choice = dynamic_cast<CCloseMsgDlg*>(dialog); choice && choice->IsModal()) {
        asked = true;
        choice->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);  // "hide" is preselected
      }
  });
  window->SendMessage(WM_COMMAND, MAKEWPARAM(lookkit::kIdCaptionClose, BN_CLICKED), 0);
  EXPECT_TRUE(asked);
  // The expected result holds only without a tray, so the test stops here on a desktop that has
  // one.
  ASSERT_FALSE(port::ui::DesktopHasTray());
  EXPECT_TRUE(window->IsWindowVisible());
  EXPECT_TRUE(window->Widget()->isMinimized());
  EXPECT_EQ(panes->stockPanelsDestroyed, 0);
}

TEST(HandleSwitchTest, FoundAnywhereAfterTheProgramInAnyCase) {
  struct Case {
    QStringList arguments;
    bool found;
  };
  // The first argument is the program's own path and does not count. The switch is matched as a
  // whole word in any case, so "/HANDLE" is found and "/handles" is not.
  const Case cases[] = {
      {{u"zv"_s}, false},
      {{u"/handle"_s}, false},  // the program itself
      {{u"zv"_s, u"/handle"_s, u"123"_s}, true},
      {{u"zv"_s, u"/account"_s, u"a"_s, u"/HANDLE"_s}, true},
      {{u"zv"_s, u"/handles"_s}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasHandleSwitch(c.arguments), c.found) << c.arguments.join(u' ').toStdString();
}

}  // namespace
