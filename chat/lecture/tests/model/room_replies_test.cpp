/*
 * Feeds the lecture model hand-built server replies about rooms and checks three results: the
 * stored lesson, the room tree and the events that reach the recording sink. The fixture supplies
 * the model, the sink, a fake group that records requests, and fake devices. Enter puts the model
 * into a lesson and leaves the sink empty, so the events compared afterwards come from the reply
 * under test. Lesson and tree are separate stores: a test that needs rooms in the tree has to
 * insert them itself, parents before children.
 */
#include "lecture_fixture.h"

using namespace lecture;
using namespace lecture_testing;
using namespace Qt::StringLiterals;

namespace {

using RoomReplies = LectureFixture;

TEST_F(RoomReplies, RoomLessonReplyStoresTheUsersAndReportsTheOwnStatus) {
  // The other user stands ahead of the own one, so the comparison further down also shows that the
  // stored queue keeps the order of the reply.
  const std::vector<DWORD> queue{kOther, kSelf};
  Enter({.room = 7,
         .teacher = kTeacher,
         .micMode = 1,
         .teaching = 1,
         .users = {
             {kTeacher, kRoleAdmin, kSpeaking}, {kOther, kRoleMember, kSpeaking}, {kSelf, kRoleMember, kHandRaised}}});
  EXPECT_EQ(model.Lesson().dwRoomId, 7u);
  EXPECT_EQ(StatusOf(kTeacher), kSpeaking);
  EXPECT_EQ(StatusOf(kOther), kQuestionerSpeaking) << "a speaker who is not the teacher is a questioner";
  // The teacher and the other user speak; the own raised hand does not count, which leaves two.
  EXPECT_EQ(model.SpeakerCount(), 2);
  EXPECT_EQ(model.Lesson().wWindowWidth, kVideoOffWidth);

  model.SetImReconnected();
  const ComPtr<IBaseData> reply = Data({{u"dwRoomId", 7}});
  AddUins(reply.get(), u"arrayMicOrderUserList", queue);
  (void)reply->SetByte(u"btMicMode", 1);
  // The list holds just the own user, with a status other than the raised hand given by Enter. The
  // number read from the event can therefore only come from this reply.
  ComPtr<IBaseArray> users;
  (void)reply->CreateArray(u"arrayRoomUserList", users.Put());
  ComPtr<IBaseData> own;
  (void)users->CreateData(own.Put());
  (void)own->SetDword(u"dwGroupMemUin", kSelf);
  (void)own->SetDword(u"dwRoomUserStatus", kListening);
  ASSERT_EQ(model.OnRoomLessonInfoReply(kOk, kGroup, reply.get()), S_OK);
  // The queue is announced before the lesson state, so the order of the two events matters here
  // and not just their presence.
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kMicOrder, LectureEvent::kRoomLesson}));
  EXPECT_EQ(model.Lesson().arrayMicOrderUserList, queue);
  IBaseData* state = sink.Last(LectureEvent::kRoomLesson);
  EXPECT_EQ(ReadEventNumber(LectureEvent::kRoomLesson, state, u"dwRoomUserStatus"), kListening);
  EXPECT_EQ(ReadEventNumber(LectureEvent::kRoomLesson, state, u"wRoomReserve"), 1u) << "the reconnection, once";

  // The second reply carries neither a queue nor users. The stored queue is emptied, not kept from
  // the first reply, yet no queue event goes out. The reserve word falls back to 0 because the
  // first reply used up the mark set by SetImReconnected.
  sink.sent.clear();
  ASSERT_EQ(model.OnRoomLessonInfoReply(kOk, kGroup, Data({{u"dwRoomId", 7}}).get()), S_OK);
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kRoomLesson})) << "no queue: no event 111";
  EXPECT_TRUE(model.Lesson().arrayMicOrderUserList.empty());
  EXPECT_EQ(ReadEventNumber(LectureEvent::kRoomLesson, sink.Last(LectureEvent::kRoomLesson), u"wRoomReserve"), 0u);
}

// A reply for another group is answered with 1, a failed one for the own group with S_OK; in both
// cases the content is dropped. Room 9 differs from the entered room 7, so a reply applied by
// mistake would show in the lesson.
TEST_F(RoomReplies, ForeignGroupsAndFailuresChangeNothing) {
  Enter({.room = 7, .users = {{kSelf, kRoleMember, kListening}}});
  const ComPtr<IBaseData> elsewhere = Data({{u"dwRoomId", 9}});
  EXPECT_EQ(model.OnRoomLessonInfoReply(kOk, kGroup + 1, elsewhere.get()), 1);
  EXPECT_EQ(model.OnRoomLessonInfoReply(GroupResult::Failed, kGroup, elsewhere.get()), S_OK);
  EXPECT_EQ(model.OnAddRoomReply(kOk, kGroup + 1, elsewhere.get()), 1);
  EXPECT_EQ(model.Lesson().dwRoomId, 7u);
  // Enter fills the lesson but not the tree, so a root found here could only come from the refused
  // add reply.
  EXPECT_EQ(model.Tree().Root(), nullptr);
  EXPECT_TRUE(sink.sent.empty());
}

// Room 0 is added first because it becomes the root, and room 3 names it as its parent. No event
// is sent for either room, so the password gets no further than the node.
TEST_F(RoomReplies, AddedRoomKeepsItsPasswordInTheTreeOnly) {
  const ComPtr<IBaseData> root = Data({{u"dwRoomId", 0}});
  ASSERT_EQ(model.OnAddRoomReply(kOk, kGroup, root.get()), S_OK);
  const ComPtr<IBaseData> room = Data({{u"dwRoomId", 3}, {u"dwParentRoomId", 0}});
  (void)room->SetStr(u"strRoomName", u"午盘");
  (void)room->SetStr(u"strPassWord", u"s3cret");
  ASSERT_EQ(model.OnAddRoomReply(kOk, kGroup, room.get()), S_OK);
  const RoomNode* node = model.Tree().FindRoomNode(3);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->info.strPassWord, u"s3cret"_s);
  // The record says nothing about being collapsed or about its group: the node of this locked room
  // starts closed, and the group number comes from the argument of the reply.
  EXPECT_TRUE(node->info.collapsed);
  EXPECT_EQ(node->info.dwGroupId, kGroup);
  EXPECT_TRUE(sink.sent.empty());
}

// The request addresses the parent, room 4, because the new room has no number yet; the same
// parent is repeated inside the settings. The fake group only records the request, and the test
// then plays the server by calling the recorded call-back. That reply names room 0, which an empty
// tree accepts as its root.
TEST_F(RoomReplies, CreateRoomSendsTheParentOfTheRecord) {
  RoomEditRecord record{.id = kGroup, .parentRoomId = 4, .strRoomName = u"新房间"_s, .strPassWord = u"pw"_s};
  ASSERT_EQ(model.CreateRoom(record), S_OK);
  ASSERT_EQ(group->roomsAdded.size(), 1u);
  EXPECT_EQ(group->roomsAdded[0].room, 4u);
  EXPECT_EQ(BaseData::ReadDword(group->roomsAdded[0].settings.get(), u"dwParentRoomId"), 4u);
  EXPECT_EQ(BaseData::ReadStr(group->roomsAdded[0].settings.get(), u"strPassWord"), u"pw"_s);
  // The reply reaches the model through the call-back handed over.
  const ComPtr<IBaseData> reply = Data({{u"dwRoomId", 0}});
  (void)group->roomsAdded[0].callback->OnResult(kOk, kGroup, reply.get());
  EXPECT_NE(model.Tree().FindRoomNode(0), nullptr);
}

TEST_F(RoomReplies, ModifyReplyWithABoardOnlyBroadcastsIt) {
  // Room 0 has to be in the tree before room 7, whose record names no other parent.
  for (DWORD id : {0u, 7u}) (void)model.OnAddRoomReply(kOk, kGroup, Data({{u"dwRoomId", id}}).get());
  Enter({.room = 7});
  // A board text in the reply decides how it is handled: the name in the same record is ignored,
  // so the node keeps its empty name, and the lesson keeps the board it had. Only the event
  // carries the news.
  const ComPtr<IBaseData> board = Data({{u"dwRoomId", 7}});
  (void)board->SetStr(u"strRoomBoard", u"新公告");
  (void)board->SetStr(u"strRoomName", u"renamed");
  ASSERT_EQ(model.OnModifyRoomReply(kOk, kGroup, board.get()), S_OK);
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kBoardChanged}));
  EXPECT_EQ(model.Tree().FindRoomNode(7)->info.strRoomName, QString());
  EXPECT_EQ(model.Lesson().strRoomBoard, u"board"_s);

  // Without a board the reply counts as a change of properties. The name reaches the node and the
  // queue time the lesson, whose board becomes empty because the record has none.
  const ComPtr<IBaseData> properties = Data({{u"dwRoomId", 7}});
  (void)properties->SetStr(u"strRoomName", u"renamed");
  (void)properties->SetWord(u"wMicOrderTime", 30);
  ASSERT_EQ(model.OnModifyRoomReply(kOk, kGroup, properties.get()), S_OK);
  EXPECT_EQ(model.Tree().FindRoomNode(7)->info.strRoomName, u"renamed"_s);
  EXPECT_TRUE(model.Lesson().strRoomBoard.isEmpty());
  EXPECT_EQ(model.Lesson().wMicOrderTime, 30);
}

TEST_F(RoomReplies, DeletingTheCurrentRoomLeavesARunningLessonAndAsksForTheParent) {
  struct Case {
    BYTE teaching;
    std::vector<DWORD> events;
    int soundReleases;
  };
  // With a lesson running, the deletion releases the sound once and sends two events; without one,
  // it does neither. The question for the parent's lesson is expected both times.
  const Case cases[] = {
      {1, {LectureEvent::kLeftVoiceRoom, LectureEvent::kLessonEnded}, 1},
      {0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.teaching);
    // One model serves both cases, so the tree, the recorded queries and the release counter start
    // afresh in each round. Enter takes care of the sink.
    model.Tree().Clear();
    // Parents come before children. Room 7 hangs below room 2 and not below the root, so a query
    // for room 2 proves that the parent was looked up.
    for (auto [id, parent] : {std::pair<DWORD, DWORD>{0, 0}, {2, 0}, {7, 2}}) {
      RoomInfo room;
      room.dwRoomId = id;
      room.dwParentRoomId = parent;
      ASSERT_TRUE(model.Tree().InsertRoomNode(room));
    }
    Enter({.room = 7, .teaching = c.teaching});
    group->lessonQueries.clear();
    devices->soundReleases = 0;
    ASSERT_EQ(model.OnDeleteRoomReply(kOk, kGroup, Data({{u"dwRoomId", 7}}).get()), S_OK);
    EXPECT_EQ(sink.Events(), c.events);
    EXPECT_EQ(devices->soundReleases, c.soundReleases);
    ASSERT_EQ(group->lessonQueries.size(), 1u);
    EXPECT_EQ(group->lessonQueries[0].room, 2u);
    EXPECT_EQ(model.Tree().FindRoomNode(7), nullptr);
  }
}

TEST_F(RoomReplies, EnteringAndMovingUsersKeepTheRoomListInStep) {
  for (DWORD id : {0u, 7u, 8u}) {
    RoomInfo room;
    room.dwRoomId = id;
    ASSERT_TRUE(model.Tree().InsertRoomNode(room));
  }
  // The reply alone places the own user in the tree and makes the model ask for the lesson of the
  // room entered.
  ASSERT_EQ(model.OnEnterRoomReply(kOk, kGroup, Data({{u"dwRoomId", 7}}).get()), S_OK);
  EXPECT_EQ(model.Tree().FindRoomOfMember(kSelf), model.Tree().FindRoomNode(7));
  ASSERT_EQ(group->lessonQueries.size(), 1u);
  EXPECT_EQ(group->lessonQueries[0].room, 7u);

  Enter({.room = 7, .users = {{kSelf, kRoleMember, kListening}}});
  // The move record holds just a room and a number, so the administrator role expected below has
  // to come from the group's member list.
  group->members = {{.uin = kOther, .admin = true}};
  const ComPtr<IBaseData> moveIn = Data({{u"dwDestRoomId", 7}, {u"dwGroupMemUin", kOther}});
  for (int i = 0; i < 2; ++i) ASSERT_EQ(model.OnAllocateUserReply(kOk, kGroup, moveIn.get()), S_OK);
  EXPECT_EQ(model.Lesson().arrayRoomUserList.size(), 2u) << "moved in twice, listed once";
  EXPECT_EQ(model.FindRoomUser(kOther)->dwRoomUserRole, kRoleAdmin);

  // Moving on to room 8 takes the other user out of the lesson's list while the tree follows him
  // there.
  ASSERT_EQ(model.OnAllocateUserReply(kOk, kGroup, Data({{u"dwDestRoomId", 8}, {u"dwGroupMemUin", kOther}}).get()),
            S_OK);
  EXPECT_EQ(model.FindRoomUser(kOther), nullptr);
  EXPECT_EQ(model.Tree().FindRoomOfMember(kOther), model.Tree().FindRoomNode(8));

  ASSERT_EQ(model.OnAllocateUserReply(kOk, kGroup, Data({{u"dwDestRoomId", 8}, {u"dwGroupMemUin", kSelf}}).get()),
            S_OK);
  // The sink was last emptied by Enter, so this single event also shows that the three moves of
  // the other user broadcast nothing.
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kLeftLesson})) << "the own user was in the lesson";
  EXPECT_EQ(group->lessonQueries.back().room, 8u);
}

}  // namespace
