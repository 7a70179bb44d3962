/*
 * Checks how OnRoomEvt deals with lesson, teacher, administrator and room notices. Two stores are
 * involved: the lesson with the users of the current room, set up by Enter, and the tree of rooms
 * with their members, filled by BuildTree where a test needs it. A notice may change both, send
 * events to the sink and start a new lesson query through the group. A lesson start can also show
 * a pop-up, during which further notices may come in before the first call has returned.
 */
#include "interfaces/group_notices.h"
#include "interfaces/room_events.h"
#include "kernel/groups/room_state.h"
#include "lecture_fixture.h"

using namespace lecture;
using namespace lecture_testing;
using namespace Qt::StringLiterals;

namespace {

class RoomEvents : public LectureFixture {
 protected:
  // Rooms 0 and 7 with the own user in room 7.
  void BuildTree() {
    // Room 0 goes in first because it is the parent of room 7; the deletion tests rely on that
    // link.
    for (DWORD id : {0u, kRoom}) {
      RoomInfo room;
      room.dwRoomId = id;
      ASSERT_TRUE(model.Tree().InsertRoomNode(room));
    }
    ASSERT_TRUE(model.Tree().MoveMemberToRoom(kRoom, kSelf));
  }
  // Carries all that a lesson start needs, including a board text. The same payload also serves as
  // the end notice.
  ComPtr<IBaseData> LessonNotice(DWORD room) {
    const ComPtr<IBaseData> data = Data({{u"dwRoomId", room}, {u"dwTeacherUin", kTeacher}, {u"dwGroupId", kGroup}});
    (void)data->SetStr(u"strRoomBoard", u"开课了");
    return data;
  }
  std::optional<QString> LastPrompt() {
    return ReadEventText(LectureEvent::kPrompt, sink.Last(LectureEvent::kPrompt), u"@CallbackResult_strFailPrompt");
  }
};

// The payload would make the own user the teacher if it were acted on, so an unchanged teacher
// shows that it was not.
TEST_F(RoomEvents, ForeignGroupsAndOwnLectureEventsChangeNothing) {
  Enter({.room = kRoom, .teacher = kTeacher, .users = {{kSelf, kRoleMember, kListening}}});
  const ComPtr<IBaseData> data = Data({{u"dwRoomId", kRoom}, {u"dwTeacherUin", kTeacher}, {u"dwToTeacherUin", kSelf}});
  EXPECT_EQ(model.OnRoomEvt(GroupNotice::kTeacherChanged, kGroup + 1, data.get()), 1);
  // Event numbers 102 to 134 are accepted with S_OK but have no effect and are not sent on, unlike
  // a foreign group, which is answered with 1.
  for (DWORD event = 102; event <= 134; ++event) EXPECT_EQ(model.OnRoomEvt(event, kGroup, data.get()), S_OK);
  EXPECT_EQ(model.Lesson().dwTeacherUin, kTeacher);
  EXPECT_TRUE(sink.sent.empty());
}

// The end notice arrives from within the pop-up, while the start is still being handled. The start
// must therefore look again once the pop-up returns; going on with what it knew before would bring
// an ended lesson back.
TEST_F(RoomEvents, ALessonStartIsTakenUnlessItEndedWhileThePopUpWasOpen) {
  BuildTree();
  Enter({.room = kRoom, .users = {{kSelf, kRoleMember, kNotInLesson}, {kTeacher, kRoleAdmin, kNotInLesson}}});
  // Runs while the pop-up is open and calls the model again on the same stack.
  whileNoticeShown = [&](DWORD, IBaseData*) {
    (void)model.OnRoomEvt(GroupNotice::kLessonEnded, kGroup, LessonNotice(kRoom).get());
  };
  ASSERT_EQ(model.OnRoomEvt(GroupNotice::kLessonStarted, kGroup, LessonNotice(kRoom).get()), S_OK);
  EXPECT_EQ(shownNotices, 1);
  // The pop-up was closed by the end of the lesson.
  EXPECT_EQ(closedNotices, 1);
  EXPECT_EQ(model.Lesson().btTeachingFlag, 0);
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kLeftVoiceRoom, LectureEvent::kMicOrder,
                                               LectureEvent::kLessonEnded, LectureEvent::kLessonReread}))
      << "the end as it came, and no lesson state after it";

  sink.sent.clear();
  // Without the callback the second start meets no end notice and is taken in full: teacher, board
  // text, and the teacher as the one speaker.
  whileNoticeShown = nullptr;
  ASSERT_EQ(model.OnRoomEvt(GroupNotice::kLessonStarted, kGroup, LessonNotice(kRoom).get()), S_OK);
  EXPECT_EQ(model.Lesson().btTeachingFlag, 1);
  EXPECT_EQ(model.Lesson().dwTeacherUin, kTeacher);
  EXPECT_EQ(model.Lesson().strRoomBoard, u"开课了"_s);
  EXPECT_EQ(StatusOf(kTeacher), kSpeaking);
  EXPECT_EQ(model.SpeakerCount(), 1);
  ASSERT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kLessonState}));
  // The event reports 2 although the stored flag is 1; the two values are not interchangeable.
  EXPECT_EQ(ReadEventNumber(LectureEvent::kLessonState, sink.sent[0].data.get(), u"btTeachingFlag"), 2u);

  // The tree has the own user in room 7, so a start in room 0 shows no further pop-up and the
  // number stays at 2.
  ASSERT_EQ(model.OnRoomEvt(GroupNotice::kLessonStarted, kGroup, LessonNotice(0).get()), S_OK);
  EXPECT_EQ(shownNotices, 2) << "a lesson in a room the own user is not in shows nothing";
}

TEST_F(RoomEvents, TakingOverMakesTheOwnUserTeach) {
  Enter({.room = kRoom, .teacher = kTeacher, .teaching = 1, .users = {{kSelf, kRoleAdmin, kListening}}});
  // A non-zero dwRetCode means that the take-over failed: the call still answers S_OK, but the
  // teacher stays. The successful payload below has no such field at all.
  const ComPtr<IBaseData> refused = Data({{u"dwRoomId", kRoom}, {u"dwRetCode", 1}});
  ASSERT_EQ(model.OnRoomEvt(RoomEvent::kLessonTakenOver, kGroup, refused.get()), S_OK);
  EXPECT_EQ(model.Lesson().dwTeacherUin, kTeacher);

  ASSERT_EQ(model.OnRoomEvt(RoomEvent::kLessonTakenOver, kGroup, Data({{u"dwRoomId", kRoom}}).get()), S_OK);
  EXPECT_EQ(model.Lesson().dwTeacherUin, kSelf);
  EXPECT_EQ(StatusOf(kSelf), kSpeaking);
  // The former teacher is not among the room's users, and the own user is the only voice after the
  // change.
  EXPECT_EQ(model.SpeakerCount(), 1);
  EXPECT_TRUE(devices->captureOpen);
  EXPECT_EQ(sink.Events(),
            (std::vector<DWORD>{LectureEvent::kTeacherChanged, LectureEvent::kPrompt, LectureEvent::kLessonState,
                                LectureEvent::kLessonTakenOver, LectureEvent::kLessonJoined}));
  EXPECT_EQ(LastPrompt(), u"提示:您被设置为老师"_s);
}

// kOther is made the teacher first, because the administrator notices afterwards depend on who
// teaches.
TEST_F(RoomEvents, TeacherNoticesAndAdministratorRights) {
  Enter({.room = kRoom, .users = {{kSelf, kRoleMember, kListening}, {kOther, kRoleAdmin, kListening}}});
  // The old teacher is 0, so no voice is taken away and the count goes from 0 to 1.
  ASSERT_EQ(model.OnRoomEvt(GroupNotice::kTeacherChanged, kGroup,
                            Data({{u"dwRoomId", kRoom}, {u"dwTeacherUin", 0}, {u"dwToTeacherUin", kOther}}).get()),
            S_OK);
  EXPECT_EQ(model.Lesson().dwTeacherUin, kOther);
  EXPECT_EQ(model.SpeakerCount(), 1) << "a teacher where there was none";
  EXPECT_EQ(StatusOf(kOther), kSpeaking);
  EXPECT_EQ(LastPrompt(), u"提示:60006(30003)被设置为老师"_s);

  sink.sent.clear();
  const auto admin = [&](DWORD uin, BYTE op) {
    const ComPtr<IBaseData> data = Data({{u"dwAdminUin", uin}});
    (void)data->SetByte(u"cOpType", op);
    return model.OnRoomEvt(RoomEvent::kAdminOrCreatorChanged, kGroup, data.get());
  };
  // Despite its name, kTeacher does not teach here, kOther does, so the notice concerns nobody the
  // model follows and is answered with 1.
  EXPECT_EQ(admin(kTeacher, 2), 1) << "neither the teacher nor the own user";
  EXPECT_TRUE(sink.sent.empty());

  ASSERT_EQ(admin(kSelf, 1), S_OK);
  ASSERT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kOwnAdminChanged}));
  // For this event btMicStatus carries the own user's lesson status, not the bits that forbid or
  // hold the mic.
  EXPECT_EQ(ReadEventNumber(LectureEvent::kOwnAdminChanged, sink.sent[0].data.get(), u"btMicStatus"), kListening);

  sink.sent.clear();
  // A teacher who loses the administrator rights also loses the lesson's teacher seat, but stays
  // in the room as a listener.
  ASSERT_EQ(admin(kOther, 2), S_OK);
  EXPECT_EQ(model.Lesson().dwTeacherUin, 0u);
  EXPECT_EQ(StatusOf(kOther), kListening);
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kPrompt, LectureEvent::kTeacherLostAdmin}));
  EXPECT_EQ(LastPrompt(), u"老师被取消了管理员权限"_s);
}

// The own user is an ordinary member, so the lesson data is updated and the plain quit event sent,
// but no prompt follows.
TEST_F(RoomEvents, TheTeacherQuittingIsAnnouncedToManagersOnly) {
  Enter({.room = kRoom, .teacher = kTeacher, .teaching = 1, .users = {{kTeacher, kRoleAdmin, kSpeaking}}});
  ASSERT_EQ(model.OnRoomEvt(GroupNotice::kMemberQuitLesson, kGroup,
                            Data({{u"dwRoomId", kRoom}, {u"dwGroupMemUin", kTeacher}}).get()),
            S_OK);
  EXPECT_EQ(model.Lesson().dwTeacherUin, 0u);
  EXPECT_EQ(StatusOf(kTeacher), kNotInLesson);
  EXPECT_EQ(model.SpeakerCount(), 0);
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kMemberQuitLesson})) << "an ordinary member";
}

TEST_F(RoomEvents, RoomsAreAddedModifiedAndMembersFollowed) {
  BuildTree();
  Enter({.room = kRoom, .users = {{kSelf, kRoleMember, kListening}}});
  // The notice names no parent. The id holds it in its upper bits: (7 << 8) | 1 is 1793, and 1793
  // >> 8 gives 7 again.
  const ComPtr<IBaseData> added = Data({{u"dwRoomId", (kRoom << 8) | 1}});
  (void)added->SetStr(u"strPassWord", u"pw");
  ASSERT_EQ(model.OnRoomEvt(GroupNotice::kRoomAdded, kGroup, added.get()), S_OK);
  const RoomNode* node = model.Tree().FindRoomNode((kRoom << 8) | 1);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->info.dwParentRoomId, kRoom);
  EXPECT_EQ(node->info.strPassWord, u"pw"_s);

  const ComPtr<IBaseData> board = Data({{u"dwRoomId", kRoom}});
  (void)board->SetStr(u"strRoomBoard", u"新公告");
  (void)board->SetStr(u"strRoomName", u"renamed");
  ASSERT_EQ(model.OnRoomEvt(GroupNotice::kRoomModified, kGroup, board.get()), S_OK);
  // Adding the room sent nothing to the sink, so the board change is the only event so far. The
  // new name in the same payload is not taken over, as the next check shows.
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kBoardChanged}));
  EXPECT_TRUE(model.Tree().FindRoomNode(kRoom)->info.strRoomName.isEmpty());

  // The notice carries no role; the model looks it up among the group's members, where kOther is
  // the owner.
  group->members = {{.uin = kOther, .owner = true}};
  const ComPtr<IBaseData> enters = Data({{u"dwRoomId", kRoom}, {u"dwGroupMemUin", kOther}});
  ASSERT_EQ(model.OnRoomEvt(GroupNotice::kMemberEnteredRoom, kGroup, enters.get()), S_OK);
  ASSERT_NE(model.FindRoomUser(kOther), nullptr);
  EXPECT_EQ(model.FindRoomUser(kOther)->dwRoomUserRole, kRoleOwner);
  // There is no separate notice for leaving: entering room 0 takes kOther out of the current
  // room's users and moves the member in the tree.
  const ComPtr<IBaseData> leaves = Data({{u"dwRoomId", 0}, {u"dwGroupMemUin", kOther}});
  ASSERT_EQ(model.OnRoomEvt(GroupNotice::kMemberEnteredRoom, kGroup, leaves.get()), S_OK);
  EXPECT_EQ(model.FindRoomUser(kOther), nullptr);
  EXPECT_EQ(model.Tree().FindRoomOfMember(kOther), model.Tree().FindRoomNode(0));

  ASSERT_EQ(model.OnRoomEvt(GroupNotice::kRoomDeleted, kGroup, Data({{u"dwRoomId", kRoom}}).get()), S_OK);
  EXPECT_EQ(model.Tree().FindRoomNode(kRoom), nullptr);
  ASSERT_FALSE(group->lessonQueries.empty());
  // The current room is gone, so the model falls back to its parent and asks for the lesson there.
  EXPECT_EQ(group->lessonQueries.back().room, 0u) << "the parent of the deleted current room";
}

TEST_F(RoomEvents, ADeletedRoomLeavesItsMembersAndTheOwnUserInItsParent) {
  BuildTree();
  ASSERT_TRUE(model.Tree().MoveMemberToRoom(kRoom, kOther));
  Enter({.room = kRoom, .users = {{kSelf, kRoleMember, kNotInLesson}, {kOther, kRoleMember, kNotInLesson}}});
  ASSERT_EQ(model.OnRoomEvt(GroupNotice::kRoomDeleted, kGroup, Data({{u"dwRoomId", kRoom}}).get()), S_OK);
  const RoomNode* root = model.Tree().FindRoomNode(0);
  ASSERT_NE(root, nullptr);
  // Members are appended to the parent in the order they had in the deleted room, so none is lost
  // from the tree.
  EXPECT_EQ(root->info.members, (std::vector<DWORD>{kSelf, kOther}));

  // The deletion may have sent a query of its own; clearing the list leaves just the one requested
  // here, which must ask for room 0.
  group->lessonQueries.clear();
  ASSERT_TRUE(model.QueryOwnRoomLessonInfo()) << "the own user is still in a room";
  ASSERT_EQ(group->lessonQueries.size(), 1u);
  EXPECT_EQ(group->lessonQueries[0].room, 0u);
}

}  // namespace
