// The tree's loading, layout, hit test, scrolling, clicks and pixels.
#include <QImage>
#include <QWidget>

#include "common/vec_sink.h"
#include "interfaces/contact_status.h"
#include "port/ui/commctrl.h"
#include "tree/room_tree_layout.h"
#include "tree/scroll_actions.h"
#include "tree_fixture.h"

using namespace tree_testing;
using lecture::kTreeRowHeight;

namespace {

// Checks what a room tree shows and where: the loaded rooms and members, hit testing, scrolling,
// selection, hover, the member card and painted pixels. Input arrives as window messages, and the
// manual clock lets the delayed click, the repaint tick and the card's delay run out at exact
// moments. Display rows are counted from the root at 0, with a room's shown members directly below
// it. Positions are pairs of the index among the visible rooms and the index in that room, with -1
// as the second value for the room's own row.
class TreeViewTest : public TreeFixture {};

// These are the members the room's node holds, whether the room is open or closed.
// VisibleRoom::items holds the shown ones and is empty for a closed room.
std::vector<DWORD> ItemsOf(const lecture::VisibleRoom& room) { return room.node->info.members; }

TEST_F(TreeViewTest, LoadsRoomsAsATreeWithSubRoomsClosedAndMembersInTheirRooms) {
  // The list comes unsorted; a member names a room that does not exist.
  Load({{256, u""}, {0, u""}, {1, u""}}, {{10002, 1}, {kSelf, 0}, {10003, 256}, {10009, 77}});
  EXPECT_EQ(group->roomListFetches, 1);
  EXPECT_EQ(group->memberInfoRequests, 1);
  // The member list keeps the order of loading and also holds 10009, whose room 77 does not exist.
  EXPECT_EQ(tree.Members(), (std::vector<DWORD>{10002, kSelf, 10003, 10009}));
  EXPECT_EQ(VisibleRoomIds(), (std::vector<DWORD>{0, 1})) << "room 256 is hidden while room 1 is closed";
  EXPECT_EQ(tree.Rooms()[0].node->info.strRoomName, QStringLiteral("讲堂")) << "the root shows the group's name";
  EXPECT_EQ(ItemsOf(tree.Rooms()[0]), std::vector<DWORD>{kSelf});
  EXPECT_TRUE(tree.Rooms()[1].items.empty());

  // Opening room 1 brings up its member and the row of room 256 (0x100), whose higher byte names
  // room 1 as the parent. Room 256 itself stays closed, but its node already has its member.
  Click(Row(2));  // room 1's row, below the root and its one member
  EXPECT_EQ(VisibleRoomIds(), (std::vector<DWORD>{0, 1, 256}));
  EXPECT_EQ(ItemsOf(tree.Rooms()[1]), std::vector<DWORD>{10002});
  EXPECT_EQ(ItemsOf(tree.Rooms()[2]), std::vector<DWORD>{10003});
  EXPECT_EQ(tree.FindMemberPosition(10009), (std::pair{-1, -1})) << "a member of a missing room has no row";
}

TEST_F(TreeViewTest, TheAnswerToTheRoomListRefreshRebuildsRoomsAndMembers) {
  Load({{0, u""}, {3, u""}}, {{kSelf, 3}});
  (void)tree.HitTest(POINT{0, 0});
  // The group's data is changed behind the tree's back; the tree picks it up when the pending room
  // list callback is answered.
  group->rooms = {{0, QStringLiteral("main"), {}}, {3, QStringLiteral("three"), {}}};
  ASSERT_NE(group->roomListCallback, nullptr);
  (void)group->roomListCallback->OnResult(kOk, kGroup, nullptr);
  // Read from outside before any paint: the rebuilt rooms, not the ones the rebuild let go.
  const talkpane::RoomTreeContent content = tree.Content();
  ASSERT_EQ(content.rooms.size(), 2u);
  EXPECT_EQ(content.rooms[1].name, QStringLiteral("three"));
  EXPECT_EQ(VisibleRoomIds(), (std::vector<DWORD>{0, 3}));
  // Position lookup goes by the room's node, so a position does not prove that the member has a
  // visible row.
  EXPECT_EQ(tree.FindMemberPosition(kSelf), (std::pair{1, 0})) << "a closed room's members are found";
  EXPECT_TRUE(tree.Rooms()[1].items.empty()) << "but not shown";
}

TEST_F(TreeViewTest, OwnRoomLessonIsAskedOnlyWhenTheOwnUserIsInARoom) {
  Load({{0, u""}, {5, u""}}, {{10002, 0}});
  // The return value tells the cases apart: 1 when there is no own room and nothing was asked, 0
  // when the query went out.
  EXPECT_EQ(tree.QueryOwnRoomLessonInfo(), 1);
  EXPECT_TRUE(group->lessonQueries.empty());
  Load({{0, u""}, {5, u""}}, {{kSelf, 5}});
  EXPECT_EQ(tree.QueryOwnRoomLessonInfo(), 0);
  ASSERT_EQ(group->lessonQueries.size(), 1u);
  EXPECT_EQ(group->lessonQueries[0].room, 5u);
}

TEST_F(TreeViewTest, HitTestCountsPointsFourPixelsLowerAndWidensRoomRows) {
  // Rows start at 2 and are 26 high: root 2 to 28, members 28 to 54 and 54 to 80, room 1 from 80.
  // The 4 pixels are added to the point first, so y = 23 counts as 27 and y = 24 as 28.
  Load({{0, u""}, {1, u""}}, {{kSelf, 0}, {10002, 0}});
  struct Case {
    POINT point;
    std::pair<int, int> hit;
  } cases[] = {
      {{100, 10}, {0, -1}},    // the root row (2 to 28)
      {{100, 23}, {0, -1}},    // 27 in the tree: still the root row
      {{100, 24}, {0, 0}},     // 28 in the tree: the first member's row
      {{100, 76}, {1, -1}},    // room 1's row starts at 80 in the tree
      {{0, 10}, {0, -1}},      // left of the row: rooms reach 6 pixels further
      {{0, 40}, {-1, -1}},     // member rows do not
      {{100, 200}, {-1, -1}},  // below the rows
  };
  for (const Case& c : cases) EXPECT_EQ(tree.HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;
}

TEST_F(TreeViewTest, ScrollingMovesByRowsWithinTheTree) {
  std::vector<Member> members;
  Load({{0, u""}}, {});
  // With the root this makes 21 rows, 21 * 26 = 546 pixels. In a window 300 high the greatest
  // offset is 246.
  for (DWORD uin = 20000; uin < 20020; ++uin) group->members.push_back({uin, {}, 0, false, false, 0});
  ASSERT_EQ(tree.ReloadMembers(kGroup, 22), S_OK);
  (void)tree.HitTest(POINT{0, 0});
  const int treeHeight = 21 * kTreeRowHeight;
  EXPECT_EQ(tree.TreeHeightNow(), treeHeight);

  tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 0), 0);
  EXPECT_EQ(tree.ScrollOffset(), kTreeRowHeight) << "a wheel delta of 0 scrolls down";
  // Two steps up from an offset of one row: the first reaches 0, the second has to stay there.
  tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(120)), 0);
  tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(120)), 0);
  EXPECT_EQ(tree.ScrollOffset(), 0) << "never above the top";
  tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 200), 0);
  EXPECT_EQ(tree.ScrollOffset(), 200);
  // A thumb position of 500 lies beyond the end and is cut to 546 - 300 = 246.
  tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 500), 0);
  EXPECT_EQ(tree.ScrollOffset(), treeHeight - 300) << "never below the last row";
  // Already at the end, so a further step down changes nothing.
  tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  EXPECT_EQ(tree.ScrollOffset(), treeHeight - 300);
  // A scrolled tree hit-tests in tree coordinates.
  EXPECT_EQ(tree.HitTest(POINT{100, 300 - 13}), (std::pair{0, 19}));
}

// The lists' scroll actions: the line, page and end codes step one row; the thumb moves to
// its position only below the limit; other codes move nothing.
TEST(ListScrollStepTest, ActionsStepOneRowOrGoToTheThumbBelowTheLimit) {
  struct Case {
    UINT code;
    int thumb;
    int limit;
    std::optional<int> step;
  };
  constexpr UINT kEndScroll = 8;
  // The thumb's step is its position less this offset: 40 gives -60 and 299 gives 199. A thumb of
  // 300 with limit 300 gives no step, as the limit itself is excluded.
  constexpr int kOffset = 100;
  for (const Case& c : {Case{SB_LINEUP, 0, INT_MAX, -kTreeRowHeight}, Case{SB_PAGEUP, 0, INT_MAX, -kTreeRowHeight},
                        Case{SB_TOP, 0, INT_MAX, -kTreeRowHeight}, Case{SB_LINEDOWN, 0, INT_MAX, kTreeRowHeight},
                        Case{SB_PAGEDOWN, 0, INT_MAX, kTreeRowHeight}, Case{SB_BOTTOM, 0, INT_MAX, kTreeRowHeight},
                        Case{SB_THUMBTRACK, 40, INT_MAX, -60}, Case{SB_THUMBPOSITION, 299, 300, 199},
                        Case{SB_THUMBTRACK, 300, 300, std::nullopt}, Case{kEndScroll, 0, INT_MAX, std::nullopt}})
    EXPECT_EQ(lecture::ListScrollStep(c.code, c.thumb, kOffset, c.limit), c.step) << c.code << " " << c.thumb;
}

// Outside readers of the shown content point at a room through its row: its middle hits the
// room, however far the tree is scrolled.
// Rooms and their members step right one level for each byte a room id uses.
TEST(RoomIndentTest, EachByteOfTheRoomIdIndentsOneLevelMore) {
  struct Case {
    DWORD room;
    int roomIndent;
    int memberIndent;
  };
  // For ids above 0 a room is indented by 20 * (bytes + 1) and its members by 20 * bytes: 0x100
  // uses two bytes, giving 60 and 40. Both sides of each byte boundary are listed. Room 0 is a
  // case of its own with an indent of 1 for both.
  const Case cases[] = {{0, 1, 1},          {1, 40, 20},          {0xFF, 40, 20},
                        {0x100, 60, 40},    {0xFFFF, 60, 40},     {0x10000, 80, 60},
                        {0xFFFFFF, 80, 60}, {0x1000000, 100, 80}, {0xFFFFFFFF, 100, 80}};
  for (const Case& c : cases) {
    EXPECT_EQ(lecture::RoomIndent(c.room), c.roomIndent) << std::hex << c.room;
    EXPECT_EQ(lecture::MemberIndent(c.room), c.memberIndent) << std::hex << c.room;
  }
}

// A list 100 high shows 40 at a time: the offset stays between 0 and 60 and a move that
// leaves it where it was reports no change.
TEST(MoveListOffsetTest, MovesWithinTheContentAndSaysWhetherItMoved) {
  struct Case {
    int from;
    int delta;
    int to;
    bool moved;
  };
  // The limit is 100 - 40 = 60. From 50 a step of 20 would reach 70 and is cut to 60, which still
  // counts as a move; from 60 the same step changes nothing and reports false.
  const Case cases[] = {{0, 20, 20, true},  {50, 20, 60, true}, {60, 20, 60, false},
                        {10, -20, 0, true}, {0, -20, 0, false}, {30, 0, 30, false}};
  for (const Case& c : cases) {
    // The function changes the offset in place, so it works on a copy of the table's value.
    int offset = c.from;
    EXPECT_EQ(lecture::MoveListOffset(offset, c.delta, 100, 40), c.moved) << c.from << " " << c.delta;
    EXPECT_EQ(offset, c.to) << c.from << " " << c.delta;
  }
}

TEST_F(TreeViewTest, TheShownContentsRoomRowsHitTheirRoomsAsScrolled) {
  Load({{0, u""}, {1, u""}}, {});
  for (DWORD uin = 20000; uin < 20020; ++uin) group->members.push_back({uin, {}, 0, false, false, 0});
  ASSERT_EQ(tree.ReloadMembers(kGroup, 22), S_OK);
  (void)tree.HitTest(POINT{0, 0});
  // The first pass checks the unscrolled tree, the second the tree three rows down.
  for (int wheelSteps : {0, 3}) {
    for (int i = 0; i < wheelSteps; ++i) tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 0), 0);
    const talkpane::RoomTreeContent content = tree.Content();
    ASSERT_EQ(content.rooms.size(), 2u);
    for (int room = 0; room < 2; ++room) {
      // Room 1 comes after the root and 20 members, so its row lies below the 300 pixel window in
      // both passes. The hit test must find rooms by arithmetic on the point, without cutting it
      // to the visible area.
      const QPoint middle = content.rooms[size_t(room)].row.center();
      EXPECT_EQ(tree.HitTest(POINT{middle.x(), middle.y()}), (std::pair{room, -1})) << wheelSteps << " " << room;
    }
  }
  EXPECT_EQ(tree.ScrollOffset(), 3 * kTreeRowHeight);
}

TEST_F(TreeViewTest, AShortTreeDoesNotScroll) {
  Load({{0, u""}}, {{kSelf, 0}});
  tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 0), 0);
  tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  EXPECT_EQ(tree.ScrollOffset(), 0);
  // Two rows need just 52 pixels, but the height does not fall below the window's 300, so the
  // scroll range is zero.
  EXPECT_EQ(tree.TreeHeightNow(), 300) << "the tree is at least the client's height";
}

TEST_F(TreeViewTest, ASingleClickActsAfterTheDoubleClickWaitAndADoubleClickDoesNotToggle) {
  Load({{0, u""}, {1, u""}}, {{kSelf, 0}});
  // The release alone starts the wait for a possible second click; no press is needed before it.
  tree.SendMessage(WM_LBUTTONUP, 0, Row(2));
  EXPECT_TRUE(tree.ClickPending());
  // One millisecond short of the 300 ms wait the room must still be closed; the next advance
  // completes it.
  clock->advance(299);
  EXPECT_EQ(VisibleRoomIds(), (std::vector<DWORD>{0, 1}));
  EXPECT_TRUE(tree.Model()->Tree().FindRoomNode(1)->info.collapsed);
  clock->advance(1);
  EXPECT_FALSE(tree.ClickPending());
  EXPECT_FALSE(tree.Model()->Tree().FindRoomNode(1)->info.collapsed);
  EXPECT_EQ(tree.Selection(), (std::vector<std::pair<int, int>>{{1, -1}}));

  // The first release inside the double click starts a wait too. The double click has to cancel
  // it, or the open room would be closed when the 300 ms run out.
  DoubleClick(Row(2));
  EXPECT_FALSE(tree.Model()->Tree().FindRoomNode(1)->info.collapsed) << "the double click did not also close it";
  EXPECT_EQ(group->lectureKinds(), std::vector<QString>{QStringLiteral("enter")});
  EXPECT_EQ(group->lectureRequests[0].room, 1u);
}

TEST_F(TreeViewTest, ALockedRoomOpensOnlyOnTheWayToTheCurrentRoom) {
  Load({{0, u""}, {1, u"secret"}, {2, u"secret"}}, {{kSelf, 1}});
  EnterLesson(1, 0, {{kSelf, 0}});
  // The node is looked up on every call, so each check reads the present state.
  const auto closed = [this](DWORD room) { return tree.Model()->Tree().FindRoomNode(room)->info.collapsed; };
  EXPECT_FALSE(closed(1)) << "the way to the current room opens";
  // The root has no members here, so room 1 is display row 1. Its password does not stop the
  // click, because it is the room of the lesson.
  Click(Row(1));  // room 1, the current room
  EXPECT_TRUE(closed(1));
  Click(Row(1));
  EXPECT_FALSE(closed(1));
  // The rows are the root, room 1, its one member and room 2. Room 2 has a password and is not on
  // the way to the current room, so the click leaves it closed.
  Click(Row(3));  // room 2, below room 1's one member
  EXPECT_TRUE(closed(2));
}

TEST_F(TreeViewTest, ARoomLessonStateOpensThePathAndBringsTheOwnRowIntoView) {
  Load({{0, u""}, {1, u""}, {257, u""}}, {{kSelf, 257}});
  // Inserting at the front keeps the own user last in the group's list. These 12 members fill the
  // root and push his room far down the tree.
  for (DWORD uin = 20000; uin < 20012; ++uin)
    group->members.insert(group->members.begin(), {uin, {}, 0, false, false, 0});
  ASSERT_EQ(tree.ReloadMembers(kGroup, 22), S_OK);
  EnterLesson(257, 0, {{kSelf, 0}});  // the room-lesson state opens the way
  EXPECT_EQ(VisibleRoomIds(), (std::vector<DWORD>{0, 1, 257}));
  // Rows: root, 12 members, room 1, room 257, the own row at 15 * 26 + 2.
  EXPECT_EQ(tree.ScrollOffset(), std::min(15 * kTreeRowHeight + 2, tree.TreeHeightNow() - 300));
}

TEST_F(TreeViewTest, PaintsTheBackgroundAndTheSelectedRowsGradient) {
  Load({{0, u""}}, {{kSelf, 0}, {10002, 0}});
  Click(Row(2));  // the second member
  const QImage image = tree.Widget()->grab().toImage();
  EXPECT_EQ(QColor(image.pixel(150, 250)).rgb(), QColor(239, 249, 252).rgb()) << "below the rows";
  // The point is the middle of display row 2: 2 + 2 * 26 + 13 = 67. The colour varies along the
  // gradient, so bounds are tested and not one exact value.
  const QColor selected(image.pixel(5, 2 + 2 * kTreeRowHeight + 13));
  EXPECT_GT(selected.red(), 250);
  EXPECT_LT(selected.blue(), 200) << "the selection's yellow gradient";
  // The row above, sampled at the same x, must keep the plain background, so the selection colours
  // its own row alone.
  const QColor unselected(image.pixel(5, 2 + kTreeRowHeight + 13));
  EXPECT_EQ(unselected.rgb(), QColor(239, 249, 252).rgb());
}

}  // namespace

namespace {

TEST_F(TreeViewTest, AMembersStatusChangeResortsTheRoomAtTheNextTick) {
  auto& statuses = testing_login::StatusState().status->others;
  statuses = {{20001, 0}, {20002, 0}};
  // Room 0 is the current room until a lesson state arrives, and follows its users' order.
  Load({{0, u""}, {1, u""}}, {{20001, 1}, {20002, 1}, {30000, 1}});
  Click(Row(1));
  clock->advance(4000);  // the load's repaint ticks end in the first sort
  // This refers to the node's own list, so later checks see each new order without another lookup.
  // It holds as long as the rooms are not loaded again.
  const auto& members = tree.Model()->Tree().FindRoomNode(1)->info.members;
  EXPECT_EQ(members, (std::vector<DWORD>{20001, 20002, 30000}));
  // Changing the fake's status sends no event. The tick that follows must therefore leave the
  // order as it was.
  statuses[20002] = 1;
  clock->advance(1000);
  EXPECT_EQ(members[0], 20001u) << "no status event, no new order";
  // The event is sent by hand to every registered sink. It names a Uin outside the tree, so it
  // must not cause the sort that the changed status of 20002 would now make visible.
  for (IContactIMStatusEvt* sink : CVecSink<IContactIMStatusEvt>()) (void)sink->OnContactIMStatusEvt(1, 40000, nullptr);
  clock->advance(1000);
  EXPECT_EQ(members[0], 20001u) << "40000 is no member";
  for (IContactIMStatusEvt* sink : CVecSink<IContactIMStatusEvt>()) (void)sink->OnContactIMStatusEvt(1, 20002, nullptr);
  clock->advance(1000);
  // The event for 20002 marks the need to sort and the tick within the next second carries it out,
  // so 20002 with status 1 moves ahead of 20001 with 0.
  EXPECT_EQ(members[0], 20002u) << "online first";
}

TEST_F(TreeViewTest, ArrowKeysMoveTheSelectionAndEnterOpensTheChatOfTheSelectedRow) {
  Load({{0, u""}, {1, u""}}, {{20001, 1}, {20002, 1}, {kSelf, 0}});
  // The own user is in the root, so room 1 is display row 2 and its first member, once it is open,
  // row 3.
  Click(Row(2));
  Click(Row(3));  // room 1's first member
  // The two Uins are read from the room instead of being assumed from the load, so the check does
  // not depend on how the room is sorted.
  const DWORD first = tree.Model()->Tree().FindRoomNode(1)->info.members[0];
  const DWORD second = tree.Model()->Tree().FindRoomNode(1)->info.members[1];
  MSG key{tree.GetSafeHwnd(), WM_KEYDOWN, VK_DOWN, 0};
  EXPECT_TRUE(tree.PreTranslateMessage(&key));
  EXPECT_EQ(tree.Selected(), (std::pair{1, 1}));
  key.wParam = VK_DOWN;
  EXPECT_TRUE(tree.PreTranslateMessage(&key));
  // The key is still taken (the call returns true) at the last row, although the selection cannot
  // move on.
  EXPECT_EQ(tree.Selected(), (std::pair{1, 1})) << "the last row stays selected";
  key.wParam = VK_RETURN;
  EXPECT_TRUE(tree.PreTranslateMessage(&key));
  auto& opened = testing_ui::State().chatSessions->opened;
  ASSERT_EQ(opened.size(), 1u);
  // Enter acts on the row the arrow key reached, the second member, and not on the one that was
  // clicked.
  EXPECT_EQ(opened[0].first, second);
  key.wParam = VK_UP;
  (void)tree.PreTranslateMessage(&key);
  EXPECT_EQ(tree.Selected(), (std::pair{1, 0}));
  // The order has not changed meanwhile, so the index 0 above still stands for the member first
  // clicked.
  EXPECT_EQ(tree.Model()->Tree().FindRoomNode(1)->info.members[0], first);
}

}  // namespace

namespace {

TEST_F(TreeViewTest, LocatingAMemberOpensItsRoomAndSelectsItsRow) {
  Load({{0, u""}, {1, u""}, {257, u""}}, {{kSelf, 0}, {20001, 257}});
  tree.LocateRoomMember(30000);
  EXPECT_EQ(VisibleRoomIds(), (std::vector<DWORD>{0, 1})) << "a Uin in no room changes nothing";
  // Room 257 (0x101) lies under room 1, so both closed rooms have to open before the member has a
  // row.
  tree.LocateRoomMember(20001);
  EXPECT_EQ(VisibleRoomIds(), (std::vector<DWORD>{0, 1, 257}));
  // Room 257 is third among the visible rooms, hence index 2, and the member is its first.
  EXPECT_EQ(tree.Selected(), (std::pair{2, 0}));
  EXPECT_EQ(tree.Selection(), (std::vector<std::pair<int, int>>{{2, 0}}));
}

}  // namespace

namespace {

TEST_F(TreeViewTest, HoverFollowsTheRestingMouseAndEndsWhenItMovesToAnotherRow) {
  Load({{0, u""}, {1, u""}}, {{kSelf, 0}});
  // Display row 2 is room 1, after the root and the own user, so the hover pair is (1, -1).
  tree.SendMessage(WM_MOUSEHOVER, 0, Row(2));
  EXPECT_EQ(tree.HoverPosition(), (std::pair{1, -1}));
  EXPECT_EQ(tree.Selected(), (std::pair{1, -1})) << "hover also makes the selected pair";
  EXPECT_TRUE(tree.Selection().empty()) << "but selects nothing";
  const QImage hovered = tree.Widget()->grab().toImage();
  // The sampled point lies in display row 2, at y = 2 + 52 + 5 = 59. Any colour but the plain
  // background shows that the hover is painted.
  EXPECT_NE(QColor(hovered.pixel(150, 2 + 2 * kTreeRowHeight + 5)).rgb(), QColor(239, 249, 252).rgb())
      << "the hovered room row has its bar";
  tree.SendMessage(WM_MOUSEMOVE, 0, Row(2));
  EXPECT_EQ(tree.HoverPosition(), (std::pair{1, -1})) << "still over the same room";
  // Moving to another row clears the hover without passing it on; the new row needs a hover
  // message of its own.
  tree.SendMessage(WM_MOUSEMOVE, 0, Row(1));
  EXPECT_EQ(tree.HoverPosition(), (std::pair{-1, -1})) << "a member row below a hovered room";
  tree.SendMessage(WM_MOUSEHOVER, 0, Row(1));
  EXPECT_EQ(tree.HoverPosition(), (std::pair{0, 0}));
  tree.SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(tree.HoverPosition(), (std::pair{-1, -1}));
}

}  // namespace

namespace {

TEST_F(TreeViewTest, TheCardShowsHalfASecondAfterTheMouseRestsOnAMemberAndGoesAfterARelease) {
  Load({{0, u""}}, {{kSelf, 0}, {20001, 0}});
  tree.SendMessage(WM_MOUSEMOVE, 0, Row(2));
  tree.SendMessage(WM_MOUSEHOVER, 0, Row(2));
  // The two advances enclose the half second exactly: no card at 499 ms, the card at 500.
  clock->advance(499);
  EXPECT_FALSE(tree.CardShown());
  clock->advance(1);
  EXPECT_TRUE(tree.CardShown());
  tree.SendMessage(WM_LBUTTONUP, 0, Row(2));
  // The release is followed by the 300 ms wait of a single click and another 500 ms, so the card
  // is still there after 799 ms and gone at 800.
  clock->advance(300 + 499);
  EXPECT_TRUE(tree.CardShown());
  clock->advance(1);
  EXPECT_FALSE(tree.CardShown());
  tree.SendMessage(WM_MOUSEHOVER, 0, Row(0));
  clock->advance(1000);
  EXPECT_FALSE(tree.CardShown()) << "no card for a room row";
}

}  // namespace
