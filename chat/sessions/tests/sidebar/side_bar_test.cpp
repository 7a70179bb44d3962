/*
 * Runs the chat side bar inside a visible host window, on fake services, and checks which pages it
 * shows, when it has tabs, how wide it gets and what the pages hold. A typical test puts what it
 * needs into the shared fake state, then calls create, which gives the bar its session key and
 * type, and only then opens, closes or sends commands to pages. The session type is a plain
 * number: 0 buddy, 1 group, 2 temporary chat, 3 discussion.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "homedeck/header_static.h"
#include "lookkit/tab_ctrl_x.h"
#include "micqueue/mic_order_list.h"
#include "shared/base_data.h"
#include "sidebar/chat_profile_page.h"
#include "sidebar/chat_record_page.h"
#include "sidebar/chat_side_bar.h"
#include "sidebar/media_panels.h"
#include "sidebar/same_stock_wnd.h"
#include "sidebar/side_bar_pages.h"
#include "sidebar/side_member_list.h"
#include "talkpane/lecture/member_list.h"
#include "testing/login/login_fakes.h"
#include "testing/manual_clock.h"
#include "testing/stubs/chat_session_stubs.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "tree/room_tree_wnd.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

// A side bar whose file page is a window recording its timers (the real one belongs to file
// transfer).
class TestSideBar : public CChatSideBar {
 public:
  // Borrowed: the unique_ptr returned by MakePage owns the window, so this is valid only while the
  // file page stays open. It is null until the bar first asks for that page.
  testing_ui::RecordingWindow* filePage = nullptr;

 protected:
  std::unique_ptr<CWnd> MakePage(UINT pageId) override {
    if (pageId != kSidePageFiles) return CChatSideBar::MakePage(pageId);
    auto page = std::make_unique<testing_ui::RecordingWindow>(std::set<UINT>{WM_TIMER}, std::set<UINT>{}, this);
    filePage = page.get();
    return page;
  }
};

class SideBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, u""_s, u"chat"_s, WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 500}, nullptr, 0));
  }
  void TearDown() override {
    // The bar is a child of the host, so it goes first, while its parent window still exists.
    bar.reset();
    host.DestroyWindow();
  }
  // Binds the bar to its session before a page can be opened. A failed ASSERT here returns only
  // from this helper, not from the calling test, which would go on with a bar that has no session.
  void create(DWORD key, LONG type) {
    bar = std::make_unique<TestSideBar>();
    ASSERT_TRUE(bar->Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 146, 376}, &host, kSideBarId));
    bar->SetSession(key, type);
    bar->PrepareBackground();
  }
  int barWidth() const {
    CRect place;
    bar->GetClientRect(&place);
    return place.Width();
  }
  bool shown(UINT page) const { return bar->Page(page) && bar->Page(page)->IsWindowVisible(); }
  std::vector<int> tabIds() const {
    std::vector<int> ids;
    if (CTabCtrlX* tabs = bar->TabStrip())
      for (int i = 0; i < tabs->GetItemCount(); ++i) ids.push_back(tabs->GetItemID(i));
    return ids;
  }

  // Declared first so that it is built before the host and the bar and destroyed after them.
  testing_ui::UiCore core{10000, {.extra = testing_ui::ChatFakeComponents()}};
  CWnd host;
  std::unique_ptr<TestSideBar> bar;
};

// The profile is the base page of a buddy chat: a file page hides it without destroying it, and
// closing the file page brings it back. The width goes 146, 231, 146.
TEST_F(SideBarTest, FilePageCoversTheProfileOfABuddyChatAndWidensTheBar) {
  create(10001, 0);
  bar->OpenPage(kSidePageProfile);
  EXPECT_EQ(bar->OpenCount(), 1);
  // The profile counts in OpenCount but not for HasNoOpenPage, which turns false once the file
  // page is opened over it.
  EXPECT_TRUE(bar->HasNoOpenPage());
  EXPECT_EQ(barWidth(), 146);

  bar->OpenPage(kSidePageFiles);
  EXPECT_FALSE(shown(kSidePageProfile));
  EXPECT_TRUE(shown(kSidePageFiles));
  EXPECT_EQ(bar->OpenCount(), 1);
  EXPECT_EQ(bar->TabStrip(), nullptr);
  EXPECT_FALSE(bar->HasNoOpenPage());
  EXPECT_EQ(barWidth(), 231);

  bar->ClosePage(kSidePageFiles);
  EXPECT_EQ(bar->Page(kSidePageFiles), nullptr);
  EXPECT_TRUE(shown(kSidePageProfile));
  EXPECT_EQ(bar->OpenCount(), 1);
  EXPECT_EQ(barWidth(), 146);
}

// Files and records are two closable pages, which brings up the strip; the profile beneath gets no
// tab. Records come first and are selected although they were opened last. The wider page sets the
// width: max(231, 384) = 384, then 231 once records close.
TEST_F(SideBarTest, TwoOpenPagesGetTabsUntilOneCloses) {
  create(10001, 0);
  bar->OpenPage(kSidePageProfile);
  bar->OpenPage(kSidePageFiles);
  bar->OpenPage(kSidePageRecords);
  EXPECT_EQ(tabIds(), (std::vector<int>{int(kSidePageRecords), int(kSidePageFiles)}));
  EXPECT_EQ(SidePageTabText(kSidePageRecords), u"消息记录"_s);
  EXPECT_EQ(SidePageTabText(kSidePageFiles), u"传文件"_s);
  ASSERT_NE(bar->TabStrip(), nullptr);
  EXPECT_EQ(bar->TabStrip()->GetSelectedItemID(), int(kSidePageRecords));
  EXPECT_TRUE(shown(kSidePageRecords));
  EXPECT_FALSE(shown(kSidePageFiles));
  EXPECT_EQ(barWidth(), 384);
  // The pages lie below the strip.
  CRect strip, page;
  bar->TabStrip()->GetClientRect(&strip);
  bar->Page(kSidePageRecords)->GetWindowRect(&page);
  bar->ScreenToClient(&page);
  EXPECT_EQ(page.top, strip.Height());

  // Choosing the file tab shows the file page.
  bar->SendMessage(WM_COMMAND, kSidePageFiles, 0);
  EXPECT_TRUE(shown(kSidePageFiles));
  EXPECT_FALSE(shown(kSidePageRecords));

  bar->ClosePage(kSidePageRecords);
  EXPECT_EQ(bar->TabStrip(), nullptr);
  EXPECT_TRUE(shown(kSidePageFiles));
  EXPECT_FALSE(shown(kSidePageProfile));
  EXPECT_EQ(barWidth(), 231);
}

// In a discussion the member list plays the part the profile has in a buddy chat: covered by the
// record page, not counted while hidden, and shown again at width 146 afterwards.
TEST_F(SideBarTest, ClosingTheRecordPageOfADiscussionShowsTheMemberList) {
  testing_ui::State().discussions[70001].members = {10000, 10001};
  create(70001, 3);
  bar->OpenPage(kSidePageMembers);
  EXPECT_TRUE(shown(kSidePageMembers));
  bar->OpenPage(kSidePageRecords);
  EXPECT_FALSE(shown(kSidePageMembers));
  EXPECT_EQ(bar->OpenCount(), 1);
  bar->ClosePage(kSidePageRecords);
  EXPECT_TRUE(shown(kSidePageMembers));
  EXPECT_EQ(bar->OpenCount(), 1);
  EXPECT_EQ(barWidth(), 146);
}

TEST_F(SideBarTest, RestoringTheHostRelaysTheVisibleFilePage) {
  testing_support::ScopedManualClock clock;
  create(10001, 0);
  bar->OpenPage(kSidePageProfile);
  bar->OpenPage(kSidePageFiles);
  ASSERT_NE(bar->filePage, nullptr);
  // Minimizing must not lead to a timer message: half a second later the page has recorded
  // nothing. After restoring, the first WM_TIMER arrives within 100 ms, with the timer id in
  // wParam.
  bar->OnHostSysCommand(SC_MINIMIZE);
  clock->advance(500);
  EXPECT_TRUE(bar->filePage->messages.empty());
  bar->OnHostSysCommand(SC_RESTORE);
  clock->advance(100);
  ASSERT_FALSE(bar->filePage->messages.empty());
  EXPECT_EQ(bar->filePage->messages.front().wParam, 32770u);
}

// Closing is ignored for the base pages, for an id that is no page and for a page that was not
// opened. Each time the file page stays on top and the hidden profile stays alive.
TEST_F(SideBarTest, OnlyTabbedPagesClose) {
  create(10001, 0);
  bar->OpenPage(kSidePageProfile);
  bar->OpenPage(kSidePageFiles);
  for (UINT id : {kSidePageProfile, kSidePageMembers, kSidePageLectureMembers, 12345u, kSidePageVideo}) {
    bar->ClosePage(id);
    EXPECT_EQ(bar->OpenCount(), 1) << id;
    EXPECT_TRUE(shown(kSidePageFiles)) << id;
    EXPECT_NE(bar->Page(kSidePageProfile), nullptr) << id;
  }
}

// SideBarWidth needs only the page set and the session type, so no bar is created. It takes the
// maximum: profile 146 and files 231 give 231. An empty set still gives 146, and the type matters
// for the member page, which is 260 in a group but 146 in a discussion.
TEST_F(SideBarTest, WidthFollowsTheWidestExistingPage) {
  struct Case {
    std::set<UINT> pages;
    LONG type;
    int width;
  } cases[] = {
      {{}, 0, 146},
      {{kSidePageProfile}, 0, 146},
      {{kSidePageProfile, kSidePageFiles}, 0, 231},
      {{kSidePageFiles, kSidePageRecords}, 0, 384},
      {{kSidePageMembers}, 1, 260},
      {{kSidePageMembers}, 3, 146},
      {{kSidePageAudio}, 0, 146},
      {{kSidePageVideo, kSidePageProfile}, 2, 384},
  };
  for (const Case& c : cases) EXPECT_EQ(SideBarWidth(c.pages, c.type), c.width) << c.type;
}

TEST_F(SideBarTest, GroupMemberPageHoldsTheGroupsRoomTree) {
  auto& group = testing_ui::State().groups[50001];
  group.members = {10003, 10002, 10000};
  group.owner = 10003;
  // Room 0 comes out first in the tree although it is listed second here. Members without an entry
  // in memberRooms, 10003 and 10000, land in room 0.
  group.rooms = {{1, u"one"_s}, {0, u"main"_s}};
  group.memberRooms = {{10002, 1}};
  create(50001, 1);
  bar->OpenPage(kSidePageMembers);
  auto* page = dynamic_cast<CSideMemberList*>(bar->Page(kSidePageMembers));
  ASSERT_NE(page, nullptr);
  CRoomTreeWnd* tree = page->RoomTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(page->ListWindow(), tree);
  EXPECT_EQ(tree->GetWindowText(), u"CMemberList"_s);
  EXPECT_EQ(tree->GetDlgCtrlID(), int(kMemberListWindowId));
  EXPECT_EQ(tree->OwnerId(), 50001u);
  EXPECT_EQ(tree->Members(), (std::vector<DWORD>{10003, 10002, 10000}));
  (void)tree->HitTest(POINT{0, 0});
  ASSERT_EQ(tree->Rooms().size(), 2u);
  EXPECT_EQ(tree->Rooms()[0].node->info.members, (std::vector<DWORD>{10003, 10000})) << "the owner first";
  EXPECT_EQ(tree->Rooms()[1].node->info.members, std::vector<DWORD>{10002});
  EXPECT_EQ(barWidth(), 260);
}

// The queue learns its group from the key given to SetSession; this test fills in no group data.
TEST_F(SideBarTest, LecturePageIsTheGroupsMicrophoneQueue) {
  create(50001, 1);
  bar->OpenPage(kSidePageLectureMembers);
  auto* queue = dynamic_cast<CMicOrderList*>(bar->Page(kSidePageLectureMembers));
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(queue->Group(), 50001u);
  EXPECT_EQ(queue->GetDlgCtrlID(), int(CMicOrderList::kWindowId));
}

TEST_F(SideBarTest, DiscussionMemberListIsTheMemberListControlBoundToTheDiscussion) {
  testing_ui::State().discussions[70001].members = {10000, 10001, 10002};
  // The caption counts members whose status is not 0: self with 1 and 10001 with 2 are in, 10002
  // with 0 is out, which gives 2/3.
  testing_login::StatusState().status->selfStatus = 1;
  testing_login::StatusState().status->others = {{10001, 2}, {10002, 0}};
  create(70001, 3);
  bar->OpenPage(kSidePageMembers);
  auto* page = dynamic_cast<CSideMemberList*>(bar->Page(kSidePageMembers));
  ASSERT_NE(page, nullptr);
  CMemberList* list = page->MemberList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(page->ListWindow(), list);
  EXPECT_EQ(list->GetDlgCtrlID(), int(kMemberListWindowId));
  EXPECT_EQ(list->Caption(), u"讨论组成员(2/3)"_s);
  ASSERT_EQ(list->Items().size(), 3u);
  EXPECT_EQ(list->Items()[1].uin, 10001u);
  EXPECT_EQ(list->Items()[1].root, 70001u);
  CRect place;
  list->GetWindowRect(&place);
  page->ScreenToClient(&place);
  EXPECT_EQ(place.top, 25) << "below the caption strip";
}

// A chat session that records the window events it is given.
class RecordingSession final : public ComObject<RecordingSession, SingleThreadCount, testing_stubs::ChatSessionStub> {
 public:
  struct Event {
    int code;
    ComPtr<IBaseData> data;
  };
  std::vector<Event> events;
  HRESULT OnWindowEvent(int code, IBaseData* data) override {
    // The ComPtr keeps the payload readable after the call that delivered it has returned.
    events.push_back({code, ComPtr<IBaseData>(data)});
    return S_OK;
  }

 private:
  friend class ComObject<RecordingSession, SingleThreadCount, testing_stubs::ChatSessionStub>;
  ~RecordingSession() = default;
};

TEST_F(SideBarTest, MediaPanelsHandTheirCommandsToTheSession) {
  auto session = RecordingSession::Make();
  // The panels find their session in this map by key and type, so the entry must match what create
  // passes to SetSession.
  testing_ui::State().chatSessions->open[{10001, 0}] = ComPtr<IChatSession>(session.get());
  create(10001, 0);
  bar->OpenPage(kSidePageAudio);
  bar->OpenPage(kSidePageVideo);
  bar->Page(kSidePageAudio)->SendMessage(WM_COMMAND, kAudioButtonId, 0);
  bar->Page(kSidePageVideo)->SendMessage(WM_COMMAND, kVideoButtonId, 0);
  ASSERT_EQ(session->events.size(), 2u);
  BOOL dropDown = TRUE;
  DWORD control = 0;
  EXPECT_EQ(session->events[0].code, 2001);
  EXPECT_EQ(session->events[0].data->GetBool(u"bDropDownMenu", &dropDown), S_OK);
  EXPECT_FALSE(dropDown);
  EXPECT_NE(session->events[0].data->GetDword(u"dwControlID", &control), S_OK);
  EXPECT_EQ(session->events[1].code, 1002);
  EXPECT_EQ(session->events[1].data->GetDword(u"dwControlID", &control), S_OK);
  EXPECT_EQ(control, 2000u);
  EXPECT_EQ(barWidth(), 384);

  // A removed session hears nothing.
  testing_ui::State().chatSessions->open.clear();
  bar->Page(kSidePageAudio)->SendMessage(WM_COMMAND, kAudioButtonId, 0);
  // The panel looks the session up again for each command, so an emptied map stops delivery at
  // once. The local reference keeps the object alive for this check.
  EXPECT_EQ(session->events.size(), 2u);
}

// The main window is asked for a record window when the page is opened. The first time it has none
// and the page opens without one, so the page is closed and opened again once the fake has a
// window to give.
TEST_F(SideBarTest, RecordPageEmbedsTheRecordDialogWhenTheMainWindowGivesOne) {
  create(10001, 2);
  bar->OpenPage(kSidePageRecords);
  auto* page = dynamic_cast<CChatRecordPage*>(bar->Page(kSidePageRecords));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetWindowText(), u"TalkpaneMsgRecord"_s);
  EXPECT_EQ(page->RecordWindow(), nullptr);  // the main window answered none
  EXPECT_EQ(testing_ui::State().homedeck->argsOf(u"OpenMessageRecord"_s).front().mid(0, 2),
            (QStringList{u"10001"_s, u"我的好友"_s}));
  bar->ClosePage(kSidePageRecords);

  CWnd record;
  ASSERT_TRUE(record.CreateEx(0, QString(), u"record"_s, WS_CHILD, RECT{0, 0, 10, 10}, &host, 6181));
  testing_ui::State().homedeck->messageRecordWindow = record.GetSafeHwnd();
  testing_ui::State().homedeck->answers[u"OpenMessageRecord"_s] = S_OK;
  bar->OpenPage(kSidePageRecords);
  page = dynamic_cast<CChatRecordPage*>(bar->Page(kSidePageRecords));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->RecordWindow(), record.GetSafeHwnd());
  EXPECT_TRUE(record.IsWindowVisible());
  page->MoveWindow(0, 0, 300, 200);
  CRect embedded;
  record.GetClientRect(&embedded);
  EXPECT_EQ(embedded.Size(), CSize(300, 200));

  // The link opens the full record window under the temporary chats' category.
  page->SendMessage(WM_COMMAND, kCmdFullRecords, 0);
  EXPECT_EQ(testing_ui::State().homedeck->argsOf(u"ShowMessageManager"_s),
            (std::vector<QStringList>{{u"临时会话"_s, u"10001"_s}}));
}

// GetCategoryText(true) names the category for the embedded view, false the one for the full
// window. They differ only for type 2, and an unknown type such as 7 gives empty texts.
TEST_F(SideBarTest, RecordCategoriesFollowTheSessionType) {
  struct Case {
    LONG type;
    QString embedded, full;
  } cases[] = {
      {0, u"我的好友"_s, u"我的好友"_s}, {1, u"群列表"_s, u"群列表"_s}, {2, u"我的好友"_s, u"临时会话"_s},
      {3, u"讨论组"_s, u"讨论组"_s},     {7, QString(), QString()},
  };
  for (const Case& c : cases) {
    CChatRecordPage page;
    page.SetSession(1, c.type);
    EXPECT_EQ(page.GetCategoryText(true), c.embedded) << c.type;
    EXPECT_EQ(page.GetCategoryText(false), c.full) << c.type;
  }
}

TEST_F(SideBarTest, ProfilePageShowsBothHeadsAndHidesTheSharedStocks) {
  testing_ui::ChatState().stocks[1] = {1, u"600000"_s, u"浦发银行"_s};
  // One shared stock is set up so that the zero size checked at the end is not just the result of
  // an empty list.
  testing_ui::ChatState().sameStocks[10001] = {1};
  create(10001, 0);
  bar->OpenPage(kSidePageProfile);
  auto* page = dynamic_cast<CChatProfilePage*>(bar->Page(kSidePageProfile));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetWindowText(), u"ProfilePage"_s);
  ASSERT_NE(page->ContactHead(), nullptr);
  ASSERT_NE(page->OwnHead(), nullptr);
  const auto placeOf = [page](CWnd* child) {
    CRect place;
    child->GetWindowRect(&place);
    page->ScreenToClient(&place);
    return place;
  };
  EXPECT_EQ(placeOf(page->ContactHead()), CRect(2, 2, 142, 142));
  // The own head sits at the bottom: the bar's height of 376, less a margin of 2 and a side of
  // 140, gives top 234.
  EXPECT_EQ(placeOf(page->OwnHead()), CRect(2, 234, 142, 374));
  EXPECT_EQ(page->OwnHead()->GetWindowText(), u"SelfProfile"_s);
  EXPECT_FALSE(page->ContactHead()->HeadPath().isEmpty());
  ASSERT_NE(page->SameStocks(), nullptr);
  EXPECT_EQ(page->SameStocks()->Title(), u"共同关注股票"_s);
  EXPECT_EQ(placeOf(page->SameStocks()).Size(), CSize(0, 0));
}

}  // namespace
