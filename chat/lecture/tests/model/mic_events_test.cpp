/*
 * Passes group notices about the microphone and about questions to OnRoomEvt and checks how the
 * model follows what other users do. A notice is first matched by group, then by room: a foreign
 * group is answered with 1, while another room in the same group gets S_OK but leaves the lesson
 * alone. Where the own user gains or loses the turn, status, MicState and the capture device must
 * move together. The sink gathers events until it is cleared, so some expected lists include
 * events from earlier steps.
 */
#include "interfaces/group_notices.h"
#include "kernel/groups/room_state.h"
#include "lecture_fixture.h"

using namespace lecture;
using namespace lecture_testing;

namespace {

using MicEvents = LectureFixture;

// Builds a notice payload with the room id and any further DWORD fields. The check is an EXPECT
// because the ASSERT macros of gtest return without a value and do not compile in a function that
// returns one.
ComPtr<IBaseData> Notice(DWORD room, std::initializer_list<std::pair<const char16_t*, DWORD>> dwords = {}) {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  (void)data->SetDword(u"dwRoomId", room);
  for (const auto& [key, value] : dwords) (void)data->SetDword(reinterpret_cast<LPCWSTR>(key), value);
  return data;
}

TEST_F(MicEvents, OrderNoticesOfAnotherRoomChangeNothing) {
  const std::vector<DWORD> queue{kOther};
  Enter({.room = kRoom,
         .teacher = kTeacher,
         .micMode = 1,
         .teaching = 1,
         .users = {{kSelf, kRoleMember, kListening}, {kOther, kRoleMember, kListening}},
         .queue = &queue});
  for (DWORD notice : {GroupNotice::kMicTurnPassed, GroupNotice::kMicGrabbedOrLeft}) {
    SCOPED_TRACE(notice);
    // The payload would matter if the room were right: its list puts the own user first, which in
    // the current room opens the microphone. Only the room id, kRoom + 1, keeps it out.
    const ComPtr<IBaseData> data = Notice(kRoom + 1, {{u"dwGroupMemUin", kOther}, {u"dwOperatorId", kOther}});
    AddUins(data.get(), u"arrayMicOrderUserList", {kSelf});
    ASSERT_EQ(model.OnRoomEvt(notice, kGroup, data.get()), S_OK);
    EXPECT_EQ(model.Lesson().arrayMicOrderUserList, queue);
    EXPECT_EQ(StatusOf(kSelf), kListening);
    EXPECT_FALSE(devices->captureOpen) << "another room's queue never opens the own microphone";
    EXPECT_TRUE(sink.sent.empty());
  }
  // A notice for another group is not taken at all, and the answer is 1 instead of S_OK.
  EXPECT_EQ(model.OnRoomEvt(GroupNotice::kMicTurnPassed, kGroup + 1, Notice(kRoom).get()), 1);
}

// The turn goes kOther, then kSelf, then nobody. dwGroupMemUin names the user whose turn is over,
// and the list is the queue that remains, so its first entry speaks next.
TEST_F(MicEvents, TheTurnPassesFromTheOwnUserToTheNext) {
  const std::vector<DWORD> queue{kOther, kSelf};
  Enter({.room = kRoom,
         .teacher = kTeacher,
         .micMode = 1,
         .teaching = 1,
         .users = {{kSelf, kRoleMember, kListening}, {kOther, kRoleMember, kListening}},
         .queue = &queue});
  const ComPtr<IBaseData> toSelf = Notice(kRoom, {{u"dwGroupMemUin", kOther}});
  AddUins(toSelf.get(), u"arrayMicOrderUserList", {kSelf});
  ASSERT_EQ(model.OnRoomEvt(GroupNotice::kMicTurnPassed, kGroup, toSelf.get()), S_OK);
  EXPECT_EQ(StatusOf(kSelf), kSpeaking);
  EXPECT_EQ(StatusOf(kOther), kListening);
  EXPECT_TRUE(devices->captureOpen);
  EXPECT_EQ(model.MicState(), kMicOpen);
  // Notices report the order before the turn; the reply to an own grab reports them the other way
  // round.
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kMicOrder, LectureEvent::kMicTurn}));

  sink.sent.clear();
  const ComPtr<IBaseData> fromSelf = Notice(kRoom, {{u"dwGroupMemUin", kSelf}});
  // With nobody left in the list the own user's turn ends without a successor, so the capture
  // device closes and kLeftMicOrder comes ahead of the other two events.
  AddUins(fromSelf.get(), u"arrayMicOrderUserList", {});
  ASSERT_EQ(model.OnRoomEvt(GroupNotice::kMicTurnPassed, kGroup, fromSelf.get()), S_OK);
  EXPECT_FALSE(devices->captureOpen);
  EXPECT_EQ(model.MicState(), kMicListening);
  EXPECT_EQ(sink.Events(),
            (std::vector<DWORD>{LectureEvent::kLeftMicOrder, LectureEvent::kMicOrder, LectureEvent::kMicTurn}));
}

// Two things are tracked while the mic is held: who speaks now, and whose turn is waiting until
// the release. A grab may change only the second.
TEST_F(MicEvents, AGrabWhileTheMicIsHeldMovesTheHeldTurn) {
  const std::vector<DWORD> queue{kOther};
  Enter({.room = kRoom,
         .teacher = kTeacher,
         .micMode = 1,
         .micStatus = 2,
         .teaching = 1,
         .users = {{kTeacher, kRoleAdmin, kSpeaking},
                   {kOther, kRoleMember, kListening},
                   {kSelf, kRoleMember, kListening}},
         .queue = &queue});
  const ComPtr<IBaseData> hold = Notice(kRoom, {{u"dwOperatorId", kTeacher}});
  (void)hold->SetByte(u"btCtlMicOperType", RoomState::kHoldMic);
  ASSERT_EQ(model.OnRoomEvt(GroupNotice::kMicControlled, kGroup, hold.get()), S_OK);
  // The teacher was speaking when the hold came, so the waiting turn is the teacher's; as the
  // teacher is also the operator, the same user goes on speaking.
  EXPECT_EQ(model.HeldSpeaker(), kTeacher);
  EXPECT_EQ(StatusOf(kTeacher), kSpeaking) << "the operator speaks";

  // The new queue starts with the own user. Outside a hold that would open the microphone, but
  // here it only moves the waiting turn from kTeacher to kSelf.
  const ComPtr<IBaseData> grab = Notice(kRoom, {{u"dwOperatorId", kSelf}});
  AddUins(grab.get(), u"arrayMicOrderUserList", {kSelf, kOther});
  ASSERT_EQ(model.OnRoomEvt(GroupNotice::kMicGrabbedOrLeft, kGroup, grab.get()), S_OK);
  EXPECT_EQ(StatusOf(kTeacher), kSpeaking) << "the controlling speaker keeps the microphone";
  EXPECT_EQ(model.HeldSpeaker(), kSelf) << "the held turn is the new first speaker's";
  EXPECT_FALSE(devices->captureOpen);
  EXPECT_EQ(model.Lesson().arrayMicOrderUserList, (std::vector<DWORD>{kSelf, kOther}));
}

TEST_F(MicEvents, ControlNoticesSetTheBitsAndAlwaysReport) {
  Enter({.room = kRoom, .users = {{kSelf, kRoleMember, kListening}, {kOther, kRoleAdmin, kListening}}});
  struct Step {
    DWORD room;
    BYTE type;
    BYTE micStatus;
  };
  // Forbidding grabs is bit 1 and holding is bit 2, so the status runs 1, 0, 2. The release for
  // another room leaves it at 2, and the release for the current room brings it to 0. The event is
  // sent in all five steps, even for the other room.
  const Step steps[] = {
      {kRoom, RoomState::kForbidGrabbing, 1}, {kRoom, RoomState::kAllowGrabbing, 0}, {kRoom, RoomState::kHoldMic, 2},
      {kRoom + 1, RoomState::kReleaseMic, 2}, {kRoom, RoomState::kReleaseMic, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(int(step.type));
    sink.sent.clear();
    const ComPtr<IBaseData> data = Notice(step.room, {{u"dwOperatorId", kOther}});
    (void)data->SetByte(u"btCtlMicOperType", step.type);
    ASSERT_EQ(model.OnRoomEvt(GroupNotice::kMicControlled, kGroup, data.get()), S_OK);
    EXPECT_EQ(model.Lesson().btMicStatus, step.micStatus);
    EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kMicControl}));
  }
  // The hold was released, so no turn is left waiting and kOther, who operated it, is back to
  // listening.
  EXPECT_EQ(model.HeldSpeaker(), 0u);
  EXPECT_EQ(StatusOf(kOther), kListening);
}

// The mode given to Enter is left at its default, which the first check shows to be kChairmanMode.
TEST_F(MicEvents, ModeNoticeSetsTheModeOfTheCurrentRoomOnly) {
  Enter({.room = kRoom, .teacher = kSelf, .teaching = 1, .users = {{kSelf, kRoleAdmin, kSpeaking}}});
  const auto setMode = [&](DWORD room, BYTE mode) {
    const ComPtr<IBaseData> data = Notice(room, {{u"dwOperatorId", kSelf}});
    (void)data->SetByte(u"btMicMode", mode);
    // Cleared before the call, so each event list belongs to one notice.
    sink.sent.clear();
    return model.OnRoomEvt(GroupNotice::kMicModeSet, kGroup, data.get());
  };
  ASSERT_EQ(setMode(kRoom + 1, RoomState::kMicQueueMode), S_OK);
  EXPECT_EQ(model.Lesson().btMicMode, RoomState::kChairmanMode);
  // Even a notice for another room is reported to listeners; only the stored mode is protected.
  // The mode event comes before the order event here, the reverse of the reply to an own mode
  // change.
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kMicModeChanged, LectureEvent::kMicOrder}));

  ASSERT_EQ(setMode(kRoom, RoomState::kMicQueueMode), S_OK);
  EXPECT_EQ(model.Lesson().btMicMode, RoomState::kMicQueueMode);
  EXPECT_EQ(model.SpeakerCount(), 0);
  EXPECT_EQ(model.MicState(), kMicListening);
  // One close over both notices: the one for the other room did not touch the device.
  EXPECT_EQ(devices->captureCloses, 1);
  EXPECT_EQ(StatusOf(kSelf), kListening);
  EXPECT_EQ(ReadEventList(LectureEvent::kMicOrder, sink.Last(LectureEvent::kMicOrder), u"arrayMicOrderUserList"),
            std::vector<DWORD>{});
}

// Only a user who speaks counts as a voice. Raising and cancelling leaves the count at 1, allowing
// the own user raises it to 2, and ending the question brings it back to 1.
TEST_F(MicEvents, QuestionNoticesMoveTheSpeakerCountAndTheOwnMicrophone) {
  Enter({.room = kRoom,
         .teacher = kTeacher,
         .teaching = 1,
         .users = {
             {kTeacher, kRoleAdmin, kSpeaking}, {kSelf, kRoleMember, kListening}, {kOther, kRoleMember, kListening}}});
  // The question type matters for kQuestionAsked, where it tells raising from cancelling; the
  // other notices here leave it at 0.
  const auto notice = [&](DWORD id, DWORD uin, BYTE questionType = 0) {
    const ComPtr<IBaseData> data = Notice(kRoom, {{u"dwGroupMemUin", uin}});
    (void)data->SetByte(u"btQuestionType", questionType);
    return model.OnRoomEvt(id, kGroup, data.get());
  };
  ASSERT_EQ(notice(GroupNotice::kQuestionAsked, kOther, RoomState::kRaiseHand), S_OK);
  EXPECT_EQ(StatusOf(kOther), kHandRaised);
  ASSERT_EQ(notice(GroupNotice::kQuestionAsked, kOther, RoomState::kCancelQuestion), S_OK);
  EXPECT_EQ(StatusOf(kOther), kListening);
  EXPECT_EQ(model.SpeakerCount(), 1) << "a raised hand was no voice";
  EXPECT_TRUE(sink.sent.empty());

  ASSERT_EQ(notice(GroupNotice::kQuestionAllowed, kSelf), S_OK);
  EXPECT_EQ(StatusOf(kSelf), kQuestionerSpeaking);
  EXPECT_EQ(model.SpeakerCount(), 2);
  EXPECT_TRUE(devices->captureOpen);
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kQuestionerMayTalk}));

  ASSERT_EQ(notice(GroupNotice::kQuestionEnded, kSelf), S_OK);
  EXPECT_EQ(StatusOf(kSelf), kListening);
  EXPECT_EQ(model.SpeakerCount(), 1);
  EXPECT_FALSE(devices->captureOpen);
  EXPECT_EQ(model.MicState(), kMicListening);
  // The sink was not cleared after the question was allowed, so that earlier event is still first
  // in the list.
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kQuestionerMayTalk, LectureEvent::kQuestionerTurnEnded}));
}

}  // namespace
