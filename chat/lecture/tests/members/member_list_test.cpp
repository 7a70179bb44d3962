// The member list: binding to a discussion, captions and online counts, the member order and
// its timers, hit testing, keys, double clicks, the menu, shielding, adding a contact,
// painting and scrolling.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include <QImage>
#include <QWidget>

#include "fake_member_services.h"
#include "port/ui/commctrl.h"
#include "port/ui/winuser.h"
#include "talkpane/lecture/member_list.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/scripted_menus.h"

using namespace Qt::StringLiterals;
using members_testing::FakeMemberServices;

namespace {

constexpr DWORD kSelf = 10000;
constexpr DWORD kDiscussion = 700;
constexpr DWORD kGroup = 500;
// The tests' own row height in pixels. SetUp makes the window 5 * 26 = 130 pixels tall, and the
// wheel offsets and row positions expected below are worked out from it.
constexpr int kRow = 26;

LPARAM At(int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); }

// The fake services are shared with the list, so a test can change names, statuses or stored lists
// after binding and the list reads the new values when it next asks. Members are destroyed in
// reverse order, which is why the clock and the parent window stand before the list that uses
// them.
class MemberListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services->self = kSelf;
    ASSERT_TRUE(
        list->CreateEx(0, QString(), QString(), WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 5 * kRow}, &parent, 34308));
  }
  // The list goes while its parent window still exists. One test has already released it by then,
  // and a second reset of an empty pointer does nothing.
  void TearDown() override { list.reset(); }

  // The order matters: the fake must know the members and Init must set the mode and root before
  // the change notice makes the list load its rows. Groups are bound the same way, with TRUE and
  // the group number as root. A failed ASSERT here leaves only this helper, so the test itself
  // goes on.
  void Bind(const std::vector<DWORD>& members, BOOL group = FALSE, DWORD root = kDiscussion) {
    services->discussions[root] = members;
    list->Init(group, root);
    ASSERT_EQ(list->OnDiscussChanged(root, talkpane::kDiscussBound), S_OK);
  }
  std::vector<DWORD> Rows() const {
    std::vector<DWORD> uins;
    for (const MemberItem& item : list->Items()) uins.push_back(item.uin);
    return uins;
  }
  // Paints the list, which lays its rows out.
  QImage Paint() { return list->Widget()->grab().toImage(); }
  // The middle of row `index` as the list shows it.
  LPARAM RowPoint(int index) { return At(50, 2 + kRow * index + kRow / 2 - list->ScrollOffset()); }
  // Tests compare this count before and after an action, because binding already sends notices of
  // its own.
  size_t ChangeNotices() const {
    size_t count = 0;
    for (const auto& m : parent.messages) count += m.id == talkpane::kMsgMemberListChanged ? 1 : 0;
    return count;
  }
  // Hands the key straight to the list's message filter without a message loop. The result is TRUE
  // when the list consumed the key and FALSE when it would travel on.
  BOOL Key(UINT key) {
    MSG msg{};
    msg.hwnd = list->GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return list->PreTranslateMessage(&msg);
  }

  testing_support::ScopedManualClock clock;
  std::shared_ptr<FakeMemberServices> services = std::make_shared<FakeMemberServices>();
  testing_ui::RecordingWindow parent{{talkpane::kMsgMemberListChanged}};
  std::unique_ptr<CMemberList> list = std::make_unique<CMemberList>(services);
};

TEST_F(MemberListTest, BindingADiscussionListsItsMembersWithTheOnlineCount) {
  // 10002 has no status here and counts as offline, while 255 counts as online, so the caption
  // reads 4 of 5.
  services->statuses = {{10001, 1}, {10003, 2}, {kSelf, 1}, {10004, 255}};
  Bind({10001, 10002, 10003, kSelf, 10004});
  EXPECT_EQ(Rows(), (std::vector<DWORD>{10001, 10002, 10003, kSelf, 10004}));
  EXPECT_EQ(list->Caption(), u"讨论组成员(4/5)"_s);
  EXPECT_EQ(list->OnlineCount(), 4);
  EXPECT_EQ(list->MemberTotal(), 5);
  EXPECT_EQ(services->memberInfoRefreshes, 1);
  for (const MemberItem& item : list->Items()) {
    EXPECT_EQ(item.root, kDiscussion);
    EXPECT_EQ(item.groupFlag, 0u);
  }
  EXPECT_GE(ChangeNotices(), 1u);
  EXPECT_FALSE(list->GroupMode());
  EXPECT_TRUE(services->watched) << "status changes are listened to from creation";
}

TEST_F(MemberListTest, AGoneDiscussionOrAListWithoutWindowFailsAndKeepsTheRows) {
  Bind({10001, 10002});
  // The number is now unknown to the services, so the reload fails. The two rows loaded before
  // must survive that failure.
  services->discussions.erase(kDiscussion);
  EXPECT_EQ(list->OnDiscussChanged(kDiscussion, 103), E_FAIL);
  EXPECT_EQ(Rows(), (std::vector<DWORD>{10001, 10002}));

  services->discussions[kDiscussion] = {10001};
  // The discussion exists again at this point, so the missing window is the only reason left for
  // this list to fail.
  CMemberList windowless(services);
  windowless.Init(FALSE, kDiscussion);
  EXPECT_EQ(windowless.OnDiscussChanged(kDiscussion, talkpane::kDiscussBound), E_FAIL);
  EXPECT_TRUE(windowless.Items().empty());
}

TEST_F(MemberListTest, RowsSortByStatusClassOwnAccountAndName) {
  // In the first case statuses 1, 2 and 3 each form a class of their own, in that order. Status 5,
  // status 255 and no status at all share the last class. Within class 1, Amy (20006) comes before
  // Zed (20002). In the last class the own account leads, then A (20001), D (20005) and E (20007)
  // follow by name.
  const struct Case {
    const char* what;
    std::map<DWORD, WORD> statuses;
    std::vector<DWORD> members;
    std::vector<DWORD> order;
  } cases[] = {
      {"classes, the invisible own account first among the rest, then names",
       {{20002, 1}, {20003, 2}, {20004, 3}, {20005, 5}, {20006, 1}, {kSelf, 5}, {20007, 255}},
       {20001, 20002, 20003, 20004, 20005, 20006, kSelf, 20007},
       {20006, 20002, 20003, 20004, kSelf, 20001, 20005, 20007}},
      {"the own account first among its equals", {{20002, 1}, {kSelf, 1}}, {20002, kSelf}, {kSelf, 20002}},
      {"an offline own account leads the offline rows", {}, {20003, kSelf, 20001}, {kSelf, 20001, 20003}},
  };
  services->names = {{20001, u"A"_s}, {20002, u"Zed"_s}, {20003, u"B"_s}, {20004, u"C"_s},
                     {20005, u"D"_s}, {20006, u"Amy"_s}, {20007, u"E"_s}, {kSelf, u"Self"_s}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same list is bound again for each case, so the statuses must be replaced before the
    // bind, or the rows of one case would be sorted by those of the case before.
    services->statuses = c.statuses;
    Bind(c.members);
    EXPECT_EQ(Rows(), c.members) << "sorting waits for the timer";
    clock->advance(1000);
    EXPECT_EQ(Rows(), c.order);
  }
}

// The repaint timer ticks every 500 ms. The first 1000 ms hold ticks one and two, with the names
// already in order; tick three falls at 1500 ms and tick four at 2000 ms. The status set after
// tick two must therefore wait two more ticks to show.
TEST_F(MemberListTest, TheRepaintTimerSortsAtItsFourthTickAndAtTheFirstAfterARebind) {
  services->names = {{20001, u"A"_s}, {20002, u"B"_s}};
  Bind({20001, 20002});
  clock->advance(1000);
  ASSERT_EQ(Rows(), (std::vector<DWORD>{20001, 20002}));
  services->statuses[20002] = 1;  // no status event: only the repaint timer sorts
  clock->advance(500);
  EXPECT_EQ(Rows(), (std::vector<DWORD>{20001, 20002})) << "third tick";
  clock->advance(500);
  EXPECT_EQ(Rows(), (std::vector<DWORD>{20002, 20001})) << "fourth tick";

  services->discussions[kDiscussion] = {20001, 20002};
  // The second load starts the count afresh, so one tick of 500 ms is enough for the next sort
  // instead of four.
  ASSERT_EQ(list->OnDiscussChanged(kDiscussion, 103), S_OK);
  services->statuses = {{20001, 1}};
  clock->advance(500);
  EXPECT_EQ(Rows(), (std::vector<DWORD>{20001, 20002}));
}

TEST_F(MemberListTest, AStatusEventResortsAndRecountsWithinASecond) {
  services->names = {{20001, u"A"_s}, {20002, u"B"_s}};
  Bind({20001, 20002});
  // This runs past the fourth repaint tick, so the new order seen one second later comes from the
  // status event and not from the sort that was already due.
  clock->advance(2000);
  services->statuses[20002] = 1;
  ASSERT_TRUE(services->watched);
  // The event is delivered by hand to the listener that the fake recorded. The status in the fake
  // was changed first, because the list looks it up again when it sorts and counts.
  EXPECT_EQ(services->watched->OnContactIMStatusEvt(kStatusEventChanged, 20002, nullptr), 0);
  clock->advance(1000);
  EXPECT_EQ(Rows(), (std::vector<DWORD>{20002, 20001}));
  EXPECT_EQ(list->Caption(), u"讨论组成员(1/2)"_s);
}

TEST_F(MemberListTest, AnEmptyListRecountedByTheTimerShowsTheGroupCaption) {
  Bind({});
  EXPECT_EQ(list->Caption(), u"讨论组成员(0/0)"_s);
  clock->advance(1000);
  EXPECT_EQ(list->Caption(), u"群成员(0/0)"_s);
}

TEST_F(MemberListTest, HitTestReachesThreePixelsAboveARow) {
  Bind({20001, 20002, 20003});
  Paint();
  // Row 1 starts at y = 2 + 26 = 28. A point at y = 25 already belongs to it, while y = 23 still
  // belongs to row 0.
  EXPECT_EQ(list->HitTest({10, 2 + kRow - 3}), 1);
  EXPECT_EQ(list->HitTest({10, 2 + kRow - 5}), 0);
  EXPECT_EQ(list->HitTest({10, -7}), -1);
  // Three rows end at 2 + 3 * 26 = 80, and this point is the first one below them.
  EXPECT_EQ(list->HitTest({10, 2 + 3 * kRow}), -1);
}

TEST_F(MemberListTest, ArrowsMoveTheSelectionWithinTheRowsAndEnterOpensAnotherMembersChat) {
  services->names = {{20001, u"A"_s}, {20002, u"B"_s}, {kSelf, u"C"_s}};
  // The clock stands still in this test, so no sort runs and the own account stays in row 2. A
  // sort would move it to the top of the offline rows and break the row numbers below.
  Bind({20001, 20002, kSelf});
  Paint();
  // Arrow keys move the selection but are not consumed, and they stop at the first and last row.
  // Enter is consumed whenever a row is selected, even on the own row, where it opens nothing.
  // With no selection both keys do nothing.
  const struct Case {
    int selected;  // -1: no row selected
    UINT key;
    int after;
    BOOL consumed;
    size_t opened;
  } cases[] = {
      {-1, VK_DOWN, -1, FALSE, 0}, {-1, VK_RETURN, -1, FALSE, 0}, {0, VK_UP, 0, FALSE, 0},    {0, VK_DOWN, 1, FALSE, 0},
      {2, VK_DOWN, 2, FALSE, 0},   {2, VK_RETURN, 2, TRUE, 0},    {1, VK_RETURN, 1, TRUE, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selected << " key " << c.key);
    services->opened.clear();
    // A click at y = 120 lies below the third row, which ends at 80, and so clears the selection
    // left by the case before.
    list->SendMessage(WM_LBUTTONDOWN, 0, c.selected < 0 ? At(50, 120) : RowPoint(c.selected));
    ASSERT_EQ(list->SelectedIndex(), c.selected);
    EXPECT_EQ(Key(c.key), c.consumed);
    EXPECT_EQ(list->SelectedIndex(), c.after);
    EXPECT_EQ(services->opened.size(), c.opened);
  }
}

TEST_F(MemberListTest, DoubleClickOpensABuddyChatOrATemporaryChatOfTheDiscussion) {
  services->names = {{20001, u"A"_s}, {20002, u"B"_s}, {kSelf, u"C"_s}};
  services->buddies = {20001};
  Bind({20001, 20002, kSelf});
  Paint();
  list->SendMessage(WM_LBUTTONDBLCLK, 0, RowPoint(2));
  list->SendMessage(WM_LBUTTONDBLCLK, 0, At(50, 120));
  EXPECT_TRUE(services->opened.empty()) << "the own row and a miss open nothing";
  list->SendMessage(WM_LBUTTONDBLCLK, 0, RowPoint(0));
  list->SendMessage(WM_LBUTTONDBLCLK, 0, RowPoint(1));
  ASSERT_EQ(services->opened.size(), 2u);
  // A buddy is opened by number alone, as type 0 without a context. Anyone else becomes type 2,
  // and the context must then name the member, the session type and the discussion both belong to.
  EXPECT_EQ(services->opened[0].key, 20001u);
  EXPECT_EQ(services->opened[0].type, 0);
  EXPECT_FALSE(services->opened[0].context);
  const auto& temporary = services->opened[1];
  EXPECT_EQ(temporary.key, 20002u);
  EXPECT_EQ(temporary.type, 2);
  ASSERT_TRUE(temporary.context);
  DWORD to = 0, root = 0;
  BYTE kind = 0;
  EXPECT_EQ(temporary.context->GetDword(u"dwToUin", &to), S_OK);
  EXPECT_EQ(temporary.context->GetByte(u"cSessionType", &kind), S_OK);
  EXPECT_EQ(temporary.context->GetDword(u"dwRootUin", &root), S_OK);
  EXPECT_EQ(to, 20002u);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(root, kDiscussion);
}

TEST_F(MemberListTest, TheMenuFollowsTheMemberTheOwnStatusAndTheMode) {
  testing_ui::ScriptedMenus menus;
  services->names = {{20001, u"A"_s}, {20002, u"B"_s}, {kSelf, u"C"_s}};
  services->buddies = {20001};
  services->statuses = {{kSelf, 1}};
  Bind({20001, 20002, kSelf});
  Paint();
  list->SendMessage(WM_RBUTTONDOWN, 0, RowPoint(2));
  EXPECT_TRUE(menus.shown.empty()) << "the own row has no menu";
  // The right click still selects the own row, although no menu comes up for it.
  EXPECT_EQ(list->SelectedIndex(), 2);

  list->SendMessage(WM_RBUTTONDOWN, 0, RowPoint(0));
  // Item 103 is left out for 20001, who is a buddy already, and appears for 20002, who is not.
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{100, 101}));
  list->SendMessage(WM_RBUTTONDOWN, 0, RowPoint(1));
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{100, 101, 103}));
  EXPECT_FALSE(menus.find(100)->state & MF_GRAYED);

  // This takes away the own account's status as well, and it is the own status that grays item
  // 100. The member in row 1 had no status before either, when the item was still enabled.
  services->statuses.clear();
  menus.choice = 101;
  list->SendMessage(WM_RBUTTONDOWN, 0, RowPoint(1));
  EXPECT_TRUE(menus.find(100)->state & MF_GRAYED) << "offline: no message";
  EXPECT_EQ(services->infoShown, (std::vector<DWORD>{20002}));

  services->groups = {kGroup};
  services->shieldLists[kGroup] = {20002};
  // With the choice back at 0, opening the group menu runs no command and leaves the stored shield
  // list as it is.
  menus.choice = 0;
  Bind({20001, 20002, kSelf}, TRUE, kGroup);
  Paint();
  list->SendMessage(WM_RBUTTONDOWN, 0, RowPoint(1));
  // Item 102 exists only in group mode. Its check mark comes from the stored list, which already
  // holds 20002.
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{100, 101, 102, 103}));
  EXPECT_TRUE(menus.find(102)->state & MF_CHECKED);
}

TEST_F(MemberListTest, ShieldingOneMemberOrEveryMemberKeepsTheGroupsStoredList) {
  testing_ui::ScriptedMenus menus;
  services->names = {{20001, u"A"_s}, {20002, u"B"_s}, {kSelf, u"C"_s}};
  services->groups = {kGroup};
  services->shieldLists[kGroup] = {20001};
  Bind({20001, 20002, kSelf}, TRUE, kGroup);
  Paint();
  // Item 102 works as a switch: it adds 20002, who is not in the stored list yet, and the same
  // choice on row 0 then removes 20001, who is.
  menus.choice = 102;
  const size_t before = ChangeNotices();
  list->SendMessage(WM_RBUTTONDOWN, 0, RowPoint(1));
  EXPECT_EQ(services->shieldLists[kGroup], (std::vector<DWORD>{20001, 20002}));
  // The own account is a member too but is never put on the list, so two shielded members out of
  // three rows count as all.
  EXPECT_TRUE(list->AllShielded());
  EXPECT_EQ(ChangeNotices(), before + 1);
  list->SendMessage(WM_RBUTTONDOWN, 0, RowPoint(0));
  EXPECT_EQ(services->shieldLists[kGroup], (std::vector<DWORD>{20002}));
  EXPECT_FALSE(list->AllShielded());

  EXPECT_EQ(list->SendMessage(talkpane::kMsgShieldAllMembers, 1, 0), 0);
  EXPECT_EQ(services->shieldLists[kGroup], (std::vector<DWORD>{20001, 20002}));
  EXPECT_TRUE(list->AllShielded());
  // The reversed order shows whether the list is written again: a fresh write would follow the
  // rows and give 20001, 20002.
  services->shieldLists[kGroup] = {20002, 20001};
  list->SendMessage(talkpane::kMsgShieldAllMembers, 1, 0);
  EXPECT_EQ(services->shieldLists[kGroup], (std::vector<DWORD>{20002, 20001})) << "already all: unchanged";
  list->SendMessage(talkpane::kMsgShieldAllMembers, 0, 0);
  EXPECT_TRUE(services->shieldLists[kGroup].empty());
  EXPECT_FALSE(list->AllShielded());

  // From here the fake offers no settings, so neither the message for all members nor the menu
  // choice for one may end in a shielded state.
  services->settings = false;
  list->SendMessage(talkpane::kMsgShieldAllMembers, 1, 0);
  list->SendMessage(WM_RBUTTONDOWN, 0, RowPoint(0));
  EXPECT_FALSE(list->AllShielded()) << "without the settings nothing is shielded";
}

TEST_F(MemberListTest, AddingAContactSearchesTheUinAndHandsOnlyAFoundUserToTheAddFlow) {
  testing_ui::ScriptedMenus menus;
  menus.choice = 103;
  Bind({20001, kSelf});
  Paint();
  list->SendMessage(WM_RBUTTONDOWN, 0, RowPoint(0));
  // The menu choice only starts a search, with the number passed as text. Nothing is added until
  // the reply comes.
  ASSERT_EQ(services->searches, (std::vector<QString>{u"20001"_s}));
  ASSERT_TRUE(services->searchReply);

  ComPtr<IBaseData> found;
  ASSERT_TRUE(BaseData::CreateData(found.Put()));
  (void)found->SetDword(u"dwUin", 20001);
  (void)found->SetStr(u"strUserName", u"Ann");
  (void)found->SetByte(u"cSex", 1);
  (void)found->SetDword(u"dwStockYear", 3);
  // The same data is sent with both results, so the result code alone decides: -3 adds nobody, and
  // -2 goes on to the add flow.
  EXPECT_EQ(services->searchReply->OnResult(-3, 0, found.get()), 0);
  EXPECT_TRUE(services->added.empty());
  EXPECT_EQ(services->searchReply->OnResult(-2, 0, found.get()), 0);
  ASSERT_EQ(services->added.size(), 1u);
  DWORD uin = 0, year = 0;
  BYTE sex = 0;
  EXPECT_EQ(services->added[0]->GetDword(u"dwUin", &uin), S_OK);
  EXPECT_EQ(services->added[0]->GetByte(u"cSex", &sex), S_OK);
  EXPECT_EQ(uin, 20001u);
  EXPECT_EQ(sex, 1);
  EXPECT_NE(services->added[0]->GetDword(u"dwStockYear", &year), S_OK) << "only the add flow's fields";

  // The fake still holds the reply callback after the list is destroyed. A late answer must return
  // 0, add nobody and not reach into the destroyed list.
  list.reset();
  EXPECT_EQ(services->searchReply->OnResult(-2, 0, found.get()), 0) << "a late reply after the list is gone";
  EXPECT_EQ(services->added.size(), 1u);
  EXPECT_FALSE(services->watched) << "the list stops listening when it goes";
}

TEST_F(MemberListTest, PaintingFillsTheBackgroundAndShadesTheSelectedRow) {
  Bind({20001, 20002});
  Paint();
  list->SendMessage(WM_LBUTTONDOWN, 0, RowPoint(1));
  const QImage image = Paint();
  // Two rows end at y = 2 + 2 * 26 = 54, so y = 104 shows plain background.
  EXPECT_EQ(image.pixelColor(100, 4 * kRow).rgb(), qRgb(239, 249, 252)) << "below the rows";
  // This is y = 41, halfway down row 1. The color there may differ by up to 9 per channel, whereas
  // the row's top line at y = 28 must match exactly.
  const QColor middle = image.pixelColor(150, 2 + kRow + kRow / 2);
  EXPECT_NEAR(middle.red(), 88, 9);
  EXPECT_NEAR(middle.green(), 156, 9);
  EXPECT_NEAR(middle.blue(), 206, 9);
  EXPECT_EQ(image.pixelColor(150, 2 + kRow).rgb(), qRgb(247, 249, 250)) << "the frame of a highlighted row";
}

TEST_F(MemberListTest, ScrollingMovesByRowsWithinTheContent) {
  Bind({20001, 20002, 20003, 20004, 20005, 20006, 20007, 20008, 20009, 20010});
  Paint();
  // The wheel distance travels in the high word as a signed 16-bit number. Turning up at the top
  // must not push the offset below 0.
  list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(120))), 0);
  EXPECT_EQ(list->ScrollOffset(), 0);
  std::vector<int> offsets;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-120))), 0), TRUE);
    offsets.push_back(list->ScrollOffset());
  }
  // Ten rows take 260 pixels and the window shows 130, so the offset stops at 130 and the sixth
  // step changes nothing.
  EXPECT_EQ(offsets, (std::vector<int>{26, 52, 78, 104, 130, 130}));
  list->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 52), 0);
  EXPECT_EQ(list->ScrollOffset(), 52);
  Paint();
  // The point y = 2 plus the offset 52 is 54 in the content, which is where row 2 starts.
  EXPECT_EQ(list->HitTest({10, 2}), 2) << "hit tests follow the offset";
}

}  // namespace
