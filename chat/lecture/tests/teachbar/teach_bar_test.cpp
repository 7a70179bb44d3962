// The teaching bar and its tool bar: creation, the three modes with their controls, the
// caption, the microphone mode, the commands to the group window, shrinking and drawing.
#include <functional>

#include <QCoreApplication>
#include <QImage>

#include "lookkit/drawing.h"
#include "port/ui/static.h"
#include "teach_bar_fixture.h"
#include "testing/stubs/platform_texts.h"

namespace teachbar_testing {
namespace {

using TeachBarTest = TeachBarFixture;

// COLORREF keeps red in the lowest byte, so 0xFCFBF4 reads as red F4, green FB, blue FC. Handing
// the number straight to QColor would swap red and blue.
QColor Colour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Goes through screen coordinates into the parent's client area, so the expected rectangles do not
// depend on where the top window stands.
CRect ClientRectOf(CWnd* window, CWnd* parent) {
  CRect rect;
  window->GetWindowRect(&rect);
  parent->ScreenToClient(&rect);
  return rect;
}

// Looks at direct children only, not at grandchildren. A widget without the property counts as id
// 0, so this is meaningful only for ids other than 0.
int CountChildren(CWnd& parent, int id) {
  int count = 0;
  for (QObject* child : parent.Widget()->children())
    if (auto* w = qobject_cast<QWidget*>(child); w && w->property("controlId").toInt() == id) ++count;
  return count;
}

// The bar is 214 pixels wide here (374 - 160), the number the tool bar positions further down are
// worked out from.
TEST_F(TeachBarTest, CreatedOverTheViewWithAHiddenToolBarWhoseSinksLeaveWithTheBar) {
  EXPECT_EQ(bar.GetDlgCtrlID(), int(kTeachBarId));
  EXPECT_EQ(bar.GetWindowText(), u"TeachBarWnd"_s);
  EXPECT_TRUE(bar.IsWindowVisible());
  EXPECT_EQ(ClientRectOf(&bar, &groupWindow), CRect(160, 60, 374, 84));
  EXPECT_EQ(tool().GetDlgCtrlID(), int(kToolBarId));
  EXPECT_EQ(tool().GetParent(), &bar);
  // isVisibleTo asks whether the tool bar would show if the bar did, so the answer is about its
  // own hidden flag and not about its parents.
  EXPECT_FALSE(tool().Widget()->isVisibleTo(bar.Widget()));
  EXPECT_EQ(tool().Mode(), TeachMode::None);
  // Exactly one sink in each list also means that nothing else in this process may be registered
  // while the test runs.
  EXPECT_EQ(CVecSink<IGroupRoomEventSink>().size(), 1u);
  EXPECT_EQ(CVecSink<IVideoEventSink>().size(), 1u);

  // The bar object lives on after this call, so the empty lists show that the sinks leave when the
  // window is destroyed and do not wait for the destructor.
  bar.DestroyWindow();
  EXPECT_TRUE(CVecSink<IGroupRoomEventSink>().empty());
  EXPECT_TRUE(CVecSink<IVideoEventSink>().empty());
}

// The state expected of one control right after its mode was built; the rectangle is in client
// coordinates of the tool bar.
struct ControlCase {
  UINT id;
  CRect rect;
  bool visible;
  bool enabled;
  const char16_t* text;
  const char16_t* tip;
};

// The cases run one after the other on the same bar, so each mode is built over the controls of
// the one before, which is what the duplicate check at the end of the loop needs.
TEST_F(TeachBarTest, EachModeMakesItsControlsAndOnlyThose) {
  struct ModeCase {
    const char* name;
    void (*show)(CTeachBarWnd&);
    TeachMode mode;
    int height;
    bool canOpenVideo;
    std::vector<ControlCase> controls;
  };
  // A case need not list every control of its mode: the second and fourth name just those that
  // differ from the case before them. The two teacher cases differ in which of the exit and end
  // buttons is visible, as both share the rectangle 174 to 229.
  const ModeCase cases[] = {
      {"listener",
       [](CTeachBarWnd& b) { b.ShowListenerMode(false); },
       TeachMode::Listener,
       30,
       false,
       {{kShrinkButton, {3, 3, 20, 23}, true, true, u"", u"收缩"},
        {kAskButton, {143, 3, 168, 24}, true, true, u"", u"举手申请话筒"},
        {kPopOutButton, {173, 3, 198, 24}, true, true, u"", u"弹出视频"},
        {kVideoButton, {25, 3, 80, 24}, true, false, u"开始视频", u""},
        {kTakeOverButton, {85, 3, 110, 24}, true, false, u"接管课堂", u"接管课堂"},
        {kExitButton, {200, 3, 225, 24}, true, true, u"", u"退出课堂"}}},
      {"listener, asking disabled",
       [](CTeachBarWnd& b) { b.ShowListenerMode(true); },
       TeachMode::Listener,
       30,
       false,
       {{kAskButton, {143, 3, 168, 24}, true, false, u"", u"举手申请话筒"}}},
      {"teacher with exit",
       [](CTeachBarWnd& b) { b.ShowTeacherMode(true); },
       TeachMode::Teacher,
       30,
       true,
       {{kShrinkButton, {3, 3, 20, 23}, true, true, u"", u"收缩"},
        {kSizeButton, {86, 3, 122, 24}, true, false, u"", u"开启视频后可设置尺寸"},
        {kPopOutButton, {138, 3, 160, 24}, true, true, u"", u"弹出视频"},
        {kMusicButton, {124, 3, 136, 24}, true, true, u"", u"播放音乐"},
        {kVideoButton, {25, 3, 80, 24}, true, true, u"开启视频", u""},
        {kEndLectureButton, {174, 3, 229, 24}, false, true, u"结束讲课", u""},
        {kExitButton, {174, 3, 229, 24}, true, true, u"退出课堂", u""}}},
      {"teacher with end",
       [](CTeachBarWnd& b) { b.ShowTeacherMode(false); },
       TeachMode::Teacher,
       30,
       true,
       {{kEndLectureButton, {174, 3, 229, 24}, true, true, u"结束讲课", u""},
        {kExitButton, {174, 3, 229, 24}, false, true, u"退出课堂", u""}}},
  };
  // Every id any of the modes may use, so that a control left over from an earlier mode is counted
  // too, even if the current case does not list it.
  const std::set<UINT> allIds = {kShrinkButton, kVideoButton, kSizeButton, kExitButton,     kEndLectureButton,
                                 kPopOutButton, kJoinText,    kAskButton,  kTakeOverButton, kMusicButton};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.show(bar);
    EXPECT_EQ(tool().Mode(), c.mode);
    EXPECT_EQ(tool().CanOpenVideo(), c.canOpenVideo);
    EXPECT_TRUE(tool().IsWindowVisible());
    // The left edge is the bar's width less 238: 214 - 238 = -24. With a width of 233 the right
    // edge is 209, 5 pixels short of the bar's end, so on this narrow bar the tool bar sticks out
    // on the left.
    EXPECT_EQ(ClientRectOf(&tool(), &bar), CRect(214 - 238, 2, 214 - 238 + 233, 2 + c.height));
    for (const ControlCase& control : c.controls) {
      SCOPED_TRACE(control.id);
      CButtonEx* b = button(control.id);
      // ASSERT leaves the test here, as the lines below would use a null button.
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(ClientRectOf(b, &tool()), control.rect);
      EXPECT_EQ(b->Widget()->isVisibleTo(tool().Widget()), control.visible);
      EXPECT_EQ(b->IsWindowEnabled(), control.enabled);
      EXPECT_EQ(text(control.id), QString::fromUtf16(control.text));
      EXPECT_EQ(tip(control.id), QString::fromUtf16(control.tip));
    }
    // Switching modes destroys the old controls first: no id ever exists twice.
    for (UINT id : allIds) EXPECT_LE(CountChildren(tool(), int(id)), 1) << id;
  }
  // The last case left teacher mode standing, so these buttons existed until now; they have to be
  // gone, not merely hidden.
  bar.ShowListenerMode(false);
  EXPECT_EQ(button(kSizeButton), nullptr);
  EXPECT_EQ(button(kEndLectureButton), nullptr);
  EXPECT_EQ(button(kMusicButton), nullptr);
}

// The tool bar is 28 pixels high in join mode and 30 in the listener and teacher modes; a resize
// must keep the height of the current mode.
TEST_F(TeachBarTest, JoinModeShowsTheCaptionAndTheLinkAt28PixelsAlsoAfterAResize) {
  testing_stubs::SetPlatformTexts({{u"JoinTeach"_s, u"加入课堂"_s}});
  // The name has to be known before the caption is made, since the caption contains it.
  names[777] = u"王老师"_s;
  tool().SetTeacherUin(777);
  bar.ShowJoinMode();
  EXPECT_EQ(tool().Mode(), TeachMode::Join);
  EXPECT_FALSE(tool().CanOpenVideo());
  EXPECT_EQ(tool().Caption(), u"王老师 老师正在讲课 - "_s);
  ASSERT_NE(tool().JoinText(), nullptr);
  EXPECT_EQ(tool().JoinText()->GetWindowText(), u"加入课堂"_s);
  EXPECT_EQ(ClientRectOf(tool().JoinText(), &tool()), CRect(151, 5, 208, 20));
  EXPECT_EQ(button(kShrinkButton), nullptr);

  bar.MoveWindow(0, 0, 400, 24);
  // 400 - 238 = 162 and 162 + 233 = 395; the bottom is 2 + 28 = 30.
  EXPECT_EQ(ClientRectOf(&tool(), &bar), CRect(162, 2, 395, 30));
  bar.ShowListenerMode(false);
  EXPECT_EQ(tool().JoinText(), nullptr);
  bar.MoveWindow(0, 0, 300, 24);
  // Back at 30 pixels: the bottom is 2 + 30 = 32, and the left edge is 300 - 238 = 62.
  EXPECT_EQ(ClientRectOf(&tool(), &bar), CRect(62, 2, 295, 32));
}

TEST_F(TeachBarTest, TheLinkJoinsTheClassAndOtherSendersOfItsMessageChangeNothing) {
  bar.ShowJoinMode();
  // 1234 does not identify the link, so the message is answered with 0 and no command goes out.
  EXPECT_EQ(tool().SendMessage(kMsgJoinLinkClicked, 1234, 0), 0);
  EXPECT_TRUE(received().isEmpty());
  QTest::mouseClick(tool().JoinText()->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  // The link sends the same command as the listener's exit button. 120008 does not fit into 16
  // bits: LOWORD would give 54472, so the id has to be taken from the whole value.
  EXPECT_EQ(received(), QStringList{u"WM_COMMAND 120008"_s});
}

TEST_F(TeachBarTest, CaptionShortensLongNamesAndOnlyAManagerMayTakeOverAClassWithoutTeacher) {
  // Three characters stay whole; of four, the first three are kept and followed by three dots.
  const struct {
    QString name;
    QString caption;
  } cases[] = {{u"张三丰"_s, u"张三丰 老师正在讲课 - "_s}, {u"欧阳老师"_s, u"欧阳老... 老师正在讲课 - "_s}};
  for (const auto& c : cases) {
    // Both names belong to the same number 42, so UpdateCaption has to look the name up on each
    // call and must not keep the first one.
    names[42] = c.name;
    tool().UpdateCaption(42);
    EXPECT_EQ(tool().Caption(), c.caption);
  }
  // The plain member has to come first, because makeManager is not undone between the passes.
  for (bool manager : {false, true}) {
    SCOPED_TRACE(manager);
    if (manager) makeManager();
    bar.ShowListenerMode(false);
    // 0 stands for no teacher: the caption then names nobody, and the take-over button depends on
    // the manager right alone.
    tool().UpdateCaption(0);
    EXPECT_EQ(tool().Caption(), u"课堂正在进行中 - "_s);
    EXPECT_EQ(enabled(kTakeOverButton), manager);
  }
}

TEST_F(TeachBarTest, MicrophoneModeMovesTheTeachersEndButtonAndTheListenersAskButton) {
  teach();
  // The order 1, 0, 2 makes the two buttons change places in both directions. Mode 0 shows the end
  // button; 1 and 2 show the exit button.
  for (BYTE mode : {BYTE(1), BYTE(0), BYTE(2)}) {
    tool().ApplyMicMode(mode);
    EXPECT_EQ(button(kExitButton)->Widget()->isVisibleTo(tool().Widget()), mode != 0) << int(mode);
    EXPECT_EQ(button(kEndLectureButton)->Widget()->isVisibleTo(tool().Widget()), mode == 0) << int(mode);
  }
  // Asking starts out disabled, so the enabled button after mode 0 is the work of ApplyMicMode and
  // not of the build.
  bar.ShowListenerMode(true);
  tool().ApplyMicMode(0);
  EXPECT_TRUE(enabled(kAskButton));
  tool().ApplyMicMode(1);
  EXPECT_FALSE(enabled(kAskButton));
  bar.ShowJoinMode();
  tool().ApplyMicMode(0);  // nothing to move
  EXPECT_EQ(button(kAskButton), nullptr);
}

TEST_F(TeachBarTest, ButtonsHandTheirCommandsToTheGroupWindow) {
  bar.ShowListenerMode(false);
  click(kAskButton);
  click(kExitButton);
  teach();
  // The exit and end buttons share one place, and mode 0 makes the end button the visible one,
  // ready for the click.
  tool().ApplyMicMode(0);
  click(kEndLectureButton);
  EXPECT_EQ(received(), (QStringList{u"WM_COMMAND 1126"_s, u"WM_COMMAND 120008"_s, u"WM_COMMAND 120010"_s}));
}

// A group window that answers a command by rebuilding the bar, as one that leaves or joins the
// class at once would: the clicked control goes while its click is being handled.
class RebuildingWindow final : public testing_ui::RecordingWindow {
 public:
  RebuildingWindow() : RecordingWindow({WM_COMMAND}) {}
  std::function<void()> onCommand;
  // The callback runs before the message is recorded, so the clicked control has already been
  // replaced when the base class gets the command, and the command is still counted.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && onCommand) onCommand();
    return RecordingWindow::WindowProc(message, wParam, lParam);
  }
};

TEST_F(TeachBarTest, TheGroupWindowMayRebuildTheBarWhileAControlsClickIsHandled) {
  // Declared before the bar, so the bar is destroyed first and its parent window outlives it.
  RebuildingWindow window;
  window.MoveWindow(0, 0, 500, 300);
  window.ShowWindow(SW_SHOW);
  CTeachBarWnd rebuilt(Links());
  ASSERT_TRUE(rebuilt.Create(&window, CRect(160, 60, 374, 84)));
  rebuilt.ShowJoinMode();
  // Set only after the bar is in join mode; the click on the link then replaces the link with the
  // listener's controls from inside its own handler.
  window.onCommand = [&rebuilt] { rebuilt.ShowListenerMode(false); };
  QTest::mouseClick(rebuilt.ToolBar()->JoinText()->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_EQ(rebuilt.ToolBar()->Mode(), TeachMode::Listener);
  window.onCommand = [&rebuilt] { rebuilt.ShowJoinMode(); };
  QTest::mouseClick(rebuilt.ToolBar()->Button(kExitButton)->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(rebuilt.ToolBar()->Mode(), TeachMode::Join);
  // Qt puts off deleteLater until control is back in the event loop. Running those deletions here
  // brings any late trouble with the replaced controls into this test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // One command for each of the two clicks: the rebuilding neither loses nor repeats one.
  EXPECT_EQ(window.messages.size(), 2u);
}

TEST_F(TeachBarTest, ShrinkingTogglesUnlessTheVideoIsPoppedOutAndWorksWithoutTheVideoService) {
  bar.ShowListenerMode(false);
  click(kShrinkButton);
  EXPECT_FALSE(tool().IsExpanded());
  EXPECT_EQ(tip(kShrinkButton), u"展开"_s);
  // While the video module reports a zoomed video, the click is ignored and the bar stays shrunk.
  fauxcam->zoomed = 1;
  click(kShrinkButton);
  EXPECT_FALSE(tool().IsExpanded());
  fauxcam->zoomed = 0;
  // Without the service there is no zoom state to ask for, and the click has to work as if nothing
  // were popped out.
  hasFauxcam = false;
  click(kShrinkButton);
  EXPECT_TRUE(tool().IsExpanded());
  EXPECT_EQ(tip(kShrinkButton), u"收缩"_s);
  // Three clicks but two messages, as the ignored one sends none. The value is 0 both for
  // shrinking and for expanding, so it does not tell the direction.
  EXPECT_EQ(received(), (QStringList{u"2030 0"_s, u"2030 0"_s}));
}

TEST_F(TeachBarTest, BarOperationsReachTheirButtonsAndSkipMissingOnes) {
  // Passing this part means getting through the three calls without a button to act on.
  bar.ShowJoinMode();
  bar.EnableExitButton(false);
  bar.EnableVideoButton(true);
  bar.SetAskTip(u"取消举手"_s);  // none of them exists in join mode

  bar.ShowListenerMode(false);
  bar.EnableExitButton(false);
  EXPECT_FALSE(enabled(kExitButton));
  bar.EnableVideoButton(true);
  EXPECT_TRUE(enabled(kVideoButton));
  bar.SetAskTip(u"取消发言"_s);
  EXPECT_EQ(tip(kAskButton), u"取消发言"_s);

  // A manager may take over a listened class that has no teacher.
  bar.SetGroupId(kGroup);
  // Three steps change one condition at a time: not a manager, then a manager with teacher 888,
  // then a manager without a teacher. SetGroupId is called after each change because it is the
  // call that has to set the button.
  EXPECT_FALSE(enabled(kTakeOverButton));
  makeManager();
  tool().SetTeacherUin(888);
  bar.SetGroupId(kGroup);
  EXPECT_FALSE(enabled(kTakeOverButton));
  tool().SetTeacherUin(0);
  bar.SetGroupId(kGroup);
  EXPECT_TRUE(enabled(kTakeOverButton));
}

TEST_F(TeachBarTest, StripColourFollowsTheModeAndTheShrunkBar) {
  // Above the tool bar, right of the promotional line.
  bar.MoveWindow(0, 0, 400, 24);
  // The tool bar begins at y = 2, so row 1 lies above it and shows the bar's own background. The
  // picture is taken anew on each call.
  const auto stripAt = [this] { return bar.Widget()->grab().toImage().pixelColor(100, 1); };
  EXPECT_EQ(stripAt(), Colour(0xFCFBF4));
  bar.ShowListenerMode(false);
  EXPECT_EQ(stripAt(), Colour(0xF6F2E3));
  click(kShrinkButton);
  EXPECT_EQ(stripAt(), Colour(0xFCFBF4));
  // Expands the bar again, so that the lighter colour in the next check comes from join mode and
  // not from the shrunk state.
  click(kShrinkButton);
  bar.ShowJoinMode();
  EXPECT_EQ(stripAt(), Colour(0xFCFBF4));
  bar.ShowTeacherMode(true);
  EXPECT_EQ(stripAt(), Colour(0xF6F2E3));
  // Teacher mode has just drawn the darker strip, so the lighter one here follows from hiding the
  // tool bar.
  bar.ShowToolBar(SW_HIDE);
  EXPECT_EQ(stripAt(), Colour(0xFCFBF4));
  EXPECT_FALSE(tool().IsWindowVisible());
}

TEST_F(TeachBarTest, ToolBarDrawsItsThreeBackgroundPiecesStretched) {
  bar.MoveWindow(0, 0, 400, 24);
  bar.ShowListenerMode(false);
  const QImage drawn = tool().Widget()->grab().toImage();
  const QImage left(lookkit::SkinPath(u"Chat\\Teach\\BackgroundL.bmp"_s));
  const QImage centre(lookkit::SkinPath(u"Chat\\Teach\\BackgroundC.bmp"_s));
  const QImage right(lookkit::SkinPath(u"Chat\\Teach\\BackgroundR.bmp"_s));
  // A bitmap that could not be loaded has to end the test here, since the pixel comparisons below
  // would mean nothing.
  ASSERT_FALSE(left.isNull() || centre.isNull() || right.isNull());
  EXPECT_EQ(drawn.pixelColor(0, 15), left.pixelColor(0, 15));
  // The tool bar is 233 pixels wide, so columns 0 and 232 are its outer edges and belong to the
  // side pieces. Column 130 lies in the stretched middle and has no column of the same number to
  // compare with, so column 1 stands for the piece.
  EXPECT_EQ(drawn.pixelColor(130, 15), centre.pixelColor(1, 15));
  EXPECT_EQ(drawn.pixelColor(232, 15), right.pixelColor(right.width() - 1, 15));
}

}  // namespace
}  // namespace teachbar_testing
