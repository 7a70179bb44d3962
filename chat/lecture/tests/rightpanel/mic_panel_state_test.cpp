// The right panel's microphone state: captions, enabled buttons, requests and the countdown as
// the lecture room's events and the button presses move them.
#include <gtest/gtest.h>

#include "interfaces/group_notices.h"
#include "model/lecture_events.h"
#include "rightpanel/mic_panel_state.h"
#include "shared/base_data.h"

using namespace lecture;
using namespace lecture::LectureEvent;

namespace {

constexpr DWORD kOwnUin = 10000;
constexpr DWORD kOtherUin = 20000;

// A snapshot of the four buttons, so one comparison checks them together. Expected values are
// written in this order: {false, true, false, false} means that rob alone can be pressed.
struct Enabled {
  bool mode, rob, forbid, control;
  bool operator==(const Enabled&) const = default;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Enabled. Without it a failed comparison would print raw bytes instead of button names.
void PrintTo(const Enabled& e, std::ostream* os) {
  *os << "{mode " << e.mode << ", rob " << e.rob << ", forbid " << e.forbid << ", control " << e.control << "}";
}

class MicPanelStateTest : public ::testing::Test {
 protected:
  // The two look-ups read the fixture's members at the time of the call, so a test changes the
  // teacher or the manager right by plain assignment. Both members are declared below and
  // initialised after state, so the look-ups hold good only once the fixture is built.
  MicPanelState state{{kOwnUin, [this] { return teacher; }, [this] { return manager; }}};
  DWORD teacher = 0;
  bool manager = false;

  Enabled enabled() const {
    return {state.Enabled(kModeButtonId), state.Enabled(kRobButtonId), state.Enabled(kForbidButtonId),
            state.Enabled(kControlButtonId)};
  }
  // The event data is a temporary that lives until the return statement ends, long enough for
  // OnEvent to read it. The effects are handed back for tests that check the board or the
  // relayout.
  MicPanelState::Effects send(DWORD event, std::initializer_list<EventField> fields) {
    return state.OnEvent(event, MakeLectureEvent(event, fields).get());
  }
  // Mode 1 is the queue mode, and user status 1 means being in the lesson; with 0 the buttons go
  // dead. The teacher is not part of this event.
  void enterQueueRoom(DWORD micStatus, DWORD userStatus = 1, DWORD speakerTime = 0) {
    send(kRoomLesson, {{u"btMicMode", DWORD(1)},
                       {u"btMicStatus", micStatus},
                       {u"dwRoomUserStatus", userStatus},
                       {u"wCurrentUserSpeakerTime", speakerTime},
                       {u"strRoomBoard", QStringLiteral("board")}});
  }
};

TEST_F(MicPanelStateTest, EnteringARoomTakesItsStatusModeAndBoard) {
  struct Case {
    DWORD micStatus;
    bool isManager;
    const char16_t* forbid;
    const char16_t* control;
    Enabled buttons;
  };
  // The status is read as two bits: 1 forbids robbing, 2 puts the microphone under control, so 3
  // is both. A caption names what the next press would do, hence "允许抢麦" while robbing is
  // forbidden. Rob stays enabled in rows 1 and 3, which run as manager. One state object serves
  // the whole table, and the presses after the loop need status 3 to come last.
  for (const Case& c : {Case{0, false, u"禁止抢麦", u"控麦", {false, true, false, false}},
                        Case{1, true, u"允许抢麦", u"控麦", {false, true, true, true}},
                        Case{2, false, u"禁止抢麦", u"放麦", {false, true, false, false}},
                        Case{3, true, u"允许抢麦", u"放麦", {false, true, true, true}}}) {
    SCOPED_TRACE(c.micStatus);
    manager = c.isManager;
    // Switched on beforehand, so the expected false proves that entering the room turns the button
    // off and not that it was off from the start.
    state.Enable(kModeButtonId, true);
    const auto effects =
        state.OnEvent(kRoomLesson, MakeLectureEvent(kRoomLesson, {{u"btMicMode", DWORD(1)},
                                                                  {u"btMicStatus", c.micStatus},
                                                                  {u"dwRoomUserStatus", DWORD(1)},
                                                                  {u"strRoomBoard", QStringLiteral("公告")}})
                                       .get());
    EXPECT_EQ(effects.board, QStringLiteral("公告"));
    EXPECT_EQ(state.ModeText(), MicPanelState::kQueueMode);
    EXPECT_EQ(state.ForbidCaption(), QString::fromUtf16(c.forbid));
    EXPECT_EQ(state.ControlCaption(), QString::fromUtf16(c.control));
    EXPECT_EQ(enabled(), c.buttons) << "the mode button waits for a later event even for the teacher";
  }
  // Status 3: the buttons now ask to allow robbing and to release control.
  EXPECT_EQ(state.Press(kForbidButtonId), (MicRequest{MicRequest::kControl, 3}));
  // Requests carry the same codes that kMicControl reports in btCtlMicOperType: 1 forbids robbing
  // and 3 allows it, 2 takes control and 4 releases it.
  EXPECT_EQ(state.Press(kControlButtonId), (MicRequest{MicRequest::kControl, 4}));
  // The manager right is still set from the last row, so the user status of 0 is what turns the
  // buttons off here.
  enterQueueRoom(1, 0);
  EXPECT_EQ(enabled(), (Enabled{false, false, false, false})) << "not in the lesson: nothing to press";
}

TEST_F(MicPanelStateTest, RobButtonIsGuardedForFiveSecondsAndCaptionsFollowTheEvents) {
  enterQueueRoom(0);
  // The request follows the caption: 1 while it reads "抢麦", and 2 further down once event
  // kMicOrder has made it "下麦".
  EXPECT_EQ(state.Press(kRobButtonId), (MicRequest{MicRequest::kUpDown, 1}));
  EXPECT_FALSE(state.Enabled(kRobButtonId));
  EXPECT_TRUE(state.RobGuardRunning());
  EXPECT_EQ(state.RobCaption(), QStringLiteral("抢麦")) << "the caption waits for event 111";
  // Stands in for the guard timer running out, so the test need not wait five seconds.
  state.OnRobGuard();
  EXPECT_TRUE(state.Enabled(kRobButtonId));
  EXPECT_FALSE(state.RobGuardRunning());
  send(kMicOrder, {{u"btUpdownMicType", DWORD(1)}});
  EXPECT_EQ(state.RobCaption(), QStringLiteral("下麦"));
  EXPECT_EQ(state.Press(kRobButtonId), (MicRequest{MicRequest::kUpDown, 2}));
  send(kLeftMicOrder, {});
  EXPECT_EQ(state.RobCaption(), QStringLiteral("抢麦"));

  // In chairman mode the guard leaves the button disabled.
  send(kMicModeChanged, {{u"btMicMode", DWORD(0)}, {u"btTeachingFlag", DWORD(1)}});
  (void)state.Press(kRobButtonId);
  // The end of the guard looks at the mode again instead of simply enabling the button. The
  // teaching flag is 1, so it is mode 0 and not a missing lesson that keeps rob off.
  state.OnRobGuard();
  EXPECT_FALSE(state.Enabled(kRobButtonId));
}

TEST_F(MicPanelStateTest, ControlEventsMoveFlagsAndTheCountdown) {
  enterQueueRoom(0);
  struct Step {
    DWORD op;
    WORD time;
    bool forbidden, controlled, robEnabled;
    WORD countdown;
  };
  // The steps build on each other: 1 sets the ban and 3 lifts it, 2 takes control and 4 ends it.
  // The ban disables rob for this user, who is neither teacher nor manager, while control leaves
  // it enabled. The countdown takes over the speaker time sent along, 30 and then 12.
  for (const Step& s : {Step{1, 0, true, false, false, 0}, Step{3, 0, false, false, true, 0},
                        Step{2, 30, false, true, true, 30}, Step{4, 12, false, false, true, 12}}) {
    SCOPED_TRACE(s.op);
    send(kMicControl, {{u"btCtlMicOperType", s.op}, {u"wCurrentUserSpeakerTime", DWORD(s.time)}});
    EXPECT_EQ(state.RobForbidden(), s.forbidden);
    EXPECT_EQ(state.MicControlled(), s.controlled);
    EXPECT_EQ(state.Enabled(kRobButtonId), s.robEnabled);
    EXPECT_EQ(state.Countdown(), s.countdown);
  }
}

TEST_F(MicPanelStateTest, CountdownRunsStandsStillUnderControlAndEnds) {
  enterQueueRoom(0);
  send(kMicTurn, {{u"wMicOrderTime", DWORD(3)}, {u"wRoomUserCount", DWORD(2)}});
  EXPECT_TRUE(state.CountdownRunning());
  EXPECT_EQ(state.CountdownText(), QStringLiteral("3s"));
  state.OnCountdownTick();
  EXPECT_EQ(state.CountdownText(), QStringLiteral("2s"));
  // The event carries the 2 seconds already shown, so the text can differ afterwards only through
  // a tick. The release below sends 2 again for the same reason, and the next tick then gives 1s.
  send(kMicControl, {{u"btCtlMicOperType", DWORD(2)}, {u"wCurrentUserSpeakerTime", DWORD(2)}});
  state.OnCountdownTick();
  EXPECT_EQ(state.CountdownText(), QStringLiteral("2s")) << "a controlled microphone stops the clock";
  send(kMicControl, {{u"btCtlMicOperType", DWORD(4)}, {u"wCurrentUserSpeakerTime", DWORD(2)}});
  state.OnCountdownTick();
  EXPECT_EQ(state.CountdownText(), QStringLiteral("1s"));

  // The lesson ends while the countdown runs: the text goes at the next tick.
  send(kLessonEnded, {});
  EXPECT_EQ(enabled(), (Enabled{false, false, false, false}));
  EXPECT_EQ(state.RobCaption(), QStringLiteral("抢麦"));
  state.OnCountdownTick();
  EXPECT_TRUE(state.CountdownText().isEmpty());
  EXPECT_FALSE(state.CountdownRunning());

  // An order time of 9 would show as 9s if anybody were waiting; the user count of 0 keeps the
  // clock from starting.
  send(kMicTurn, {{u"wMicOrderTime", DWORD(9)}, {u"wRoomUserCount", DWORD(0)}});
  EXPECT_TRUE(state.CountdownText().isEmpty()) << "an empty queue shows no countdown";
  EXPECT_FALSE(state.CountdownRunning());
}

TEST_F(MicPanelStateTest, ModeAndTeacherEventsEnableTheTeachersButtons) {
  teacher = kOwnUin;
  // No room has been entered here: the mode event alone enables three buttons for the teacher, and
  // the mode button follows with kLessonJoined.
  send(kMicModeChanged, {{u"btMicMode", DWORD(1)}, {u"btTeachingFlag", DWORD(1)}});
  EXPECT_EQ(state.ModeText(), MicPanelState::kQueueMode);
  EXPECT_EQ(enabled(), (Enabled{false, true, true, true}));
  send(kMicModeChanged, {{u"btMicMode", DWORD(1)}, {u"btTeachingFlag", DWORD(0)}});
  EXPECT_EQ(enabled(), (Enabled{false, false, false, false})) << "no lesson running";
  send(kLessonJoined, {{u"dwTeacherUin", kOwnUin}});
  EXPECT_EQ(enabled(), (Enabled{true, true, true, true}));

  ComPtr<IBaseData> notice;
  ASSERT_TRUE(BaseData::CreateData(notice.Put()));
  (void)notice->SetDword(u"dwToTeacherUin", kOtherUin);
  (void)state.OnEvent(GroupNotice::kTeacherChanged, notice.get());
  // The look-up still names the own user as teacher, so the Uin in the notice decides. Rob is left
  // because it does not depend on teaching.
  EXPECT_EQ(enabled(), (Enabled{false, true, false, false}));
  (void)notice->SetDword(u"dwToTeacherUin", kOwnUin);
  (void)state.OnEvent(GroupNotice::kTeacherChanged, notice.get());
  EXPECT_EQ(enabled(), (Enabled{true, true, true, true}));

  // Operation 2 takes away the teacher's three buttons and leaves rob; operation 1 brings them
  // back and also asks for a new layout.
  send(kOwnAdminChanged, {{u"cOpType", DWORD(2)}});
  EXPECT_EQ(enabled(), (Enabled{false, true, false, false}));
  EXPECT_TRUE(send(kOwnAdminChanged, {{u"cOpType", DWORD(1)}}).relayout);
  EXPECT_EQ(enabled(), (Enabled{true, true, true, true}));

  send(kMicModeChanged, {{u"btMicMode", DWORD(0)}, {u"btTeachingFlag", DWORD(1)}});
  EXPECT_EQ(state.ModeText(), MicPanelState::kChairmanMode);
  EXPECT_EQ(enabled(), (Enabled{true, false, false, false}));
  // The same event enabled all four buttons in queue mode above, so the difference comes from the
  // mode alone.
  send(kLessonJoined, {{u"dwTeacherUin", kOwnUin}});
  EXPECT_EQ(enabled(), (Enabled{true, false, false, false})) << "chairman mode keeps the three off";
}

TEST_F(MicPanelStateTest, OwnLessonStateAndTakeOverDriveTheModeButton) {
  struct Case {
    DWORD teacherUin, teachingFlag;
    bool modeEnabled;
  };
  // The mode button needs both the own Uin as teacher and a teaching flag of exactly 1; a flag of
  // 2 does not count. The last row leaves the button off, which the take-over reply below starts
  // from.
  for (const Case& c : {Case{kOwnUin, 1, true}, Case{kOtherUin, 1, false}, Case{kOwnUin, 2, false}}) {
    send(kLessonState,
         {{u"dwTeacherUin", c.teacherUin}, {u"btTeachingFlag", c.teachingFlag}, {u"btMicMode", DWORD(0)}});
    EXPECT_EQ(state.Enabled(kModeButtonId), c.modeEnabled) << c.teacherUin << " " << c.teachingFlag;
    EXPECT_EQ(state.ModeText(), MicPanelState::kChairmanMode);
  }
  ComPtr<IBaseData> reply;
  ASSERT_TRUE(BaseData::CreateData(reply.Put()));
  (void)state.OnEvent(kTakeOverReplyEvent, reply.get());
  EXPECT_FALSE(state.Enabled(kModeButtonId)) << "a reply without its result is a failure";
  (void)reply->SetDword(u"dwRetCode", 0);
  (void)state.OnEvent(kTakeOverReplyEvent, reply.get());
  EXPECT_TRUE(state.Enabled(kModeButtonId));
  send(kLessonReread, {});
  EXPECT_FALSE(state.Enabled(kModeButtonId));
  // The new board text comes back in the effects of the call.
  EXPECT_EQ(send(kBoardChanged, {{u"strRoomBoard", QStringLiteral("新公告")}}).board, QStringLiteral("新公告"));
}

}  // namespace
