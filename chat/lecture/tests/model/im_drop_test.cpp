/*
 * Drops the messaging connection while the own user is speaking at the head of a lesson's queue.
 * The drop starts a 60 second wait on a manual clock. If it runs out, the model leaves the lesson
 * and the next in the queue speaks; a login in time ends the wait and asks for the lesson again.
 */
#include "lecture_fixture.h"
#include "testing/manual_clock.h"

using namespace lecture;
using namespace lecture_testing;

namespace {

class ImDrop : public LectureFixture {
 protected:
  void SetUp() override {
    RoomInfo room;
    room.dwRoomId = kRoom;
    // The room must be in the tree before the own user can be moved into it.
    ASSERT_TRUE(model.Tree().InsertRoomNode(room));
    ASSERT_TRUE(model.Tree().MoveMemberToRoom(kRoom, kSelf));
    const std::vector<DWORD> queue{kSelf, kOther};
    Enter({.room = kRoom,
           .micMode = 1,
           .teaching = 1,
           .users = {{kSelf, kRoleMember, kSpeaking}, {kOther, kRoleMember, kListening}},
           .queue = &queue});
  }
  testing_support::ScopedManualClock clock;
};

TEST_F(ImDrop, SixtySecondsWithoutLoginLeaveTheLesson) {
  model.OnNetworkBroken();
  clock->advance(30000);
  model.OnNetworkBroken();  // a second drop while waiting does not restart the wait
  // 30000 + 29999 ms is one short of the limit, so the next millisecond decides.
  clock->advance(29999);
  EXPECT_TRUE(model.ImDropPending());
  EXPECT_TRUE(sink.sent.empty());

  clock->advance(1);
  EXPECT_FALSE(model.ImDropPending());
  EXPECT_EQ(model.MicState(), kMicOff);
  EXPECT_EQ(devices->soundReleases, 1);
  EXPECT_EQ(StatusOf(kSelf), kNotInLesson);
  EXPECT_EQ(StatusOf(kOther), kSpeaking) << "the next in the queue speaks";
  EXPECT_EQ(model.Lesson().arrayMicOrderUserList, std::vector<DWORD>{kOther});
  EXPECT_NE(sink.Last(LectureEvent::kLeftLesson), nullptr);
  EXPECT_EQ(clock->runningCount(), 0u);
}

TEST_F(ImDrop, ALoginWithinTheWaitIsReportedOnceInTheNextRoomState) {
  model.OnNetworkBroken();
  clock->advance(59000);
  // Leaves only the queries made after the login to be counted.
  group->lessonQueries.clear();
  model.OnLoginSucceeded();
  // Goes far past the old deadline to prove that the login stopped the wait.
  clock->advance(120000);
  EXPECT_NE(StatusOf(kSelf), kNotInLesson) << "the wait ended: the lesson is kept";
  ASSERT_EQ(group->lessonQueries.size(), 1u);
  EXPECT_EQ(group->lessonQueries[0].room, kRoom);

  const ComPtr<IBaseData> reply = Data({{u"dwRoomId", kRoom}});
  // The same reply is delivered twice: the first report carries 1 and uses the mark up, the second
  // carries 0.
  for (DWORD reserve : {1u, 0u}) {
    (void)group->lessonQueries[0].callback->OnResult(kOk, kGroup, reply.get());
    EXPECT_EQ(ReadEventNumber(LectureEvent::kRoomLesson, sink.Last(LectureEvent::kRoomLesson), u"wRoomReserve"),
              reserve);
  }

  model.OnLoginSucceeded();  // no wait running: nothing to report, the lesson is still asked for
  (void)group->lessonQueries.back().callback->OnResult(kOk, kGroup, reply.get());
  EXPECT_EQ(ReadEventNumber(LectureEvent::kRoomLesson, sink.Last(LectureEvent::kRoomLesson), u"wRoomReserve"), 0u);
  EXPECT_EQ(group->lessonQueries.size(), 2u);
}

}  // namespace
