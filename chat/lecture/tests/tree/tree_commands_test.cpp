// The tree's commands: menus by role and lesson state, entering rooms, dragging members and
// the lesson, microphone and question requests.
#include <functional>

#include "../model/fake_audio_devices.h"
#include "port/ui/deferred_delete.h"
#include "testing/recorded_message_boxes.h"
#include "testing/ui/scripted_menus.h"
#include "tree_fixture.h"

using namespace tree_testing;

namespace {

// Drives a room tree through window messages and direct calls, then reads back what reached the
// fake group, the fake dialogs and the recorded message boxes. A test loads rooms and members, may
// feed in a lesson state, and then right-clicks, drags or calls a command. A scripted menu takes
// its choice inside the right-click message, so the resulting request is already recorded when
// that message returns. Commands that hang on a click or a hold need the manual clock advanced
// first. Loading again does not empty the fakes' records, so tests that loop over cases clear the
// lists they compare.
class TreeCommandsTest : public TreeFixture {
 protected:
  // The client point of a member's row, when every room above it is open.
  LPARAM MemberRow(DWORD uin) {
    // The member must have a shown row. A Uin without one gives position (-1, -1), which skips the
    // loop and ends at Row(0), the root's row, so the wrong menu would open without an error.
    const auto [room, item] = tree.FindMemberPosition(uin);
    int row = 0;
    // A room above takes one row for itself and one for each shown member. With two members in the
    // root, the first member of room 1 gets row 1 + 2 = 3 for the room and display row 3 + 1 + 0 =
    // 4.
    for (int r = 0; r < room; ++r) row += 1 + int(tree.Rooms()[r].items.size());
    return Row(row + 1 + item);
  }
  std::vector<UINT> MenuAt(LPARAM at) {
    // The count tells a new menu from an old one: when the press opens nothing, the result is an
    // empty list and not the ids of the menu shown before.
    const size_t before = menus.shown.size();
    tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
    return menus.shown.size() == before ? std::vector<UINT>{} : menus.lastIds();
  }

  // The choice and the whileOpen action stay set until a test changes them, so a second MenuAt
  // picks the same command again.
  testing_ui::ScriptedMenus menus;
};

TEST_F(TreeCommandsTest, MemberMenuFollowsRolesAndTheTeachersLessonState) {
  // The comparison is between vectors, so the order of the ids counts as well as their presence.
  const std::vector<UINT> common{100, 101, 103, 102, 104};
  struct Case {
    const char* what;
    bool selfAdmin;
    DWORD teacher;
    // An empty list sends no second lesson reply, which leaves the lesson without users.
    std::vector<std::pair<DWORD, DWORD>> users;  // room users: Uin, status
    DWORD target;
    std::vector<UINT> extra;
  } cases[] = {
      {"a member", false, 0, {}, 10002, {}},
      {"an administrator may delete", true, 0, {}, 10002, {105}},
      {"the teacher lets a raised hand speak", false, kSelf, {{kSelf, 2}, {10002, 5}}, 10002, {111}},
      {"and makes a listening manager teacher", false, kSelf, {{kSelf, 2}, {10003, 1}}, 10003, {111, 113}},
      {"three voices: no more speakers", false, kSelf, {{kSelf, 2}, {10004, 2}, {10005, 2}, {10003, 5}}, 10003, {113}},
      {"a speaking questioner can be stopped", false, kSelf, {{kSelf, 2}, {10002, 3}}, 10002, {111}},
      {"not in the lesson: no teacher items", false, kSelf, {{kSelf, 2}, {10003, 0}}, 10003, {}},
  };
  for (const Case& c : cases) {
    Load({{0, u""}}, {{kSelf, 0, c.selfAdmin}, {10002, 0}, {10003, 0, true}, {10004, 0}, {10005, 0}});
    EnterLesson(0, c.teacher, std::initializer_list<std::pair<DWORD, DWORD>>{});
    // The user list is a vector here and cannot be passed to EnterLesson, which takes an
    // initializer list, so the reply is built by hand. It names no room and relies on the
    // EnterLesson call above having set room 0 with the same teacher.
    if (!c.users.empty()) {
      ComPtr<IBaseData> reply;
      ASSERT_TRUE(BaseData::CreateData(reply.Put()));
      (void)reply->SetDword(u"dwTeacherUin", c.teacher);
      ComPtr<IBaseArray> list;
      (void)reply->CreateArray(u"arrayRoomUserList", list.Put());
      for (const auto& [uin, status] : c.users) {
        ComPtr<IBaseData> item;
        (void)list->CreateData(item.Put());
        (void)item->SetDword(u"dwGroupMemUin", uin);
        (void)item->SetDword(u"dwRoomUserStatus", status);
      }
      (void)tree.Model()->OnRoomLessonInfoReply(kOk, kGroup, reply.get());
    }
    // The expected menu is the common ids, then 105 for an administrator, then the teacher's
    // items. For the listening manager this gives 100, 101, 103, 102, 104, 111, 113.
    std::vector<UINT> expected = common;
    if (c.selfAdmin) expected.push_back(105);
    // The administrator's case also lists 105 among its extras; skipping it here keeps it from
    // being expected twice.
    for (UINT id : c.extra)
      if (id != 105) expected.push_back(id);
    EXPECT_EQ(MenuAt(MemberRow(c.target)), expected) << c.what;
  }
}

TEST_F(TreeCommandsTest, AMemberWhoLeavesTheLessonWhileHisMenuIsOpenGetsNoTurn) {
  Load({{0, u""}}, {{kSelf, 0}, {10002, 0}, {10003, 0}});
  EnterLesson(0, kSelf, {{kSelf, 2}, {10002, 5}, {10003, 1}});
  // The raised hand (status 5) is what puts 111 into the menu, so the choice is valid at the
  // moment the menu opens.
  menus.choice = 111;
  // The lesson's list is read again while the menu is open, without him.
  menus.whileOpen = [this] { EnterLesson(0, kSelf, {{kSelf, 2}, {10003, 1}}); };
  EXPECT_EQ(MenuAt(MemberRow(10002)).back(), 111u);
  // The command has to look at the member's lesson state again after the menu closes. Acting on
  // the state from when the menu was built would send a request for somebody no longer in the
  // lesson.
  EXPECT_TRUE(group->lectureKinds().empty());
}

TEST_F(TreeCommandsTest, ATreeBoundAgainWhileAMemberMenuIsOpenStillMakesTheChosenTeacher) {
  Load({{0, u""}}, {{kSelf, 0}, {10003, 0, true}});
  EnterLesson(0, kSelf, {{kSelf, 2}, {10003, 1}});
  menus.choice = 113;
  // Binding again replaces the lecture state the menu was made from.
  menus.whileOpen = [this] { Bind(tree); };
  EXPECT_EQ(MenuAt(MemberRow(10003)).back(), 113u);
  EXPECT_EQ(group->lectureKinds(), std::vector<QString>{QStringLiteral("changeTeacher")});
}

TEST_F(TreeCommandsTest, TheOwnRowOffersOnlyTheEndOfAnOwnQuestionTurn) {
  Load({{0, u""}}, {{kSelf, 0}, {10002, 0}});
  EnterLesson(0, 10002, {{kSelf, 1}, {10002, 2}});
  EXPECT_TRUE(MenuAt(MemberRow(kSelf)).empty()) << "a listener gets no menu";
  // The own user now has status 2 while 10002 is the teacher, which makes it a question turn. The
  // menu then holds the single item 112 and none of the common items of other members' rows.
  EnterLesson(0, 10002, {{kSelf, 2}, {10002, 2}});
  menus.choice = 112;
  EXPECT_EQ(MenuAt(MemberRow(kSelf)), std::vector<UINT>{112});
  ASSERT_EQ(group->lectureKinds(), std::vector<QString>{QStringLiteral("question")});
  EXPECT_EQ(group->lectureRequests[0].value, 2u) << "question type 2 ends the turn";
  // Three rows are shown (root, own user, 10002), so display row 5 lies below them all.
  EXPECT_TRUE(MenuAt(Row(5)).empty()) << "empty space shows no menu";
  // A right press on empty space leaves one (-1, -1) pair in the selection, not an empty
  // selection.
  EXPECT_EQ(tree.Selection(), (std::vector<std::pair<int, int>>{{-1, -1}}));
}

TEST_F(TreeCommandsTest, RoomMenuOffersSubRoomsDownToTheSecondLevelAndDeletesOnlyLeaves) {
  // Room 256 is 0x100: the higher byte names its parent, room 1, so it appears one level below it.
  Load({{0, u""}, {1, u""}, {256, u""}}, {});
  // Room 1 must be open first, since display row 2 is room 256 only while its parent shows it.
  Click(Row(1));  // open room 1
  EXPECT_EQ(MenuAt(Row(1)), (std::vector<UINT>{106, 107, 108, 109}));
  EXPECT_EQ(MenuAt(Row(2)), (std::vector<UINT>{106, 107, 109})) << "room 256 takes no sub-room";
  menus.choice = 108;
  (void)MenuAt(Row(1));
  // The dialog receives the clicked room as the parent of the room to be created.
  EXPECT_EQ(dialogs.createParents, std::vector<DWORD>{1});
  menus.choice = 109;
  // The fake dialog's answer decides alone here: the same menu choice sends nothing on a refusal
  // and a deleteRoom request for room 256 on consent.
  dialogs.deleteAnswer = false;
  (void)MenuAt(Row(2));
  EXPECT_TRUE(group->lectureRequests.empty()) << "refused";
  dialogs.deleteAnswer = true;
  (void)MenuAt(Row(2));
  ASSERT_EQ(group->lectureKinds(), std::vector<QString>{QStringLiteral("deleteRoom")});
  EXPECT_EQ(group->lectureRequests[0].room, 256u);
}

// An administrator enters without a question from the menu, while the owner is spared the question
// just for a double click. The table varies role, way of entering and the dialog's answer.
TEST_F(TreeCommandsTest, LockedRoomsAskForThePasswordUnlessTheUserIsExempt) {
  struct Case {
    const char* what;
    bool admin, owner, byDoubleClick, answer;
    bool asked, sent;
  } cases[] = {
      {"a member double-clicking", false, false, true, true, true, true},
      {"the owner from the menu", false, true, false, true, true, true},
      {"the owner double-clicking", false, true, true, true, false, true},
      {"an administrator from the menu", true, false, false, true, false, true},
      {"a refused password", false, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    Load({{0, u""}, {1, u"pw"}}, {{kSelf, 0, c.admin, c.owner}});
    // The fake dialogs and the group outlive each case, so their records are emptied before the
    // next one is judged.
    dialogs.passwordsAsked.clear();
    dialogs.passwordAnswer = c.answer;
    group->lectureRequests.clear();
    tree.EnterRoom(1, c.byDoubleClick);
    EXPECT_EQ(!dialogs.passwordsAsked.empty(), c.asked) << c.what;
    EXPECT_EQ(!group->lectureRequests.empty(), c.sent) << c.what;
    if (c.sent) {
      // The room's password goes with the request even where nobody was asked for it, as for the
      // administrator.
      EXPECT_EQ(group->lectureRequests.back().text, QStringLiteral("pw")) << c.what;
    }
  }
  group->lectureRequests.clear();
  DoubleClick(Row(0));
  EXPECT_TRUE(group->lectureRequests.empty()) << "the own user is already in the main room";
}

TEST_F(TreeCommandsTest, EnteringAnotherRoomDuringALessonAsksAndQuitsTheLesson) {
  Load({{0, u""}, {1, u""}}, {{kSelf, 0}});
  EnterLesson(0, 10002, {{kSelf, 1}});
  auto& homedeck = testing_ui::State().homedeck;
  // The fake answers the message box by the name of the call: E_FAIL stands for the user
  // declining, and then neither the quit nor the entry may be sent.
  homedeck->answers[QStringLiteral("ShowMessageBox")] = E_FAIL;
  tree.EnterRoom(1, false);
  EXPECT_TRUE(group->lectureRequests.empty());
  EXPECT_TRUE(group->lessonQuits.empty());
  homedeck->answers[QStringLiteral("ShowMessageBox")] = S_OK;
  tree.EnterRoom(1, false);
  ASSERT_EQ(group->lessonQuits.size(), 1u);
  // The quit names room 0, the room being left, and not room 1, the one being entered.
  EXPECT_EQ(group->lessonQuits[0].room, 0u);
  // Quits are recorded in lessonQuits and not among the lecture requests, so "enter" is the sole
  // kind listed.
  EXPECT_EQ(group->lectureKinds(), std::vector<QString>{QStringLiteral("enter")});
}

TEST_F(TreeCommandsTest, OnlyManagersDragMembersAndADropOnTheOwnRoomsRowsMovesNothing) {
  for (bool admin : {false, true}) {
    // The display rows are the root, the own user, 10002 and room 1, which puts room 1 at row 3.
    Load({{0, u""}, {1, u""}}, {{kSelf, 0, admin}, {10002, 0}});
    group->lectureRequests.clear();
    const LPARAM member = MemberRow(10002);
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, member);
    // Holding the button for 500 ms starts a drag for an administrator. For a plain member the
    // press stays an ordinary click.
    clock->advance(500);
    EXPECT_EQ(tree.DragActive(), admin);
    tree.SendMessage(WM_LBUTTONUP, 0, MemberRow(kSelf));  // a row of the member's own room
    // For the plain member the release is a click that acts after the 300 ms double-click wait.
    // Letting it run out here keeps it from mixing with the next press.
    clock->advance(300);
    EXPECT_TRUE(group->lectureRequests.empty());
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, member);
    clock->advance(500);
    tree.SendMessage(WM_LBUTTONUP, 0, Row(3));  // room 1's row
    clock->advance(300);
    if (admin) {
      ASSERT_EQ(group->lectureKinds(), std::vector<QString>{QStringLiteral("allocate")});
      EXPECT_EQ(group->lectureRequests[0].room, 1u);
      // The request's room is the drop target and its value is the dragged member's Uin.
      EXPECT_EQ(group->lectureRequests[0].value, 10002u);
    } else {
      EXPECT_TRUE(group->lectureRequests.empty());
      EXPECT_FALSE(tree.Model()->Tree().FindRoomNode(1)->info.collapsed) << "a plain click opened the room";
    }
  }
}

TEST_F(TreeCommandsTest, LectureRequestsGoToTheOwnRoomAndNothingGoesWithoutOne) {
  struct Case {
    const char* kind;
    std::function<void(CRoomTreeWnd&)> run;
    DWORD value;
  } cases[] = {
      {"join", [](CRoomTreeWnd& t) { t.JoinOrQuitLesson(1); }, 0},
      {"start", [](CRoomTreeWnd& t) { t.StartOrEndLesson(1, QStringLiteral("board")); }, 0},
      {"end", [](CRoomTreeWnd& t) { t.StartOrEndLesson(0, QStringLiteral("board")); }, 0},
      {"question", [](CRoomTreeWnd& t) { t.SendQuestion(1); }, 1},
      {"micMode", [](CRoomTreeWnd& t) { t.RequestMicMode(1); }, 1},
      {"upDownMic", [](CRoomTreeWnd& t) { t.RequestUpDownMic(2); }, 2},
      {"controlMic", [](CRoomTreeWnd& t) { t.RequestControlMic(3); }, 3},
  };
  for (const Case& c : cases) {
    // The own user sits in room 5, so a request that fell back to the root's number 0 would be
    // noticed.
    Load({{0, u""}, {5, u""}}, {{kSelf, 5}});
    group->lectureRequests.clear();
    c.run(tree);
    ASSERT_EQ(group->lectureKinds(), std::vector<QString>{QString::fromLatin1(c.kind)}) << c.kind;
    EXPECT_EQ(group->lectureRequests[0].room, 5u) << c.kind;
    EXPECT_EQ(group->lectureRequests[0].value, c.value) << c.kind;
    // Only another member is loaded now, so the own user has no room and the same call must send
    // nothing.
    Load({{0, u""}, {5, u""}}, {{10002, 5}});
    group->lectureRequests.clear();
    c.run(tree);
    EXPECT_TRUE(group->lectureRequests.empty()) << c.kind << " without a room";
  }
  Load({{0, u""}, {5, u""}}, {});
  // Quitting has its own check because it would show up in lessonQuits, which the table's
  // comparison does not read.
  tree.JoinOrQuitLesson(0);
  EXPECT_TRUE(group->lessonQuits.empty()) << "quitting from no room sends nothing";
}

TEST_F(TreeCommandsTest, JoiningOfflineOnlyTellsTheUser) {
  Load({{0, u""}}, {{kSelf, 0}});
  // SetUp puts the own user online with status 1, which the other joining test depends on; 0 makes
  // him offline.
  testing_login::StatusState().status->selfStatus = 0;
  tree.JoinOrQuitLesson(1);
  EXPECT_TRUE(group->lectureRequests.empty());
  ASSERT_EQ(testing_ui::State().homedeck->boxes.size(), 1u);
  EXPECT_EQ(testing_ui::State().homedeck->boxes[0].text, QStringLiteral("您已经离线，请重新登陆后再尝试此操作"));
}

}  // namespace

namespace {

TEST_F(TreeCommandsTest, ShieldingTogglesOneMemberOrAllButTheOwnUser) {
  Load({{0, u""}}, {{kSelf, 0}, {10002, 0}, {10003, 0}});
  auto& lists = testing_ui::SessionState().shieldLists;
  lists[kGroup] = {10003, 10002};
  // The first parameter chooses: 1 shields everybody but the own user, 0 clears the list.
  tree.SendMessage(CRoomTreeWnd::kShieldAllMsg, 1, 0);
  // The unchanged order 10003, 10002 shows that members already in the list are neither added
  // twice nor sorted anew.
  EXPECT_EQ(lists[kGroup], (std::vector<DWORD>{10003, 10002})) << "everybody else is shielded already";
  tree.SendMessage(CRoomTreeWnd::kShieldAllMsg, 0, 0);
  EXPECT_TRUE(lists[kGroup].empty());
  menus.choice = 102;
  (void)MenuAt(MemberRow(10003));
  EXPECT_EQ(lists[kGroup], std::vector<DWORD>{10003});
  // The check mark belongs to the menu as it was built, before the choice took effect, so the
  // first menu shows 10003 unchecked although he is shielded afterwards.
  EXPECT_EQ(menus.find(102)->state & MF_CHECKED, 0u);
  (void)MenuAt(MemberRow(10003));
  EXPECT_NE(menus.find(102)->state & MF_CHECKED, 0u) << "shown checked while shielded";
  EXPECT_TRUE(lists[kGroup].empty());
  tree.SendMessage(CRoomTreeWnd::kShieldAllMsg, 1, 0);
  // Starting from an empty list, the members are added in their loaded order, without the own user
  // 10000.
  EXPECT_EQ(lists[kGroup], (std::vector<DWORD>{10002, 10003}));
}

}  // namespace

namespace {

TEST_F(TreeCommandsTest, RoomDialogResultsBecomeRoomRequestsUnderTheRecordsParent) {
  Load({{0, u""}, {1, u""}, {2, u""}}, {{kSelf, 0}, {10002, 2}});
  lecture::RoomEditRecord record;
  record.id = kGroup;
  record.parentRoomId = 1;
  record.strRoomName = QStringLiteral("new");
  // A press on a member row of room 2 between opening the dialog and its result changes nothing.
  tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Row(1));
  // The record travels as a pointer in the message parameter. SendMessage returns after the
  // handler has run, so a record on the stack lives long enough.
  tree.SendMessage(lecture::kCreateRoomMsg, WPARAM(&record), 0);
  ASSERT_EQ(group->roomsAdded.size(), 1u);
  // On creation the request goes to parentRoomId (1), while id holds the group's number.
  EXPECT_EQ(group->roomsAdded[0].room, 1u);
  record.id = 2;
  // On a change, id is the room itself (2) and the still set parent 1 plays no part; the second
  // message parameter, 30, becomes wChatInterval.
  tree.SendMessage(lecture::kModifyRoomMsg, WPARAM(&record), 30);
  ASSERT_EQ(group->roomsModified.size(), 1u);
  EXPECT_EQ(group->roomsModified[0].room, 2u);
  WORD interval = 0;
  (void)group->roomsModified[0].settings->GetWord(u"wChatInterval", &interval);
  EXPECT_EQ(interval, 30);
}

TEST_F(TreeCommandsTest, StartingALessonOpensTheOwnMicrophoneOnlyInChairmanMode) {
  for (BYTE mode : {BYTE(0), BYTE(1)}) {
    Load({{0, u""}}, {{kSelf, 0}});
    EnterLesson(0, kSelf, {{kSelf, 0}}, mode);
    tree.StartOrEndLesson(1, QStringLiteral("today"));
    // Mode 0 opens the microphone at the start of the lesson; mode 1 leaves it in the listening
    // state. Ending the lesson switches it off in both modes.
    EXPECT_EQ(tree.Model()->MicState(), mode == 0 ? lecture::kMicOpen : lecture::kMicListening) << int(mode);
    EXPECT_EQ(group->lectureRequests.back().text, QStringLiteral("today"));
    tree.StartOrEndLesson(0, {});
    EXPECT_EQ(tree.Model()->MicState(), lecture::kMicOff);
    group->lectureRequests.clear();
    tree.StartOrEndLesson(2, {});
    EXPECT_TRUE(group->lectureRequests.empty()) << "neither start nor end";
  }
}

TEST_F(TreeCommandsTest, ARoomWithSubRoomsIsNotDeleted) {
  testing_support::RecordedMessageBoxes boxes;
  Load({{0, u""}, {1, u""}, {256, u""}}, {});
  // Room 1 is closed here, so its sub-room 256 has no row and still prevents the deletion. The
  // menu offers 109 all the same; the refusal comes after the choice, as a message box.
  menus.choice = 109;
  (void)MenuAt(Row(1));
  EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("请先删除子群后再删除该群")});
  EXPECT_EQ(boxes.captions, QStringList{QStringLiteral("提示：")});
  EXPECT_TRUE(group->lectureRequests.empty());
}

TEST_F(TreeCommandsTest, ADragNearTheEdgesScrollsTheTree) {
  Load({{0, u""}, {1, u""}}, {{kSelf, 0, true}});
  // The added rows make the tree 23 rows of 26 pixels, 598 in all, well over the window's 300, so
  // there is something to scroll.
  for (DWORD uin = 20000; uin < 20020; ++uin) group->members.push_back({uin, {}, 0, false, false, 0});
  ASSERT_EQ(tree.ReloadMembers(kGroup, 22), S_OK);
  tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Row(1));
  clock->advance(500);
  ASSERT_TRUE(tree.DragActive());
  tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 150));
  EXPECT_EQ(tree.ScrollOffset(), 0) << "the middle does not scroll";
  // Each move near the lower edge scrolls one row, so two moves at the same point give 2 * 26 = 52
  // and one near the upper edge takes 26 back.
  tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 290));
  tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 290));
  EXPECT_EQ(tree.ScrollOffset(), 2 * 26);
  tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 5));
  EXPECT_EQ(tree.ScrollOffset(), 26);
}

}  // namespace

namespace {

TEST_F(TreeCommandsTest, TheMicrophoneOpensOnlyForASpeakerAndThePlaybackFollowsTheSpeakerSwitch) {
  Load({{0, u""}}, {{kSelf, 0}, {10002, 0}});
  const auto devices = lecture_testing::FakeAudioDevices::Make();
  tree.Model()->SetAudioDevices(devices.get());
  EnterLesson(0, 10002, {{kSelf, 1}, {10002, 2}});
  tree.SetMicEnabled(1);
  EXPECT_EQ(devices->captureOpens, 0) << "a listener's microphone stays closed";
  // The switch is remembered apart from the device: it reads as on although no capture was opened
  // for the listener.
  EXPECT_TRUE(tree.Model()->MicEnabled());
  tree.SetMicEnabled(0);
  // Switching off closes the capture device even though it was not opened before.
  EXPECT_EQ(devices->captureCloses, 1);
  EXPECT_FALSE(tree.Model()->MicEnabled());
  EnterLesson(0, 10002, {{kSelf, 2}, {10002, 2}});  // the own user speaks as a questioner
  tree.SetMicEnabled(1);
  EXPECT_TRUE(devices->captureOpen);
  tree.SetSpeakerEnabled(1);
  EXPECT_EQ(devices->playbackOpens, 1);
  EXPECT_TRUE(tree.Model()->SpeakerEnabled());
  tree.SetSpeakerEnabled(0);
  EXPECT_FALSE(tree.Model()->SpeakerEnabled());
}

// The group window goes (room event 0xFF08 of the own user closes its session) while a menu of
// its room tree is open: the tree's code after the menu runs on a live object (the address
// sanitizer watches it) and acts on nothing, and the window with its tree is freed afterwards.
TEST_F(TreeCommandsTest, TheGroupWindowGoingWhileATreeMenuIsOpenIsFreedAfterIt) {
  // The tree is a member of the window, so freeing the window while the tree's own menu code is
  // still running would take the tree away under it.
  struct GroupWindow : CWnd {
    CRoomTreeWnd tree;
  };
  struct Case {
    const char* menu;
    LPARAM at;
    UINT choice;
  };
  // The fixture's tree is loaded as well, because MemberRow reads its rows. The window's tree is
  // bound to the same group and has the same layout, so the points fit both.
  Load({{0, u""}}, {{kSelf, 0}, {10002, 0}});
  auto& homedeck = *testing_ui::State().homedeck;
  for (const Case& c : {Case{"a member's menu", MemberRow(10002), 101}, Case{"a room's menu", Row(0), 106}}) {
    SCOPED_TRACE(c.menu);
    // The deferred pointer puts off the deletion, so reset() inside the menu ends the window while
    // the tree object lasts until its message handler has returned.
    port::ui::DeferredPtr<GroupWindow> window(new GroupWindow);
    ASSERT_TRUE(
        window->CreateEx(0, {}, QStringLiteral("group"), WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 400}, nullptr, 0));
    Prepare(window->tree, *window);
    Bind(window->tree);
    // The handle is kept because the window can no longer be asked for it once the pointer has
    // been reset.
    const HWND handle = window->GetSafeHwnd();
    menus.choice = c.choice;
    menus.whileOpen = [&window] { window.reset(); };
    window->tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, c.at);
    EXPECT_FALSE(window);
    EXPECT_EQ(CWnd::FromHandle(handle), nullptr);
    EXPECT_TRUE(homedeck.argsOf(QStringLiteral("ShowContactInfo")).empty()) << "no card for a window that went";
    // The menu still returns its choice after the window went, 106 for the room's menu, so the
    // tree has to notice the loss itself before acting.
    EXPECT_TRUE(group->lectureKinds().empty()) << "no room entered for a window that went";
  }
}

}  // namespace
