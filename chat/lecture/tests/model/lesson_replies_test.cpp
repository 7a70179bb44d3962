/*
 * Feeds the lecture model replies about ending or quitting a lesson, changing the mic mode and
 * grabbing or putting down the mic, plus a kick-out, and checks the state it ends in. Enter first
 * puts the model into a room with chosen users, roles, statuses and queue; then a payload goes to
 * the reply method. The outcome is read from the model's lesson data, the user statuses, the
 * capture device and the events collected in the sink. Event lists are compared whole, so an extra
 * event fails as surely as a changed order.
 */
#include "kernel/groups/room_state.h"
#include "lecture_fixture.h"

using namespace lecture;
using namespace lecture_testing;

namespace {

using LessonReplies = LectureFixture;

// The queue starts with one user and the teacher starts out speaking, so the emptied queue, the
// speaker count of 0 and the teacher's kNotInLesson are changes made by the reply rather than
// starting values.
TEST_F(LessonReplies, EndingTheLessonSilencesEveryone) {
  const std::vector<DWORD> queue{kOther};
  Enter({.room = kRoom,
         .teacher = kTeacher,
         .teaching = 1,
         .users = {{kTeacher, kRoleAdmin, kSpeaking}, {kSelf, kRoleMember, kListening}},
         .queue = &queue});
  // The temporary returned by Data lives until the end of the full expression, so the raw pointer
  // from get() stays valid for the whole call.
  ASSERT_EQ(model.OnEndLessonReply(kOk, kGroup, Data({{u"dwRoomId", kRoom}}).get()), S_OK);
  EXPECT_EQ(model.Lesson().dwTeacherUin, 0u);
  EXPECT_EQ(model.Lesson().btTeachingFlag, 0);
  EXPECT_TRUE(model.Lesson().arrayMicOrderUserList.empty());
  EXPECT_EQ(model.SpeakerCount(), 0);
  EXPECT_EQ(StatusOf(kTeacher), kNotInLesson);
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kMicOrder, LectureEvent::kLessonEnded,
                                               LectureEvent::kLeftVoiceRoom, LectureEvent::kLessonReread}));
}

// The queue {kSelf, kOther, kTeacher} loses its head and becomes {kOther, kTeacher}. The turn
// belongs to whoever is first, so kOther goes from listening to speaking without any notice of its
// own.
TEST_F(LessonReplies, QuittingFirstInTheQueueHandsTheTurnOn) {
  const std::vector<DWORD> queue{kSelf, kOther, kTeacher};
  Enter({.room = kRoom,
         .teacher = kTeacher,
         .micMode = 1,
         .teaching = 1,
         .users = {{kSelf, kRoleMember, kListening}, {kOther, kRoleMember, kListening}},
         .queue = &queue});
  ASSERT_EQ(model.OnQuitLessonReply(kOk, kGroup, Data({{u"dwRoomId", kRoom}}).get()), S_OK);
  EXPECT_EQ(StatusOf(kSelf), kNotInLesson);
  EXPECT_EQ(StatusOf(kOther), kSpeaking);
  EXPECT_EQ(model.Lesson().arrayMicOrderUserList, (std::vector<DWORD>{kOther, kTeacher}));
  EXPECT_EQ(sink.Events(),
            (std::vector<DWORD>{LectureEvent::kMicOrder, LectureEvent::kLessonReread, LectureEvent::kMicTurn,
                                LectureEvent::kLeftLesson, LectureEvent::kLessonReread}));
  EXPECT_EQ(ReadEventNumber(LectureEvent::kMicTurn, sink.Last(LectureEvent::kMicTurn), u"wRoomUserCount"), 2u);

  // Cleared so that the check below sees only the second reply. A reply for another room still
  // answers S_OK, so the result alone does not tell that it was skipped.
  sink.sent.clear();
  ASSERT_EQ(model.OnQuitLessonReply(kOk, kGroup, Data({{u"dwRoomId", kRoom + 1}}).get()), S_OK);
  EXPECT_TRUE(sink.sent.empty()) << "another room";
}

// Goes from queue mode to chairman mode and back. With no teacher set, the switch to chairman mode
// has to find one, and it takes the own user; kTeacher is just an ordinary listening member here.
TEST_F(LessonReplies, ModeChangeWithoutTeacherMakesTheOwnUserTeach) {
  offline = {kOther};
  Enter({.room = kRoom,
         .micMode = 1,
         .teaching = 1,
         .users = {
             {kSelf, kRoleAdmin, kListening}, {kOther, kRoleMember, kListening}, {kTeacher, kRoleMember, kListening}}});
  const auto setMode = [&](BYTE mode) {
    // The payload carries a room and a mode but no teacher, so the teacher found afterwards was
    // filled in by the model.
    const ComPtr<IBaseData> data = Data({{u"dwRoomId", kRoom}});
    (void)data->SetByte(u"btMicMode", mode);
    return model.OnSetMicModeReply(kOk, kGroup, data.get());
  };
  ASSERT_EQ(setMode(RoomState::kMicQueueMode), S_OK);
  EXPECT_TRUE(sink.sent.empty()) << "the same mode changes nothing";

  ASSERT_EQ(setMode(RoomState::kChairmanMode), S_OK);
  EXPECT_EQ(model.Lesson().dwTeacherUin, kSelf);
  EXPECT_EQ(model.MicState(), kMicOpen);
  EXPECT_TRUE(devices->captureOpen);
  EXPECT_EQ(model.SpeakerCount(), 1);
  EXPECT_EQ(StatusOf(kSelf), kSpeaking);
  // Statuses are worked out afresh on the mode change: a user listed as offline leaves the lesson,
  // while one who is online stays a listener.
  EXPECT_EQ(StatusOf(kOther), kNotInLesson) << "offline";
  EXPECT_EQ(StatusOf(kTeacher), kListening);
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kMicOrder, LectureEvent::kMicModeChanged}));
  IBaseData* changed = sink.Last(LectureEvent::kMicModeChanged);
  EXPECT_EQ(ReadEventNumber(LectureEvent::kMicModeChanged, changed, u"btTeachingFlag"), 1u);
  EXPECT_EQ(ReadEventNumber(LectureEvent::kMicModeChanged, changed, u"dwTeacherUin"), kSelf);

  // Going back to the queue with nobody in it leaves no speaker, so the own microphone must close
  // again and the count falls from 1 to 0.
  ASSERT_EQ(setMode(RoomState::kMicQueueMode), S_OK);
  EXPECT_EQ(model.MicState(), kMicListening);
  EXPECT_FALSE(devices->captureOpen);
  EXPECT_EQ(model.SpeakerCount(), 0);
  EXPECT_EQ(StatusOf(kSelf), kListening);
}

TEST_F(LessonReplies, GrabbingAndPuttingDownTheMic) {
  Enter({.room = kRoom,
         .teacher = kTeacher,
         .micMode = 1,
         .teaching = 1,
         .users = {{kSelf, kRoleMember, kListening}, {kOther, kRoleMember, kListening}}});
  // Builds a reply with the kind of mic action and the queue that goes with it; the list decides
  // who gets the turn.
  const auto upDown = [&](BYTE type, const std::vector<DWORD>& list) {
    const ComPtr<IBaseData> data = Data({{u"dwRoomId", kRoom}});
    (void)data->SetByte(u"btUpdownMicType", type);
    AddUins(data.get(), u"arrayMicOrderUserList", list);
    return model.OnUpDownMicReply(kOk, kGroup, data.get());
  };
  ASSERT_EQ(upDown(RoomState::kGrabMic, {kSelf}), S_OK);
  EXPECT_EQ(StatusOf(kSelf), kSpeaking);
  EXPECT_EQ(model.MicState(), kMicOpen);
  EXPECT_TRUE(devices->captureOpen);
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kMicTurn, LectureEvent::kMicOrder}));
  EXPECT_EQ(ReadEventList(LectureEvent::kMicOrder, sink.Last(LectureEvent::kMicOrder), u"arrayMicOrderUserList"),
            (std::vector<DWORD>{kSelf}));
  EXPECT_EQ(ReadEventNumber(LectureEvent::kMicOrder, sink.Last(LectureEvent::kMicOrder), u"btUpdownMicType"),
            RoomState::kGrabMic);

  sink.sent.clear();
  // The list in a put-down reply names the next speaker, kOther, but it is not kept: the model's
  // own queue is expected to be empty afterwards. The own user drops to listening and the capture
  // device closes in the same step.
  ASSERT_EQ(upDown(RoomState::kPutMicDown, {kOther}), S_OK);
  EXPECT_EQ(StatusOf(kSelf), kListening);
  EXPECT_EQ(StatusOf(kOther), kSpeaking);
  EXPECT_EQ(model.MicState(), kMicListening);
  EXPECT_FALSE(devices->captureOpen);
  EXPECT_TRUE(model.Lesson().arrayMicOrderUserList.empty());
  EXPECT_EQ(sink.Events(),
            (std::vector<DWORD>{LectureEvent::kMicTurn, LectureEvent::kLeftMicOrder, LectureEvent::kMicOrder}));

  sink.sent.clear();
  const ComPtr<IBaseData> noList = Data({{u"dwRoomId", kRoom}});
  ASSERT_EQ(model.OnUpDownMicReply(kOk, kGroup, noList.get()), S_OK);
  EXPECT_TRUE(sink.sent.empty()) << "a reply without the order is ignored";
}

TEST_F(LessonReplies, KickedOffTheTeacherEndsAnIdleLesson) {
  struct Case {
    DWORD teacher;
    BYTE micStatus;
    DWORD ended;
    DWORD otherStatus;
  };
  // The deciding value is the teacher. If the own user taught, the lesson ends and kOther leaves
  // it too; otherwise kOther keeps listening.
  const Case cases[] = {
      {kSelf, 0, 1, kNotInLesson}, {kTeacher, 0, 0, kListening},  // another user teaches: the lesson goes on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.teacher);
    // Runs again for each case on the same model. The exact event list below holds in the second
    // pass only because Enter leaves the sink empty.
    Enter({.room = kRoom,
           .teacher = c.teacher,
           .micStatus = c.micStatus,
           .teaching = 1,
           .users = {{kSelf, kRoleAdmin, kSpeaking}, {kOther, kRoleMember, kListening}}});
    model.OnKickedOut();
    EXPECT_EQ(StatusOf(kSelf), kNotInLesson);
    EXPECT_EQ(StatusOf(kOther), c.otherStatus);
    EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kMicOrder, LectureEvent::kLeftLesson}));
    // In this event btTeachingFlag is 1 when the kick-out ended the lesson and 0 when the lesson
    // goes on, so it must not be read as "still teaching".
    EXPECT_EQ(ReadEventNumber(LectureEvent::kLeftLesson, sink.Last(LectureEvent::kLeftLesson), u"btTeachingFlag"),
              c.ended);
  }
}

}  // namespace
