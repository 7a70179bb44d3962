// The tool bar's own video, its size menu, pop-out and class take-over, and its answers to
// the lecture-room and video-server events of its group.
#include <functional>

#include "teach_bar_fixture.h"
#include "testing/ui/scripted_menus.h"

namespace teachbar_testing {
namespace {

using VideoTest = TeachBarFixture;

// The first click starts the video and the second stops it. Only the stop by click sets the
// stopped-by-user mark, which later decides whether a room event may start the video again.
TEST_F(VideoTest, TeacherSwitchesTheOwnVideoAndTellsTheRoom) {
  teach();
  click(kVideoButton);
  EXPECT_TRUE(tool().IsVideoRunning());
  EXPECT_FALSE(tool().IsStoppedByUser());
  EXPECT_EQ(text(kVideoButton), u"停止视频"_s);
  EXPECT_TRUE(enabled(kSizeButton));
  EXPECT_EQ(tip(kSizeButton), u"设置捕抓视频的尺寸"_s);

  click(kVideoButton);
  EXPECT_FALSE(tool().IsVideoRunning());
  EXPECT_TRUE(tool().IsStoppedByUser());
  EXPECT_EQ(text(kVideoButton), u"开启视频"_s);
  EXPECT_FALSE(enabled(kSizeButton));
  EXPECT_EQ(tip(kSizeButton), u"开启视频后可设置尺寸"_s);

  EXPECT_EQ(fauxcam->calls, (QStringList{u"StartVideo"_s, u"StopVideo"_s}));
  // The second number is the switch, 1 for on and 2 for off; after it come the size type 1 and its
  // 394 by 248 pixels.
  EXPECT_EQ(group->requests, (QStringList{u"VideoOnOffNotify 3 1 1 394 248"_s, u"VideoOnOffNotify 3 2 1 394 248"_s}));
  // The replies of these requests change nothing and other groups' are not taken.
  EXPECT_EQ(group->lastCallback->OnResult(-3, kGroup, nullptr), S_OK);
  // S_FALSE means that the reply was not taken, because its group is not the bar's own.
  EXPECT_EQ(group->lastCallback->OnResult(-2, kGroup + 1, nullptr), S_FALSE);
}

TEST_F(VideoTest, SomeoneWhoIsNotTheTeacherSendsNoVideoRequests) {
  bar.ShowTeacherMode(true);
  // Teacher mode alone is not enough: with 999 as the teacher the video starts locally, but the
  // room is not told.
  tool().SetTeacherUin(999);
  click(kVideoButton);
  EXPECT_EQ(fauxcam->calls, QStringList{u"StartVideo"_s});
  EXPECT_TRUE(group->requests.isEmpty());
}

TEST_F(VideoTest, SizeMenuShowsTheStoredChoiceAndAppliesTheChosenSize) {
  // One round of the menu: the stored setting and the item it checks, the item chosen, and then
  // everything the choice may set off.
  struct Case {
    DWORD stored;
    UINT checked;
    const char16_t* regionText;
    UINT choice;
    QStringList fauxcamCalls;
    QStringList requests;
    QStringList received;
    std::vector<DWORD> writes;
    int flushes;
    BYTE type;
  };
  // Stored 1 and 2 check the fixed sizes; 3 and 0 both check the region item and give it the
  // longer text. Choosing a fixed size sets it, tells the room and the group window, and stores
  // it. Choosing the region only opens the selection. A choice of 0 is a menu closed without
  // choosing, so type 1 from the rebuilt mode stays.
  const Case cases[] = {
      // The size already set is sent again in full.
      {1,
       102,
       u"区域选择",
       102,
       {u"SetCaptureSize 1 394 248"_s},
       {u"VideoSizeNotify 3 1 394 248"_s},
       {u"2032 1"_s},
       {1},
       1,
       1},
      {2,
       103,
       u"区域选择",
       103,
       {u"SetCaptureSize 2 504 376"_s},
       {u"VideoSizeNotify 3 2 504 376"_s},
       {u"2032 2"_s},
       {2},
       1,
       2},
      {3, 104, u"区域选择 - 可修改", 104, {u"SelectRegion"_s}, {}, {}, {}, 0, 3},
      {0, 104, u"区域选择 - 可修改", 0, {}, {}, {}, {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Rebuilds the mode and so puts the type back to 1; the records are cleared after it, so that
    // only the menu's own effects are compared.
    teach();
    fauxcam->calls.clear();
    group->requests.clear();
    groupWindow.messages.clear();
    setting->writes.clear();
    setting->stored = c.stored;
    center->flushes = 0;
    testing_ui::ScriptedMenus menus;
    menus.choice = c.choice;
    // The size button is disabled as long as no video runs and a mouse click would not reach it,
    // so its command is sent directly.
    tool().SendMessage(WM_COMMAND, MAKEWPARAM(kSizeButton, BN_CLICKED), 0);
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{102, 103, 104}));
    // Also checks the two other items, so exactly one of the three may carry the mark.
    for (UINT id : {102u, 103u, 104u}) EXPECT_EQ((menus.find(id)->state & MF_CHECKED) != 0, id == c.checked) << id;
    EXPECT_EQ(menus.find(104)->text, QString::fromUtf16(c.regionText));
    CRect size;
    button(kSizeButton)->GetWindowRect(&size);
    EXPECT_EQ(menus.shown[0].at.x, size.left);
    // The menu opens at the button's left edge, one pixel below its rectangle.
    EXPECT_EQ(menus.shown[0].at.y, size.bottom + 1);
    EXPECT_EQ(fauxcam->calls, c.fauxcamCalls);
    EXPECT_EQ(group->requests, c.requests);
    EXPECT_EQ(received(), c.received);
    EXPECT_EQ(setting->writes, c.writes);
    // A stored size is written and flushed once; a region or a cancelled menu must cause neither.
    EXPECT_EQ(center->flushes, c.flushes);
    EXPECT_EQ(tool().VideoType(), c.type);
  }
}

TEST_F(VideoTest, PopOutGoesThroughTheGroupWindowAndComesBackThroughTheVideoModule) {
  bar.ShowListenerMode(false);
  click(kPopOutButton);
  EXPECT_TRUE(tool().IsPoppedOut());
  EXPECT_FALSE(enabled(kShrinkButton));
  EXPECT_EQ(tip(kPopOutButton), u"收起视频"_s);
  EXPECT_EQ(received(), QStringList{u"2031 0"_s});

  // The second click only asks the video module to close its window. The tool bar keeps its
  // popped-out state until OnVideoRestored, so the shrink button stays disabled in between.
  click(kPopOutButton);
  EXPECT_EQ(fauxcam->calls, QStringList{u"CloseZoom"_s});
  EXPECT_TRUE(tool().IsPoppedOut()) << "until the video module says it is back";

  tool().OnVideoRestored();
  EXPECT_FALSE(tool().IsPoppedOut());
  EXPECT_TRUE(enabled(kShrinkButton));
  EXPECT_EQ(tip(kPopOutButton), u"弹出视频"_s);
  // Still the one message from popping out: the way back sends none to the group window.
  EXPECT_EQ(received(), QStringList{u"2031 0"_s});
}

TEST_F(VideoTest, TakeOverStaysDisabledUntilTheOwnGroupsReply) {
  bar.ShowListenerMode(false);
  // Event 134 enables the button here although the user was not made a manager.
  EXPECT_EQ(room(134), S_OK);
  ASSERT_TRUE(enabled(kTakeOverButton));
  click(kTakeOverButton);
  click(kTakeOverButton);  // disabled: not sent twice
  EXPECT_EQ(group->requests, QStringList{u"AdmTakeOverLesson 3"_s});
  EXPECT_FALSE(enabled(kTakeOverButton));
  // The reply of another group must not release the button while the own request is still open.
  EXPECT_EQ(group->lastCallback->OnResult(-2, kGroup + 1, nullptr), S_FALSE);
  EXPECT_FALSE(enabled(kTakeOverButton));
  // Any outcome would do for enabling it again; even the negative result -3 gives the button back,
  // so the user can try once more.
  EXPECT_EQ(group->lastCallback->OnResult(-3, kGroup, nullptr), S_OK);
  EXPECT_TRUE(enabled(kTakeOverButton));

  // No request left: the button stays usable.
  hasGroup = false;
  click(kTakeOverButton);
  EXPECT_TRUE(enabled(kTakeOverButton));
  hasGroup = true;
  group->answer = E_FAIL;
  click(kTakeOverButton);
  EXPECT_TRUE(enabled(kTakeOverButton));
  // E_PENDING has the failure bit set like E_FAIL, but means that a reply will follow. The tool
  // bar has to tell the two apart, or the button would stay usable during an open request.
  group->answer = E_PENDING;
  click(kTakeOverButton);
  EXPECT_FALSE(enabled(kTakeOverButton));
}

TEST_F(VideoTest, ResetVideoButtonFollowsTheRightToOpenVideo) {
  teach();
  click(kVideoButton);
  // The first pass takes the right away and the second gives it back, starting from the state the
  // first one left.
  for (bool canOpen : {false, true}) {
    SCOPED_TRACE(canOpen);
    fauxcam->calls.clear();
    tool().ResetVideoButton(canOpen);
    EXPECT_EQ(fauxcam->calls, QStringList{u"StopPreview"_s});
    EXPECT_FALSE(tool().IsVideoRunning());
    EXPECT_EQ(tool().CanOpenVideo(), canOpen);
    EXPECT_EQ(text(kVideoButton), canOpen ? u"开启视频"_s : u"开始视频"_s);
    EXPECT_EQ(enabled(kVideoButton), canOpen);
    // The size button follows the right here and not the running video, unlike after a click that
    // stops the video, which disables it.
    EXPECT_EQ(enabled(kSizeButton), canOpen);
    EXPECT_EQ(tip(kSizeButton), canOpen ? u"设置捕抓视频的尺寸"_s : u"开启视频后可设置尺寸"_s);
  }
  hasFauxcam = false;
  // The second pass left the right at true, so a call that still took effect would turn it to
  // false.
  tool().ResetVideoButton(false);
  EXPECT_TRUE(tool().CanOpenVideo()) << "without the video service nothing changes";
}

TEST_F(VideoTest, VideoServerLoginEnablesTheVideoButtonWhateverItsOutcome) {
  // Listener mode is rebuilt for each event and starts with the video button disabled. Event 9
  // leaves it so; 7 and 8 both enable it.
  for (LONG event : {9, 7, 8}) {
    SCOPED_TRACE(event);
    bar.ShowListenerMode(false);
    for (IVideoEventSink* sink : CVecSink<IVideoEventSink>()) EXPECT_EQ(sink->OnVideoEvent(event), S_OK);
    EXPECT_EQ(enabled(kVideoButton), event != 9);
  }
}

TEST_F(VideoTest, EventsOfOtherGroupsOrAGoneWindowAreNotTaken) {
  bar.ShowListenerMode(false);
  // raise gives one result per registered sink, so the single S_FALSE says that the bar's sink was
  // asked and declined.
  EXPECT_EQ(raise(134, kGroup + 1, nullptr), std::vector<HRESULT>{S_FALSE});
  EXPECT_FALSE(enabled(kTakeOverButton));
  tool().DestroyWindow();
  // The result still has one entry: the sink is registered even after the tool bar's window is
  // gone, and has to decline the event of its own group.
  EXPECT_EQ(raise(134, kGroup, nullptr), std::vector<HRESULT>{S_FALSE});
}

TEST_F(VideoTest, RoomVideoSwitchesTheListenersVideoUnlessTheUserStoppedIt) {
  bar.ShowListenerMode(false);
  // The three lists carry the event's dw, bt and w keys. This event switches the video on with
  // size type 2, 504 by 376, for a user in the lesson.
  const auto on = [this] {
    return room(132, {{u"dwRoomUserStatus", 1}}, {{u"btOnOffFlag", 1}, {u"btVideoWindowType", 2}},
                {{u"wWindowWidth", 504}, {u"wWindowHeight", 376}});
  };
  EXPECT_EQ(on(), S_OK);
  EXPECT_TRUE(tool().IsVideoRunning());
  // The size is set before the start, so the video begins in the announced size.
  EXPECT_EQ(fauxcam->calls, (QStringList{u"SetSizeMode 2 504 376"_s, u"StartVideo"_s}));
  EXPECT_EQ(received(), QStringList{u"2032 2"_s});
  EXPECT_EQ(text(kVideoButton), u"停止视频"_s);
  EXPECT_TRUE(enabled(kVideoButton));

  // Flag 2 switches off, and the listener's button is disabled again, since without the room's
  // video there is nothing to start.
  EXPECT_EQ(room(132, {{u"dwRoomUserStatus", 1}}, {{u"btOnOffFlag", 2}}), S_OK);
  EXPECT_FALSE(tool().IsVideoRunning());
  EXPECT_EQ(text(kVideoButton), u"开始视频"_s);
  EXPECT_FALSE(enabled(kVideoButton));

  // The user's own stop holds: the size is taken over, the video stays off, the button usable.
  teach();
  fauxcam->calls.clear();
  click(kVideoButton);
  // The first click starts the video and this one stops it, which sets the mark the next event has
  // to respect.
  click(kVideoButton);
  ASSERT_TRUE(tool().IsStoppedByUser());
  fauxcam->calls.clear();
  EXPECT_EQ(on(), S_OK);
  EXPECT_FALSE(tool().IsVideoRunning());
  EXPECT_EQ(tool().VideoWidth(), 504);
  EXPECT_EQ(tool().VideoType(), 2);
  EXPECT_TRUE(fauxcam->calls.isEmpty());
  EXPECT_TRUE(enabled(kVideoButton));
  // A new teacher lifts it.
  EXPECT_EQ(room(0xFF48, {{u"dwRoomId", kRoom}, {u"dwTeacherUin", kSelf}, {u"dwToTeacherUin", 5}}), S_OK);
  EXPECT_FALSE(tool().IsStoppedByUser());

  // Users out of the lesson, and a missing video service.
  fauxcam->calls.clear();
  // A user outside the lesson still takes the event, so the result is S_OK, but no call reaches
  // the video module. The missing service below gives S_FALSE instead.
  EXPECT_EQ(room(132, {{u"dwRoomUserStatus", 0}}, {{u"btOnOffFlag", 1}}), S_OK);
  hasFauxcam = false;
  EXPECT_EQ(on(), S_FALSE);
  EXPECT_TRUE(fauxcam->calls.isEmpty());
}

TEST_F(VideoTest, AnnouncedVideoSizeIsStoredAndAppliedForUsersInTheLesson) {
  bar.ShowListenerMode(false);
  EXPECT_EQ(room(131, {{u"dwRoomUserStatus", 0}}, {{u"btVideoWindowType", 2}},
                 {{u"wWindowWidth", 504}, {u"wWindowHeight", 376}}),
            S_OK);
  // With status 0 the size is stored and remembered, but neither the video module nor the group
  // window hears of it; status 1 brings both.
  EXPECT_EQ(setting->writes, std::vector<DWORD>{2});
  EXPECT_EQ(tool().VideoHeight(), 376);
  EXPECT_TRUE(fauxcam->calls.isEmpty());
  EXPECT_TRUE(received().isEmpty());
  EXPECT_EQ(room(131, {{u"dwRoomUserStatus", 1}}, {{u"btVideoWindowType", 1}},
                 {{u"wWindowWidth", 394}, {u"wWindowHeight", 248}}),
            S_OK);
  EXPECT_EQ(fauxcam->calls, QStringList{u"SetSizeMode 1 394 248"_s});
  EXPECT_EQ(received(), QStringList{u"2032 1"_s});
}

TEST_F(VideoTest, TheTeachersLeavingStopsTheVideoAndLetsAManagerTakeOver) {
  makeManager();
  bar.ShowListenerMode(false);
  tool().SetTeacherUin(777);
  // who is the member that left. The status must be 1 for the leaving to count, and who must be
  // the known teacher.
  const auto left = [this](DWORD who, DWORD status) {
    return room(133, {{u"dwRoomUserStatus", status}, {u"dwRoomId", kRoom}, {u"dwGroupMemUin", who}});
  };
  EXPECT_EQ(left(777, 0), S_OK);
  EXPECT_EQ(left(555, 1), S_OK);
  EXPECT_FALSE(enabled(kTakeOverButton));
  EXPECT_TRUE(fauxcam->calls.isEmpty());
  EXPECT_EQ(left(777, 1), S_OK);
  EXPECT_TRUE(enabled(kTakeOverButton));
  // The stop is sent although this test never started a video, so it does not depend on the
  // running state.
  EXPECT_EQ(fauxcam->calls, QStringList{u"StopVideo"_s});
  EXPECT_EQ(text(kVideoButton), u"开始视频"_s);
  EXPECT_FALSE(enabled(kVideoButton));
  hasFauxcam = false;
  EXPECT_EQ(left(777, 1), S_FALSE);
}

TEST_F(VideoTest, RoomEventsMoveTheTakeOverButton) {
  struct Case {
    const char* name;
    bool manager;
    DWORD teacher;
    std::function<HRESULT()> event;
    bool enabledAfter;
  };
  // Each event is a function, so it is raised only after the case has set up the manager right,
  // the mode and the teacher. The rights event 122 and event 134 enable the button without the
  // manager right, and 122 does so only if no teacher is on the way.
  const Case cases[] = {
      {"administrator removed is the teacher", true, 777,
       [this] {
         return room(4, {{u"dwAdminUin", 777}}, {{u"cOpType", 2}});
       },
       true},
      {"administrator removed, not a manager", false, 777,
       [this] {
         return room(4, {{u"dwAdminUin", 777}}, {{u"cOpType", 2}});
       },
       false},
      {"administrator removed is someone else", true, 777,
       [this] {
         return room(4, {{u"dwAdminUin", 778}}, {{u"cOpType", 2}});
       },
       false},
      {"lesson joined without teacher", true, 777,
       [this] {
         return room(102, {{u"dwTeacherUin", 0}, {u"dwRoomId", kRoom}});
       },
       true},
      {"lesson joined with a teacher", true, 0,
       [this] {
         return room(102, {{u"dwTeacherUin", 777}, {u"dwRoomId", kRoom}});
       },
       false},
      {"own rights given while speaking", false, 777,
       [this] {
         return room(122, {{u"btMicStatus", 2}, {u"dwToTeacherUin", 0}}, {{u"cOpType", 1}});
       },
       true},
      {"own rights given, a teacher is coming", false, 777,
       [this] {
         return room(122, {{u"btMicStatus", 2}, {u"dwToTeacherUin", 9}}, {{u"cOpType", 1}});
       },
       false},
      {"teacher left", false, 777, [this] { return room(134); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // makeManager lasts beyond its case, so the list is emptied before each one.
    group->managers.clear();
    if (c.manager) makeManager();
    // The rebuilt button starts disabled, so a case that expects true shows that the event enabled
    // it.
    bar.ShowListenerMode(false);
    tool().SetTeacherUin(c.teacher);
    EXPECT_EQ(c.event(), S_OK);
    EXPECT_EQ(enabled(kTakeOverButton), c.enabledAfter);
  }

  // Rights taken while teaching, and a new teacher who is not the user, disable it again.
  makeManager();
  bar.ShowListenerMode(false);
  (void)room(134);
  // Event 134 has enabled the button just before, so the change to disabled can be seen.
  EXPECT_EQ(room(122, {}, {{u"cOpType", 2}, {u"btTeachingFlag", 1}}), S_OK);
  EXPECT_FALSE(enabled(kTakeOverButton));
  (void)room(134);
  // The new teacher is the user, so the button keeps its state; the number 4242 below is someone
  // else and disables it.
  EXPECT_EQ(room(0xFF48, {{u"dwToTeacherUin", kSelf}}), S_OK);
  EXPECT_TRUE(enabled(kTakeOverButton));
  EXPECT_EQ(room(0xFF48, {{u"dwToTeacherUin", 4242}}), S_OK);
  EXPECT_FALSE(enabled(kTakeOverButton));
}

TEST_F(VideoTest, LessonEventsKeepOrClearTheTeacher) {
  tool().SetTeacherUin(777);
  // The event has no teacher key at all. That differs from a key with value 0, which means that
  // the lesson has no teacher.
  EXPECT_EQ(room(102, {{u"dwRoomId", kRoom}}), S_OK);
  EXPECT_EQ(tool().TeacherUin(), 777u) << "a missing key keeps the teacher";

  // Leaving the lesson: the teacher's own bar forgets the teacher; everyone's video comes back.
  teach();
  click(kPopOutButton);
  click(kVideoButton);
  // Start and stop by click set the stopped-by-user mark, so that leaving the lesson has both it
  // and the pop-out to undo.
  click(kVideoButton);
  ASSERT_TRUE(tool().IsStoppedByUser());
  EXPECT_EQ(room(120, {}, {{u"btTeachingFlag", 1}}), S_OK);
  EXPECT_EQ(tool().TeacherUin(), 0u);
  EXPECT_EQ(tool().Caption(), u"课堂正在进行中 - "_s);
  EXPECT_FALSE(tool().IsStoppedByUser());
  EXPECT_FALSE(tool().IsPoppedOut());

  tool().SetTeacherUin(777);
  click(kPopOutButton);
  // Without the teaching flag the same event keeps teacher 777, but the popped-out video comes
  // back all the same.
  EXPECT_EQ(room(120), S_OK);
  EXPECT_EQ(tool().TeacherUin(), 777u);
  EXPECT_FALSE(tool().IsPoppedOut());
}

TEST_F(VideoTest, BuildingAModeClearsTheVideoStateWithoutTheVideoService) {
  bar.ShowListenerMode(false);
  (void)room(132, {{u"dwRoomUserStatus", 1}}, {{u"btOnOffFlag", 1}, {u"btVideoWindowType", 2}},
             {{u"wWindowWidth", 504}, {u"wWindowHeight", 376}});
  ASSERT_TRUE(tool().IsVideoRunning());
  // Drops the calls of the room event, so that the check at the end sees only what the change of
  // mode does.
  fauxcam->calls.clear();
  bar.ShowTeacherMode(false);
  EXPECT_FALSE(tool().IsVideoRunning());
  EXPECT_FALSE(tool().IsStoppedByUser());
  // The build goes back from type 2 with 504 by 376 to type 1 with 394 by 248. It clears only the
  // tool bar's own fields; no stop is sent to the video module.
  EXPECT_EQ(tool().VideoType(), 1);
  EXPECT_EQ(tool().VideoWidth(), 394);
  EXPECT_EQ(tool().VideoHeight(), 248);
  EXPECT_TRUE(fauxcam->calls.isEmpty());
}

}  // namespace
}  // namespace teachbar_testing
