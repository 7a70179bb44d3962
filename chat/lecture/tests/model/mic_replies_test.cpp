/*
 * Checks the model's handling of replies that control the mic, change the teacher and deal with
 * questions. Holding the mic sets the current speaker aside and lets the own user speak; releasing
 * it gives the turn back to that speaker or, if there is none, to the head of the queue. The
 * speaker count and the own capture device must follow each of these moves. Replies that name
 * another room, or a teacher who no longer teaches, must leave the lesson as it is.
 */
#include "kernel/groups/room_state.h"
#include "lecture_fixture.h"

using namespace lecture;
using namespace lecture_testing;

namespace {

using MicReplies = LectureFixture;

// Builds a control reply for the current room unless told otherwise. The speaker time of 25 is
// just a recognisable value that the event must carry on unchanged.
ComPtr<IBaseData> Control(BYTE type, DWORD room = kRoom) {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  (void)data->SetDword(u"dwRoomId", room);
  (void)data->SetByte(u"btCtlMicOperType", type);
  (void)data->SetWord(u"wCurrentUserSpeakerTime", 25);
  return data;
}

TEST_F(MicReplies, ControlTypesSetAndClearTheMicStatusBits) {
  Enter({.room = kRoom, .users = {{kSelf, kRoleMember, kListening}}});
  struct Step {
    BYTE type;
    BYTE micStatus;
  };
  // The two bits are independent: forbidding gives 1, holding on top of it gives 1 | 2 = 3, and
  // releasing clears only the 2, leaving 1. Type 9 is handled by no branch that changes the bits,
  // so the status stays 1, yet the event is still sent.
  const Step steps[] = {
      {RoomState::kForbidGrabbing, 1}, {RoomState::kAllowGrabbing, 0},  // allowing grabbing clears the forbidding bit
      {RoomState::kForbidGrabbing, 1}, {RoomState::kHoldMic, 3},       {RoomState::kReleaseMic, 1}, {9, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(int(step.type));
    sink.sent.clear();
    ASSERT_EQ(model.OnControlMicReply(kOk, kGroup, Control(step.type).get()), S_OK);
    EXPECT_EQ(model.Lesson().btMicStatus, step.micStatus);
    ASSERT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kMicControl}));
    EXPECT_EQ(ReadEventNumber(LectureEvent::kMicControl, sink.sent[0].data.get(), u"btCtlMicOperType"), step.type);
    EXPECT_EQ(ReadEventNumber(LectureEvent::kMicControl, sink.sent[0].data.get(), u"wCurrentUserSpeakerTime"), 25u);
  }
  sink.sent.clear();
  // Taken as the current room's, this hold would turn the status from 1 into 3. The event goes out
  // all the same.
  ASSERT_EQ(model.OnControlMicReply(kOk, kGroup, Control(RoomState::kHoldMic, kRoom + 1).get()), S_OK);
  EXPECT_EQ(model.Lesson().btMicStatus, 1) << "another room's control changes nothing here";
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kMicControl}));
}

// kTeacher waits in the queue throughout, so the release has to choose between the queue and the
// speaker set aside by the hold. The speaker set aside goes first.
TEST_F(MicReplies, HoldingTheMicTakesTheTurnAndReleasingGivesItBack) {
  const std::vector<DWORD> queue{kTeacher};
  Enter({.room = kRoom,
         .teacher = kOther,
         .users = {{kSelf, kRoleAdmin, kListening}, {kOther, kRoleMember, kSpeaking}},
         .queue = &queue});
  // kOther is speaking when the hold arrives and becomes the held speaker, while the own user
  // takes over with an open microphone.
  ASSERT_EQ(model.OnControlMicReply(kOk, kGroup, Control(RoomState::kHoldMic).get()), S_OK);
  EXPECT_EQ(model.HeldSpeaker(), kOther);
  EXPECT_EQ(StatusOf(kOther), kListening);
  EXPECT_EQ(StatusOf(kSelf), kSpeaking);
  EXPECT_EQ(model.MicState(), kMicOpen);
  EXPECT_TRUE(devices->captureOpen);

  sink.sent.clear();
  ASSERT_EQ(model.OnControlMicReply(kOk, kGroup, Control(RoomState::kReleaseMic).get()), S_OK);
  EXPECT_EQ(StatusOf(kOther), kSpeaking) << "the held speaker speaks again";
  EXPECT_EQ(StatusOf(kSelf), kListening);
  EXPECT_FALSE(devices->captureOpen);
  EXPECT_EQ(model.HeldSpeaker(), 0u);
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kMicControl})) << "a held turn needs no new turn";
}

// The status starts at 2, the hold bit, but no hold reply came before it, so nobody was set aside
// and the release must look at the queue.
TEST_F(MicReplies, ReleasingWithNoHeldSpeakerStartsTheQueuesTurnOrNone) {
  struct Case {
    std::vector<DWORD> queue;
    std::vector<DWORD> events;
    DWORD otherStatus;
  };
  // An empty queue gives no new turn and leaves everybody listening. With {kOther, kTeacher} the
  // first entry speaks, and kMicTurn is sent ahead of kMicControl.
  const Case cases[] = {
      {{}, {LectureEvent::kMicControl}, kListening},
      {{kOther, kTeacher}, {LectureEvent::kMicTurn, LectureEvent::kMicControl}, kSpeaking},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue.size());
    Enter({.room = kRoom,
           .teacher = kTeacher,
           .micStatus = 2,
           .users = {{kTeacher, kRoleAdmin, kSpeaking}, {kOther, kRoleMember, kListening}},
           .queue = &c.queue});
    ASSERT_EQ(model.OnControlMicReply(kOk, kGroup, Control(RoomState::kReleaseMic).get()), S_OK);
    EXPECT_EQ(sink.Events(), c.events);
    EXPECT_EQ(StatusOf(kTeacher), kListening);
    EXPECT_EQ(StatusOf(kOther), c.otherStatus);
    // Only the case with a queue sends a turn; for the other, Last gives null and the check is
    // skipped.
    if (IBaseData* turn = sink.Last(LectureEvent::kMicTurn)) {
      EXPECT_EQ(ReadEventNumber(LectureEvent::kMicTurn, turn, u"wRoomUserCount"), 2u);
    }
  }
}

// Both users speak at the start, kSelf as teacher and kOther as a questioner, so the count is 2.
// The old teacher's voice goes and kOther's is not counted a second time, which leaves 1.
TEST_F(MicReplies, TeacherChangeLeavesTheOldTeacherListening) {
  Enter({.room = kRoom,
         .teacher = kSelf,
         .teaching = 1,
         .users = {{kSelf, kRoleAdmin, kSpeaking}, {kOther, kRoleMember, kSpeaking}}});
  ASSERT_EQ(model.SpeakerCount(), 2);
  const ComPtr<IBaseData> change = Data({{u"dwRoomId", kRoom}, {u"dwTeacherUin", kSelf}, {u"dwToTeacherUin", kOther}});
  ASSERT_EQ(model.OnChangeTeacherReply(kOk, kGroup, change.get()), S_OK);
  EXPECT_EQ(model.Lesson().dwTeacherUin, kOther);
  EXPECT_EQ(StatusOf(kSelf), kListening);
  EXPECT_EQ(StatusOf(kOther), kSpeaking);
  EXPECT_EQ(model.SpeakerCount(), 1) << "the questioner's voice became the teacher's";
  EXPECT_EQ(model.MicState(), kMicListening) << "the next voice login must not reopen the microphone";
  EXPECT_FALSE(devices->captureOpen);
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kTeacherChanged, LectureEvent::kTeacherChangedAgain}));
  // Both events must carry the old teacher, the new teacher and the room, so a listener to either
  // one gets the full change.
  for (const SentEvent& b : sink.sent) {
    EXPECT_EQ(ReadEventNumber(b.event, b.data.get(), u"dwTeacherUin"), kSelf);
    EXPECT_EQ(ReadEventNumber(b.event, b.data.get(), u"dwToTeacherUin"), kOther);
    EXPECT_EQ(ReadEventNumber(b.event, b.data.get(), u"dwRoomId"), kRoom);
  }

  sink.sent.clear();
  // The same payload again: it still names kSelf as the teacher to replace, but kOther teaches
  // now, so it no longer applies and nothing is sent.
  ASSERT_EQ(model.OnChangeTeacherReply(kOk, kGroup, change.get()), S_OK);
  EXPECT_TRUE(sink.sent.empty()) << "the named teacher is no longer the teacher";
}

TEST_F(MicReplies, QuestionsRaiseWithdrawAllowAndEnd) {
  Enter({.room = kRoom,
         .teacher = kTeacher,
         .teaching = 1,
         .users = {{kTeacher, kRoleAdmin, kSpeaking}, {kSelf, kRoleMember, kListening}}});
  // These replies concern the own user's question, so the payload names no user; the allow and end
  // replies do name one.
  const auto question = [&](BYTE type) {
    const ComPtr<IBaseData> data = Data({{u"dwRoomId", kRoom}});
    (void)data->SetByte(u"btQuestionType", type);
    return model.OnQuestionReply(kOk, kGroup, data.get());
  };
  ASSERT_EQ(question(RoomState::kRaiseHand), S_OK);
  EXPECT_EQ(StatusOf(kSelf), kHandRaised);
  EXPECT_EQ(ReadEventNumber(LectureEvent::kOwnQuestion, sink.Last(LectureEvent::kOwnQuestion), u"btQuestionType"),
            RoomState::kRaiseHand);

  const ComPtr<IBaseData> allow = Data({{u"dwRoomId", kRoom}, {u"dwGroupMemUin", kSelf}});
  ASSERT_EQ(model.OnAllowQuestionReply(kOk, kGroup, allow.get()), S_OK);
  EXPECT_EQ(StatusOf(kSelf), kQuestionerSpeaking);
  EXPECT_EQ(model.SpeakerCount(), 2);

  // Cancelling works from the speaking state as well as from a raised hand. Here it must also take
  // back the voice, 2 to 1, and close the microphone once.
  ASSERT_EQ(question(RoomState::kCancelQuestion), S_OK);
  EXPECT_EQ(StatusOf(kSelf), kListening);
  EXPECT_EQ(model.SpeakerCount(), 1);
  EXPECT_EQ(model.MicState(), kMicListening);
  EXPECT_EQ(devices->captureCloses, 1);

  // Allowed a second time so that the other way out, ending the question, starts from a speaking
  // questioner too. The teacher must go on speaking afterwards.
  ASSERT_EQ(model.OnAllowQuestionReply(kOk, kGroup, allow.get()), S_OK);
  ASSERT_EQ(model.OnEndQuestionReply(kOk, kGroup, allow.get()), S_OK);
  EXPECT_EQ(StatusOf(kSelf), kListening);
  EXPECT_EQ(StatusOf(kTeacher), kSpeaking);
  EXPECT_EQ(model.SpeakerCount(), 1);
}

}  // namespace
