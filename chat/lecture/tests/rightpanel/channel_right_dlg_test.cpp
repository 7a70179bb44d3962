// The right panel as a window: its layout for managers and members, the expand and search
// buttons, the lecture events reaching its buttons through the core, the countdown timer and
// the room tabs switching the side bar's pages.
#include <gtest/gtest.h>

#include <optional>

#include <QFontMetrics>
#include <QWidget>

#include "common/vec_sink.h"
#include "interfaces/room_events.h"
#include "model/lecture_events.h"
#include "port/ui/drawn_texts.h"
#include "port/ui/gdi.h"
#include "rightpanel/channel_right_dlg.h"
#include "sidebar/chat_side_bar.h"
#include "testing/login/login_fakes.h"
#include "testing/manual_clock.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "tree/room_tree_wnd.h"

using namespace Qt::StringLiterals;
using namespace lecture;

namespace {

constexpr DWORD kGroup = 500;
constexpr DWORD kSelf = 10000;

// Sets up a window panel inside a host window, with the group's data held in the shared test
// state. Each test calls open first, then sends commands, timer messages or lecture events and
// reads positions, captions and visibility back.
class ChannelRightDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_login::StatusState().status->selfStatus = 1;
    ASSERT_TRUE(host.CreateEx(0, {}, u"host"_s, WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 600}, nullptr, 0));
  }
  void TearDown() override {
    // The panel goes before the group entry it was built on, and before the host, which lives
    // until the fixture itself is destroyed.
    panel.reset();
    testing_ui::State().groups.clear();
  }
  // The group has to be stored before the panel is created, since ownership decides the layout and
  // the notice fills the announcement. A second call replaces the panel; the new one is built
  // before the old one is destroyed.
  CChannelRightDlg& open(bool manager) {
    testing_ui::UiState::Group group;
    group.name = u"讲堂"_s;
    group.members = {kSelf, 10001};
    group.owner = manager ? kSelf : 10001;
    group.notice = u"周五开课"_s;
    testing_ui::State().groups[kGroup] = group;
    panel = std::make_unique<CChannelRightDlg>(kGroup, 1);
    EXPECT_TRUE(panel->CreatePanel(&host));
    // The width of 260 and the height of 500 are the basis of the positions the tests expect.
    panel->MoveWindow(0, 0, 260, 500);
    return *panel;
  }
  // Positions pass through screen coordinates, so the result is relative to the panel and not to
  // the host.
  CRect rectOf(CWnd& child) const {
    CRect rect;
    child.GetWindowRect(&rect);
    panel->ScreenToClient(&rect);
    return rect;
  }
  // Takes the way through the registered sinks instead of calling the panel, so a panel that
  // failed to register would miss the event.
  static void Broadcast(DWORD event, DWORD group, IBaseData* data) {
    for (IGroupRoomEventSink* sink : CVecSink<IGroupRoomEventSink>()) (void)sink->OnGroupRoomEvent(event, group, data);
  }

  // The order of these members matters: the core and the clock exist before any window is made and
  // go after the last one.
  testing_ui::UiCore core{kSelf};
  testing_support::ScopedManualClock clock;
  CWnd host;
  std::unique_ptr<CChannelRightDlg> panel;
};

TEST_F(ChannelRightDlgTest, ManagersGetThreeButtonsAndMembersOnlyTheRobButtonAtTheRightEnd) {
  for (const bool manager : {true, false}) {
    SCOPED_TRACE(manager);
    CChannelRightDlg& p = open(manager);
    EXPECT_EQ(p.Announcement().BoardText(), u"周五开课"_s);
    EXPECT_EQ(rectOf(p.Announcement()).Height(), 115);
    const CRect rob = rectOf(p.Button(kRobButtonId));
    // The announcement takes 115 pixels, and the row of buttons starts two pixels below it, at
    // 117. For members the rob button begins at 260 - 33 = 227; for managers it is at 103,
    // following the mode button at 58.
    EXPECT_EQ(rob.top, 117);
    EXPECT_EQ(rob.left, manager ? 103 : 260 - 33);
    // A member's panel still has this button, with no width, so looking it up works for both kinds
    // of user.
    EXPECT_EQ(rectOf(p.Button(kForbidButtonId)).Width(), manager ? 55 : 0);
    EXPECT_EQ(rectOf(p.Button(kModeButtonId)).left, 58);
    EXPECT_EQ(p.SideBarRect(), CRect(0, 117 + 47, 260, 500));
    // No lesson state has arrived yet, so the buttons stay disabled for managers too.
    for (UINT id : {kModeButtonId, kRobButtonId, kForbidButtonId, kControlButtonId})
      EXPECT_FALSE(p.Button(id).IsWindowEnabled()) << id;
  }
}

TEST_F(ChannelRightDlgTest, ExpandAndSearchButtonsMoveTheRowsAndTheSideBar) {
  CChannelRightDlg& p = open(true);
  // Both commands are toggles: sending one again brings back the earlier layout, as the second
  // half of the test checks.
  p.SendMessage(WM_COMMAND, kExpandButtonId, 0);
  EXPECT_TRUE(p.AnnouncementHidden());
  EXPECT_FALSE(p.Announcement().IsWindowVisible());
  EXPECT_EQ(rectOf(p.Button(kRobButtonId)).top, 2) << "the row moves up below the panel's top";
  p.SendMessage(WM_COMMAND, kSearchButtonId, 0);
  EXPECT_TRUE(p.SearchShown());
  // With the announcement hidden the row is at 2 and takes 47 pixels, so the box runs from 49 to
  // 91 and the side bar starts at 91, which is 2 + 89.
  EXPECT_EQ(rectOf(p.SearchBox()), CRect(0, 2 + 47, 260, 2 + 47 + 42));
  EXPECT_EQ(p.SideBarRect().top, 2 + 89);
  p.SendMessage(WM_COMMAND, kSearchButtonId, 0);
  EXPECT_EQ(rectOf(p.SearchBox()).Height(), 0) << "the hidden box keeps its window";
  p.SendMessage(WM_COMMAND, kExpandButtonId, 0);
  EXPECT_EQ(rectOf(p.Button(kRobButtonId)).top, 117);
}

TEST_F(ChannelRightDlgTest, RoomEventsOfItsGroupSetCaptionsButtonsAndTheCountdown) {
  CChannelRightDlg& p = open(true);
  const auto entered = MakeLectureEvent(LectureEvent::kRoomLesson, {{u"btMicMode", DWORD(1)},
                                                                    {u"btMicStatus", DWORD(3)},
                                                                    {u"dwRoomUserStatus", DWORD(1)},
                                                                    {u"strRoomBoard", u"房间公告"_s}});
  // The direct call lets the test see the answer 1 for another group; the captions must still be
  // those from before any lesson.
  EXPECT_EQ(p.OnRoomEvt(LectureEvent::kRoomLesson, kGroup + 1, entered.get()), 1);
  EXPECT_EQ(p.Button(kForbidButtonId).GetWindowText(), u"禁止抢麦"_s) << "another group's room changes nothing";
  // The same data now arrives for the own group: the forbid button changes to the opposite
  // caption, the buttons come to life and the room's board replaces the group notice.
  Broadcast(LectureEvent::kRoomLesson, kGroup, entered.get());
  EXPECT_EQ(p.Button(kForbidButtonId).GetWindowText(), u"允许抢麦"_s);
  EXPECT_EQ(p.Button(kControlButtonId).GetWindowText(), u"放麦"_s);
  EXPECT_TRUE(p.Button(kForbidButtonId).IsWindowEnabled());
  EXPECT_EQ(p.Announcement().BoardText(), u"房间公告"_s);

  p.SendMessage(WM_COMMAND, kRobButtonId, 0);
  EXPECT_FALSE(p.Button(kRobButtonId).IsWindowEnabled()) << "disabled until the guard runs out";
  // Timer messages are sent by hand, so the guard runs out without any waiting.
  p.SendMessage(WM_TIMER, kRobGuardTimer, 0);
  EXPECT_TRUE(p.Button(kRobButtonId).IsWindowEnabled());

  Broadcast(LectureEvent::kMicControl, kGroup,
            MakeLectureEvent(LectureEvent::kMicControl,
                             {{u"btCtlMicOperType", DWORD(4)}, {u"wCurrentUserSpeakerTime", DWORD(0)}})
                .get());
  Broadcast(
      LectureEvent::kMicTurn, kGroup,
      MakeLectureEvent(LectureEvent::kMicTurn, {{u"wMicOrderTime", DWORD(2)}, {u"wRoomUserCount", DWORD(1)}}).get());
  // The turn grants two seconds. The first tick leaves one, the second ends the countdown and
  // clears its text.
  EXPECT_EQ(p.MicState().CountdownText(), u"2s"_s);
  p.SendMessage(WM_TIMER, kCountdownTimer, 0);
  p.SendMessage(WM_TIMER, kCountdownTimer, 0);
  EXPECT_TRUE(p.MicState().CountdownText().isEmpty());
  EXPECT_FALSE(p.MicState().CountdownRunning());
}

// Fonts here are taller than the skin's twelve pixels: the mode text's rectangle holds its
// measured line and lies within the 21-pixel strip (the announcement hidden).
TEST_F(ChannelRightDlgTest, TheModeTextShowsWhole) {
  CChannelRightDlg& p = open(true);
  Broadcast(LectureEvent::kRoomLesson, kGroup,
            MakeLectureEvent(LectureEvent::kRoomLesson, {{u"btMicMode", DWORD(0)}, {u"btMicStatus", DWORD(0)}}).get());
  ASSERT_EQ(p.MicState().ModeText(), MicPanelState::kChairmanMode);
  p.SendMessage(WM_COMMAND, kExpandButtonId, 0);
  ASSERT_TRUE(p.AnnouncementHidden());
  // The same font is built again to measure the text, because the real height depends on the fonts
  // installed.
  CFont panelFont;  // the panel's twelve-pixel 宋体
  (void)panelFont.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  const QFontMetrics metrics(panelFont.GetQFont());
  // Recording is switched on just around the grab, which forces a paint, and off again before the
  // first ASSERT. A failing test thus cannot leave it on for those that follow.
  port::ui::RecordDrawnTexts(true);
  (void)p.Widget()->grab();
  // Stays empty when the text was never drawn, which is told apart from a text drawn in too small
  // a rectangle.
  std::optional<QRect> mode;
  for (const port::ui::DrawnText& text : port::ui::DrawnTexts(p.Widget()))
    if (text.text == MicPanelState::kChairmanMode) mode = text.rect;
  port::ui::RecordDrawnTexts(false);
  ASSERT_TRUE(mode.has_value());
  EXPECT_GE(mode->height(), metrics.height());
  EXPECT_GE(mode->width(), metrics.horizontalAdvance(MicPanelState::kChairmanMode));
  EXPECT_GE(mode->top(), 0);
  // QRect counts its bottom as top + height - 1, so this is the last pixel row the text may touch.
  EXPECT_LE(mode->bottom(), 21);
}

TEST_F(ChannelRightDlgTest, RoomTabsSwitchBetweenTheRoomTreeAndTheQueue) {
  CChannelRightDlg& p = open(true);
  p.ShowPage(talkpane::kSidePageMembers);
  // The queue page is asked for last, yet it must not come to the front; which of the two shows is
  // up to the room tabs.
  p.ShowPage(talkpane::kSidePageLectureMembers);
  ASSERT_NE(p.RoomTree(), nullptr);
  CWnd* tree = p.SideBar()->Page(talkpane::kSidePageMembers);
  CWnd* queue = p.SideBar()->Page(talkpane::kSidePageLectureMembers);
  ASSERT_NE(queue, nullptr);
  EXPECT_TRUE(tree->IsWindowVisible());
  EXPECT_FALSE(queue->IsWindowVisible()) << "the queue waits behind the room tree";
  (void)p.RoomTabs().SelectItemByID(kQueueTab);
  EXPECT_FALSE(tree->IsWindowVisible());
  EXPECT_TRUE(queue->IsWindowVisible());
  (void)p.RoomTabs().SelectItemByID(kHallTab);
  EXPECT_TRUE(tree->IsWindowVisible());
  EXPECT_FALSE(queue->IsWindowVisible());
}

// The gift tabs and the gift strip are made with the panel and stay hidden; the strip's button
// draws on its own colour.
TEST_F(ChannelRightDlgTest, GiftTabsAndStripAreMadeHidden) {
  CChannelRightDlg& p = open(false);
  // The panel itself has to be visible, or the tabs and the strip would count as hidden just
  // because their parent is.
  p.ShowWindow(SW_SHOW);
  CTabCtrlX& tabs = p.GiftTabs();
  // Comparing addresses shows that the tabs are a real child window with this number, not merely a
  // member of the panel.
  ASSERT_EQ(p.GetDlgItem(int(kGiftTabsId)), &tabs);
  EXPECT_FALSE(tabs.IsWindowVisible());
  ASSERT_EQ(tabs.GetItemCount(), 1);
  EXPECT_EQ(tabs.GetSelectedItemID(), int(kHotGiftsTab));

  CChannelRightGiftDlg& strip = p.GiftStrip();
  ASSERT_TRUE(strip.GetSafeHwnd());
  EXPECT_EQ(strip.GetParent(), &p);
  EXPECT_FALSE(strip.IsWindowVisible());
  ASSERT_EQ(strip.GetDlgItem(int(kGiftStripButtonId)), &strip.GiftButton());
  CDC dc;
  // The colour handler is called directly with a fresh device context, so no painting is needed.
  // It has to return the brush and also set the background colour of the context; in a COLORREF,
  // 0x00FFFF is full red and green without blue, which is yellow.
  const CBrush* brush = strip.OnCtlColor(&dc, &strip.GiftButton(), CTLCOLOR_BTN);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->colour, COLORREF(0x00FFFF));
  EXPECT_EQ(dc.GetBkColor(), COLORREF(0x00FFFF));
}

}  // namespace
