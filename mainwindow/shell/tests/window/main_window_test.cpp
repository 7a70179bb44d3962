/*
 * Drives a real main window over fake services and recording panels and checks its views, layout,
 * tabs, nickname edit, timers and own card. A test fills the shared service state first, because
 * much of it is read at creation or login, then creates the window and usually signs in. Input
 * goes in as window messages or direct calls, and results are read from the child windows or the
 * shared records. Time stands still until a test advances the manual clock, so timer limits can be
 * checked to the millisecond.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QCursor>
#include <QWidget>

#include "fake_main_services.h"
#include "port/messages.h"
#include "port/top_level_windows.h"
#include "recording_panels.h"
#include "shared/base_data.h"
#include "testing/manual_clock.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "widgetry/messages.h"
#include "widgetry/search_list.h"
#include "widgetry/select_wnd.h"
#include "window/homedeck_dlg.h"
#include "window/main_layout.h"

using namespace Qt::StringLiterals;
using namespace homedeck;
using window_test::FakeMainServices;
using window_test::PanelRecord;
using window_test::RecordingPanels;
using window_test::ServiceState;

namespace {

// Packs a point the way mouse messages carry it. Going through SHORT keeps a negative coordinate
// intact in its 16 bits: -1 becomes 0xFFFF and is read back as -1.
LPARAM at(CPoint p) { return MAKELPARAM(WORD(SHORT(p.x)), WORD(SHORT(p.y))); }

// The main window, recording the picks its search results hand over.
class TestMainWindow : public CHomedeckDlg {
 public:
  using CHomedeckDlg::CHomedeckDlg;
  std::vector<std::pair<UINT, LPARAM>> picks;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Takes in the whole range of pick messages, both ends included. They are noted and still
    // passed on, so the window reacts to them as usual.
    if (message >= widgetry::kMsgPickBuddy && message <= widgetry::kMsgPickDiscussion)
      picks.emplace_back(message, lParam);
    return CHomedeckDlg::WindowProc(message, wParam, lParam);
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  // Filled before a window exists, so that the prompts and the nickname placeholder are there when
  // the window asks for them.
  void SetUp() override {
    state->texts = {{u"MainSearchInfo"_s, u"搜索好友"_s},
                    {u"MainSearchDiscussInfo"_s, u"搜索讨论组"_s},
                    {u"InitLongNickName"_s, u"编辑个性签名"_s}};
  }
  void create() {
    window = std::make_unique<TestMainWindow>(std::make_unique<FakeMainServices>(state),
                                              std::make_unique<RecordingPanels>(panes));
    ASSERT_TRUE(window->Create(nullptr));
  }
  void signIn() {
    create();
    window->ShowWindow(SW_SHOWNA);
    window->OnLoginSucceeded();
  }
  // Gives the place in the main window's client coordinates, as the layout constants do. A child
  // that does not exist gives an empty rectangle, while a hidden one still reports its place.
  CRect placeOf(int id) const {
    CWnd* child = window->FindChildById(id);
    if (!child) return {};
    CRect rect;
    child->GetWindowRect(&rect);
    window->ScreenToClient(&rect);
    return rect;
  }
  // Asks for the child's own hidden flag and not for isVisible(), which is also false while the
  // parent is hidden. This lets the start-up test tell shown from hidden children in a window not
  // yet on screen.
  bool shown(int id) const {
    CWnd* child = window->FindChildById(id);
    return child && child->Widget() && !child->Widget()->isHidden();
  }
  CRect windowRect() const {
    CRect rect;
    window->GetWindowRect(&rect);
    return rect;
  }
  // Sends press and release to the middle of the tab, in the tab control's own coordinates, so the
  // switch takes the same route as a user's click.
  void clickTab(CTabCtrlX& tabs, int index) {
    tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(tabs.GetItemRect(index).CenterPoint()));
    tabs.SendMessage(WM_LBUTTONUP, 0, at(tabs.GetItemRect(index).CenterPoint()));
  }
  QString searchText() const {
    QString text;
    window->SearchBox()->GetWindowTextW(text);
    return text;
  }
  void click(UINT id) { window->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  // Declared before the window and so destroyed after it, which keeps the clock in place while the
  // window goes away.
  testing_support::ScopedManualClock timers;
  std::shared_ptr<ServiceState> state = std::make_shared<ServiceState>();
  std::shared_ptr<PanelRecord> panes = std::make_shared<PanelRecord>();
  std::unique_ptr<TestMainWindow> window;
};

TEST_F(MainWindowTest, StartsHiddenInTheSignedOutView) {
  // Set before create(), which is where the window takes the setting over.
  state->settings->topMost = TRUE;
  create();
  EXPECT_FALSE(window->IsWindowVisible());
  EXPECT_EQ(windowRect().Size(), CSize(672, 566));
  EXPECT_TRUE(window->m_bMiddleImage);
  EXPECT_FALSE(window->m_bSignedIn);
  EXPECT_TRUE(window->TopMost());
  EXPECT_EQ(window->GetWindowText(), u"Zorvik2012"_s);
  // These belong to the signed-in view. They already exist, but stay hidden until login.
  for (int id :
       {kIdHead, kIdStatusButton, kIdNameText, kIdStatusText, kIdLongNickEdit, kIdLongNickCommand, kIdMessageManager})
    EXPECT_FALSE(shown(id)) << id;
  for (int id : {kIdProgress, kIdWelcomeText, kIdStatusLine, kIdRightColumnToggle}) EXPECT_TRUE(shown(id)) << id;
  // The signed-out texts are centred across the window.
  for (int id : {kIdWelcomeText, kIdStatusLine}) EXPECT_EQ(placeOf(id).left, (672 - placeOf(id).Width()) / 2) << id;
  // Hidden controls have their places from the start, so the signed-in view does not depend on a
  // later resize to be in order.
  EXPECT_EQ(placeOf(kIdLongNickEdit), CRect(layout::kLongNickRect));
  EXPECT_EQ(placeOf(kIdHead), CRect(layout::kHeadRect));
  EXPECT_EQ(placeOf(kIdCreateDiscussion), CRect(layout::kCreateDiscussionRect));
  EXPECT_EQ(window->m_rcInitial.Size(), CSize(672, 566));
  EXPECT_EQ(state->registered, window->m_hWnd);
}

TEST_F(MainWindowTest, AutoHideSettingStartsTheDockingTimer) {
  // A new window for each value, because the timer is started or left out at creation.
  for (const BOOL autoHide : {FALSE, TRUE}) {
    state->settings->autoHide = autoHide;
    create();
    EXPECT_EQ(window->AutoHideTimerStarted(), autoHide != FALSE);
    window.reset();
  }
}

TEST_F(MainWindowTest, MissingSettingsServiceSkipsTopMostAndAutoHide) {
  // A null pointer stands for a settings service that is not there. Creation must still succeed,
  // with both features off.
  state->settings = nullptr;
  create();
  EXPECT_FALSE(window->TopMost());
  EXPECT_FALSE(window->AutoHideTimerStarted());
}

TEST_F(MainWindowTest, LoginBuildsTheSignedInView) {
  // The nickname and head picture are fetched during login, so they have to be in place before
  // signIn().
  state->longNick = u"今天涨停"_s;
  state->head = u"/heads/7.bmp"_s;
  signIn();
  EXPECT_TRUE(window->m_bSignedIn);
  EXPECT_FALSE(window->m_bMiddleImage);
  EXPECT_EQ(state->sendByEnterDefaults, 1);
  for (int id :
       std::initializer_list<int>{kIdHead, kIdStatusButton, kIdMenu, kIdWebSite, kIdSettings, kIdCreateGroup, kIdFind,
                                  kIdMessageManager, kIdSearchBox, kIdMainTabs, kIdLongNickCommand, 10008, 10010})
    EXPECT_TRUE(shown(id)) << id;
  for (int id : std::initializer_list<int>{kIdProgress, kIdWelcomeText, kIdStatusLine, kIdLongNickEdit, kIdSubTabs,
                                           kIdCreateDiscussion, 10009})
    EXPECT_FALSE(shown(id)) << id;
  EXPECT_EQ(placeOf(kIdMainTabs), CRect(layout::kMainTabRect));
  EXPECT_EQ(placeOf(kIdGroupHall), CRect(236, 104, 264, 133));
  EXPECT_EQ(placeOf(kIdSearchBox), CRect(layout::kSearchRect));
  EXPECT_EQ(placeOf(10008), CRect(1, 171, 265, 526));  // the buddy list
  // The bottom row hangs from the lower edge: in a window 566 high the menu button ends at 561,
  // five pixels above it.
  EXPECT_EQ(placeOf(kIdMenu), CRect(8, 535, 34, 561));
  EXPECT_EQ(placeOf(kIdFind), CRect(176, 533, 204, 561));
  // The panel area starts at 272, right of the lists, and ends one pixel inside the right edge and
  // 40 above the bottom: 672 - 1 = 671 and 566 - 40 = 526.
  EXPECT_EQ(panes->area, CRect(272, 102, 671, 526));
  EXPECT_FALSE(panes->withSearch);  // the flag is turned once at login
  EXPECT_EQ(searchText(), u"搜索已添加的群"_s);
  EXPECT_EQ(window->m_strLongNick, u"今天涨停"_s);
  EXPECT_EQ(window->Head().HeadPath(), u"/heads/7.bmp"_s);
  EXPECT_EQ(window->FindChildById(kIdNameText)->GetWindowText(), u"老王"_s);
}

TEST_F(MainWindowTest, WithoutContactInformationTheHeadStaysEmpty) {
  // An absent value differs from an empty one. An empty nickname brings up the placeholder, as a
  // later test shows, while an absent one leaves the text blank.
  state->head = std::nullopt;
  state->longNick = std::nullopt;
  signIn();
  EXPECT_EQ(window->Head().HeadPath(), QString());
  EXPECT_EQ(window->m_strLongNick, QString());  // not even the placeholder
  // Painting the window makes sure that drawing copes with an empty head path.
  EXPECT_FALSE(window->Widget()->grab().isNull());
}

TEST_F(MainWindowTest, LoginOnADestroyedWindowDoesNothing) {
  create();
  // Destroys the window but not its object, so the login call below reaches an object without a
  // window and must leave its state alone.
  window->DestroyWindow();
  window->OnLoginSucceeded();
  EXPECT_FALSE(window->m_bSignedIn);
  EXPECT_EQ(state->sendByEnterDefaults, 0);
}

TEST_F(MainWindowTest, SizeChangesLayOutOnlyAfterLogin) {
  create();
  window->ShowWindow(SW_SHOWNA);
  const CRect before = placeOf(kIdMenu);
  // The window grows, but the buttons stay where they were because layout is held back until
  // login.
  window->MoveWindow(0, 0, 700, 650);
  EXPECT_EQ(placeOf(kIdMenu), before);

  window->OnLoginSucceeded();
  window->MoveWindow(0, 0, 700, 650);
  // The window is 84 pixels higher than at the start, 650 against 566, and the menu button moves
  // down by the same amount: 535 + 84 = 619.
  EXPECT_EQ(placeOf(kIdMenu), CRect(8, 619, 34, 645));
  EXPECT_EQ(placeOf(kIdMessageManager), CRect(108, 617, 136, 645));
  // The same margins as at the initial size: 700 - 1 = 699 on the right and 650 - 40 = 610 at the
  // bottom.
  EXPECT_EQ(panes->area, CRect(272, 102, 699, 610));
}

TEST_F(MainWindowTest, SignedOutViewAfterLogoutHidesTheListsAndStopsLayout) {
  signIn();
  window->ShowSignedOutView();
  EXPECT_TRUE(window->m_bMiddleImage);
  for (int id : std::initializer_list<int>{kIdHead, kIdSearchBox, kIdMainTabs, 10008, 10010})
    EXPECT_FALSE(shown(id)) << id;
  const CRect before = placeOf(kIdMenu);
  // After the logout a resize leaves the controls in place, just as before the first login.
  window->MoveWindow(0, 0, 700, 650);
  EXPECT_EQ(placeOf(kIdMenu), before);

  window->OnLoginSucceeded();  // a second login reuses the controls
  EXPECT_TRUE(shown(kIdSearchBox));
  EXPECT_TRUE(shown(kIdMainTabs));
  // The send-by-Enter default is applied again by the second login, although the controls are
  // reused.
  EXPECT_EQ(state->sendByEnterDefaults, 2);
}

TEST_F(MainWindowTest, RightColumnCollapsesAndExpands) {
  signIn();
  const CRect expanded = windowRect();
  click(kIdRightColumnToggle);
  EXPECT_EQ(window->m_nCollapsed, 1);
  // The left edge, top and height are kept and the width falls to 272, so the 400 pixels of the
  // right column are taken away.
  EXPECT_EQ(windowRect(), CRect(expanded.left, expanded.top, expanded.left + 272, expanded.bottom));
  EXPECT_EQ(panes->visible, false);
  // The minimum width has to fall along with the window; a lower limit of 471 would not let it
  // become 272 wide.
  EXPECT_EQ(window->Widget()->minimumWidth(), 272);
  EXPECT_EQ(placeOf(kIdRightColumnToggle).left, 265);  // at the right edge: R - 7
  // The left column keeps its margins to the window's right edge, which gives 236 for the tabs and
  // 253 for the search box.
  EXPECT_EQ(placeOf(kIdMainTabs).right, 272 - 36);
  EXPECT_EQ(placeOf(kIdSearchBox).right, 272 - 19);

  click(kIdRightColumnToggle);
  EXPECT_EQ(window->m_nCollapsed, 0);
  // Expanding restores the exact rectangle from before, and with it the panels and the larger
  // minimum width.
  EXPECT_EQ(windowRect(), expanded);
  EXPECT_EQ(panes->visible, true);
  EXPECT_EQ(window->Widget()->minimumWidth(), 471);
  EXPECT_EQ(panes->area, CRect(272, 102, 671, 526));
}

TEST_F(MainWindowTest, StockButtonTurnsTheSearchFlag) {
  signIn();
  // Login leaves the flag off, so the first click turns it on and the second off again. The panel
  // area is the same afterwards.
  click(kIdStockButton);
  EXPECT_TRUE(panes->withSearch);
  click(kIdStockButton);
  EXPECT_FALSE(panes->withSearch);
  EXPECT_EQ(panes->area, CRect(272, 102, 671, 526));
}

TEST_F(MainWindowTest, FocusingTheStockSearchOpensTheColumnAndTheSearchFirst) {
  signIn();
  // Two clicks turn the flag on and off again. With the column collapsed as well, the focus call
  // has both obstacles to clear before it can reach the search.
  click(kIdStockButton);
  click(kIdStockButton);
  click(kIdRightColumnToggle);
  ASSERT_EQ(window->m_nCollapsed, 1);
  ASSERT_FALSE(panes->withSearch);
  window->FocusStockSearch();
  EXPECT_EQ(window->m_nCollapsed, 0);
  EXPECT_EQ(panes->visible, true);
  EXPECT_TRUE(panes->withSearch);
  EXPECT_EQ(panes->searchFocuses, 1);
  // Already open: only the focus moves.
  window->FocusStockSearch();
  // The flag must not be turned a second time, since that would close the search that is about to
  // get the focus.
  EXPECT_TRUE(panes->withSearch);
  EXPECT_EQ(panes->searchFocuses, 2);
}

TEST_F(MainWindowTest, MainTabsSwitchListsSearchBoxAndBand) {
  signIn();
  // Choosing the contacts brings in the sub-tabs, which push the list and the search box down. The
  // list's top moves from 171 to 192 while its bottom stays at 526.
  clickTab(window->MainTabs(), 1);
  EXPECT_EQ(window->m_nContactTab, 1);
  EXPECT_TRUE(shown(kIdSubTabs));
  EXPECT_TRUE(shown(kIdCreateDiscussion));
  EXPECT_TRUE(shown(10008));
  EXPECT_FALSE(window->FindChildById(10010)->Widget()->isVisible());
  EXPECT_EQ(placeOf(10008), CRect(1, 192, 265, 526));  // 21 pixels lower
  EXPECT_EQ(placeOf(kIdSearchBox), CRect(14, 169, 253, 187));
  EXPECT_EQ(searchText(), u"搜索好友"_s);

  clickTab(window->SubTabs(), 1);
  // A click on a sub-tab sets a different prompt from the one that a main tab change sets for the
  // same list, as the last steps of this test show again.
  EXPECT_EQ(searchText(), u"搜索已添加的讨论组"_s);
  EXPECT_EQ(placeOf(kIdSearchBox), CRect(14, 169, 253, 187));

  clickTab(window->MainTabs(), 0);
  EXPECT_EQ(window->m_nContactTab, 0);
  EXPECT_FALSE(shown(kIdSubTabs));
  EXPECT_FALSE(shown(kIdCreateDiscussion));
  EXPECT_EQ(placeOf(kIdSearchBox), CRect(layout::kSearchRect));
  EXPECT_EQ(searchText(), u"搜索已添加的群"_s);

  // Back on contacts with the discussions sub-tab still chosen: its list and prompt.
  clickTab(window->MainTabs(), 1);
  // The prompt comes from the configured texts this time, because the main tab was changed and not
  // the sub-tab.
  EXPECT_EQ(searchText(), u"搜索讨论组"_s);
  clickTab(window->SubTabs(), 0);
  EXPECT_EQ(searchText(), u"搜索已添加的联系人"_s);
  EXPECT_TRUE(shown(10008));
}

TEST_F(MainWindowTest, SearchResultsReportToTheMainWindow) {
  testing_ui::UiCore core;
  ASSERT_TRUE(core.ready());
  // The fake core gets a group and a search hit with the same id, 501, so the search below has one
  // result to pick.
  testing_ui::State().groups[501] = {u"成员群"_s, 1, 0, {}};
  auto hit = testing_ui::NewData();
  (void)hit->SetDword(u"dwGroupId", 501);
  auto hits = testing_ui::NewArray();
  (void)hits->AddData(hit.get());
  testing_ui::State().groupHits = hits;
  signIn();

  CSearchList* results = window->SearchResults();
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->GetWindowText(), u"FriendSearchList"_s);
  EXPECT_TRUE(results->GetExStyle() & WS_EX_TOOLWINDOW);
  // Fills the result list directly, without typing, so that Enter has something to pick.
  results->Search(u"成员"_s, CSearchList::kSearchGroups);
  // Enter in the search box goes to the result window, whose pick comes to the main window.
  CWnd* edit = window->SearchBox()->FindChildById(CSelectWnd::kEditId);
  ASSERT_NE(edit, nullptr);
  // The key goes to the edit inside the search box. From there it passes to the result list, and
  // the pick message for the chosen row comes back to the main window.
  edit->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  ASSERT_EQ(window->picks.size(), 1u);
  // The pick carries the group's id as its last argument, here the 501 from the search hit.
  EXPECT_EQ(window->picks[0], std::make_pair(widgetry::kMsgPickGroup, LPARAM(501)));
}

TEST_F(MainWindowTest, LongNicknameEditCommitsAndReloadsOnSuccess) {
  state->longNick = u"旧签名"_s;
  signIn();
  // The point lies on the nickname strip. Pressing there opens the edit with the current text
  // already in it.
  window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(CPoint(100, 60)));
  EXPECT_TRUE(window->m_bEditingLongNick);
  EXPECT_TRUE(shown(kIdLongNickEdit));
  EXPECT_EQ(window->LongNickEdit().GetWindowText(), u"旧签名"_s);

  window->LongNickEdit().SetWindowText(u"新签名"_s);
  // A press elsewhere in the window closes the edit and uploads the changed text once.
  window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(CPoint(400, 300)));  // outside the edit
  EXPECT_FALSE(window->m_bEditingLongNick);
  EXPECT_FALSE(shown(kIdLongNickEdit));
  ASSERT_EQ(state->uploads, std::vector<QString>{u"新签名"_s});

  // The service's value is changed first, so the test can tell whether the window loads it again.
  // The result -3 leaves the old text, while -2 makes the window fetch the new one.
  state->longNick = u"新签名"_s;
  state->uploadResults[0](-3);  // a failure changes nothing
  EXPECT_EQ(window->m_strLongNick, u"旧签名"_s);
  state->uploadResults[0](-2);
  EXPECT_EQ(window->m_strLongNick, u"新签名"_s);
}

TEST_F(MainWindowTest, ClickOnTheLongNicknameOpensTheFramedEdit) {
  state->longNick = u"签名"_s;
  signIn();
  CWnd* strip = window->FindChildById(kIdLongNickCommand);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(placeOf(kIdLongNickCommand), CRect(layout::kLongNickRect));
  // The strip is a child window of its own, so it gets press and release in its own coordinates,
  // unlike the test above, which sends the press to the main window.
  strip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(CPoint(5, 5)));
  strip->SendMessage(WM_LBUTTONUP, 0, at(CPoint(5, 5)));
  ASSERT_TRUE(window->m_bEditingLongNick);
  EXPECT_EQ(window->LongNickEdit().GetWindowText(), u"签名"_s);

  // A one-pixel frame one pixel outside the open edit.
  const QImage image = window->Widget()->grab().toImage();
  // The right edge of a CRect is excluded, so edit.right is already the first column outside. The
  // frame is therefore at left - 1 and at right, and left - 2 must have another colour, which
  // proves it is one pixel thick.
  const CRect edit = placeOf(kIdLongNickEdit);
  const QColor frame(155, 169, 180);
  EXPECT_EQ(image.pixelColor(edit.left - 1, edit.top + 5), frame);
  EXPECT_EQ(image.pixelColor(edit.right, edit.top + 5), frame);
  EXPECT_EQ(image.pixelColor(edit.left + 20, edit.top - 1), frame);
  EXPECT_NE(image.pixelColor(edit.left - 2, edit.top + 5), frame);
}

TEST_F(MainWindowTest, EmptyLongNicknameShowsThePlaceholderAndALateResultIsDropped) {
  // An empty text that is present, not an absent one, so the placeholder takes its place.
  state->longNick = QString();
  signIn();
  EXPECT_EQ(window->m_strLongNick, u"编辑个性签名"_s);
  click(kIdLongNickCommand);
  // The loss of focus is reported twice, once to the edit itself and once as its notification to
  // the main window. The first one ends the edit, so the second finds nothing to commit.
  window->LongNickEdit().SendMessage(WM_KILLFOCUS);
  window->SendMessage(WM_COMMAND, MAKEWPARAM(kIdLongNickEdit, EN_KILLFOCUS), 0);
  ASSERT_EQ(state->uploads.size(), 1u);  // one commit, however many focus losses
  // Copied out so that the result can still be delivered after the window is gone. The window
  // cancels its upload on the way out, and the late call must not touch the destroyed object.
  auto late = state->uploadResults[0];
  window.reset();
  EXPECT_GE(state->cancels, 1);
  late(-2);  // reaches no window
}

TEST_F(MainWindowTest, IsPublishedAnswersTheFindMessageAndSwallowsEscape) {
  create();
  // Published, so that a second launcher reaches it through the instance socket.
  const std::vector<HWND> published = port::TopLevelWindows();
  EXPECT_NE(std::find(published.begin(), published.end(), window->m_hWnd), published.end());
  const UINT find = RegisterWindowMessage(kFindMainWindowMessage);
  // The window answers the registered message with the message's own number, which lets a caller
  // tell it apart from windows that return 0.
  EXPECT_EQ(window->SendMessage(find), LRESULT(find));
  MSG escape{window->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
  // A return of TRUE means the key is used up here, so Escape never reaches the dialog handling
  // that would close the window.
  EXPECT_TRUE(window->PreTranslateMessage(&escape));
  click(lookkit::kIdCaptionMin);
  EXPECT_FALSE(window->IsWindowVisible());
}

TEST_F(MainWindowTest, MemoryTimerTrimsOnlyAboveTheLimit) {
  // A working set of 50000000 is not yet trimmed and 60000000 is. If the size is not known,
  // nothing is trimmed.
  const std::pair<std::optional<quint64>, int> cases[] = {{60000000, 1}, {50000000, 0}, {std::nullopt, 0}};
  for (const auto& [used, trims] : cases) {
    state->workingSet = used;
    state->trims = 0;
    signIn();
    // The check comes after 180000 ms. One millisecond earlier there must be no trim, whatever the
    // size.
    timers->advance(179999);
    EXPECT_EQ(state->trims, 0);
    timers->advance(1);
    EXPECT_EQ(state->trims, trims) << used.value_or(0);
    // Ends this pass's timer with its window, so the next pass counts its three minutes from its
    // own login.
    window.reset();
  }
}

TEST_F(MainWindowTest, HallGroupMessageGoesToTheGroupPanel) {
  signIn();
  // The test expects just one join at the group panel; the two arguments are plain sample values.
  EXPECT_EQ(window->SendMessage(1676, 5, 6), 0);
  EXPECT_EQ(panes->hallJoins, 1);
}

TEST_F(MainWindowTest, FrameClickEndsTheEditAndClosesPopUps) {
  signIn();
  click(kIdLongNickCommand);
  ASSERT_TRUE(window->m_bEditingLongNick);
  // Opened by hand so that the click on the frame has a visible pop-up to close.
  window->SearchResults()->ShowWindow(SW_SHOWNA);
  // A press on the caption does not arrive as an ordinary client click, so the window has to end
  // the edit here as well. The nickname is committed and both kinds of pop-up are closed.
  window->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
  EXPECT_FALSE(window->m_bEditingLongNick);
  EXPECT_EQ(state->uploads.size(), 1u);
  EXPECT_FALSE(window->SearchResults()->IsWindowVisible());
  EXPECT_EQ(panes->dropDownsClosed, 1);
}

TEST_F(MainWindowTest, OwnCardFollowsTheHoverTimers) {
  signIn();
  // Leaves 400 pixels to the left of the window, enough for the card, which is 280 wide: it spans
  // 120 to 400.
  window->MoveWindow(400, 50, 672, 566);
  QCursor::setPos(0, 0);  // away from the head picture and the card
  MainPanels& cards = window->Panels();
  // The first argument asks for showing or hiding, and the second makes a hide immediate. The card
  // appears after 300 ms, not at 299.
  window->SetMiniCardTimers(TRUE, FALSE);
  timers->advance(299);
  EXPECT_FALSE(cards.OwnCardExists());
  timers->advance(1);
  ASSERT_TRUE(cards.OwnCardVisible());
  EXPECT_EQ(panes->cardUin, 10000u);
  CRect head;
  window->Head().GetWindowRect(&head);
  EXPECT_EQ(cards.OwnCardRect(), CRect(120, head.top, 400, head.top + 210));  // left of the window

  // A delayed hide waits 300 ms and spares a held card.
  panes->cardHeld = true;
  window->SetMiniCardTimers(FALSE, FALSE);
  timers->advance(300);
  EXPECT_TRUE(cards.OwnCardVisible());
  panes->cardHeld = false;
  window->SetMiniCardTimers(FALSE, FALSE);
  timers->advance(299);
  EXPECT_TRUE(cards.OwnCardVisible());
  timers->advance(1);
  EXPECT_FALSE(cards.OwnCardVisible());

  // A hover left at once drops the pending show.
  window->SetMiniCardTimers(TRUE, FALSE);
  // The immediate hide also cancels the show that is still waiting; otherwise the card would
  // appear 300 ms later with no hover.
  window->SetMiniCardTimers(FALSE, TRUE);
  timers->advance(300);
  EXPECT_FALSE(cards.OwnCardVisible());
}

TEST_F(MainWindowTest, OwnCardWatchHidesTheCardOnceTheCursorLeavesHeadAndCard) {
  signIn();
  // With the window at 100, a card 280 wide would start at -180, so it goes to the right side: 100
  // + 672 = 772.
  window->MoveWindow(100, 50, 672, 566);
  CRect head;
  window->Head().GetWindowRect(&head);
  // The cursor rests on the head picture, so the watch has a reason to keep the card until the
  // cursor is moved away.
  QCursor::setPos(head.CenterPoint().x, head.CenterPoint().y);
  window->SetMiniCardTimers(TRUE, FALSE);
  timers->advance(300);
  MainPanels& cards = window->Panels();
  ASSERT_TRUE(cards.OwnCardVisible());
  EXPECT_EQ(cards.OwnCardRect().left, 772);  // no room on the left: right of the window
  timers->advance(700);                      // the watch ticks with the cursor on the head
  EXPECT_TRUE(cards.OwnCardVisible());
  QCursor::setPos(0, 0);
  // A full second covers the next watch tick, which finds the cursor on neither the head nor the
  // card and hides it without a hide request.
  timers->advance(1000);
  EXPECT_FALSE(cards.OwnCardVisible());
}

TEST_F(MainWindowTest, ToggleShowsOnlyOverItsStrip) {
  signIn();
  const CRect strip = window->m_rcToggleHot;
  CPoint inside = strip.CenterPoint();
  // Mouse messages for the frame carry screen coordinates, so the client point is converted before
  // it is sent.
  window->ClientToScreen(&inside);
  window->SendMessage(WM_NCMOUSEMOVE, HTCAPTION, at(inside));
  EXPECT_TRUE(shown(kIdRightColumnToggle));
  // A point in the middle of the window, away from the strip. Moving there hides the toggle that
  // the step before had shown.
  CPoint outside(400, 300);
  window->ClientToScreen(&outside);
  window->SendMessage(WM_NCMOUSEMOVE, HTCAPTION, at(outside));
  EXPECT_FALSE(shown(kIdRightColumnToggle));
}

}  // namespace
