// The manager over the real main window: its calls reach the window's views, the own card's
// timers and the edge docking.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "../window/fake_main_services.h"
#include "../window/recording_panels.h"
#include "manager/main_window_host.h"
#include "manager_fakes.h"
#include "testing/manual_clock.h"
#include "window/homedeck_dlg.h"

namespace manager_test {
namespace {

using homedeck::EdgeDock;

// Drives a real CHomedeckDlg through the manager and reads the outcome from the window, its dock
// and the records behind its services and panels. The constructor builds the window, keeps a plain
// pointer to it and hands ownership to the host inside the harness. A test then starts the
// harness, signed in or not, places window and mouse relative to the primary screen's available
// area, and calls the manager. Time passes on a manual clock, so a test must advance it before a
// card or docking timer can act.
class ManagerMainWindowTest : public ::testing::Test {
 protected:
  ManagerMainWindowTest() {
    auto owned = std::make_unique<CHomedeckDlg>(std::make_unique<window_test::FakeMainServices>(state),
                                                std::make_unique<window_test::RecordingPanels>(panes));
    // Taken before the move below empties the owning pointer; it must not be used after the
    // harness has released the window.
    window = owned.get();
    harness = std::make_unique<Harness>(QStringList{u"zv"_s}, homedeck::NewMainWindowHost(std::move(owned)));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // CRect takes edges, not a size: an area at x 0 that is 1920 wide gets right 1920, one past
    // the last column. That is why the tests use bottom - 1 for the last row inside.
    area = CRect(available.x(), available.y(), available.x() + available.width(), available.y() + available.height());
  }
  CRect windowRect() const {
    CRect rect;
    window->GetWindowRect(&rect);
    return rect;
  }
  // One resting tick with the mouse over the window ends the start-up hold; then the mouse
  // goes away.
  void endHold() {
    QCursor::setPos(windowRect().left + 10, windowRect().top + 10);
    // The tick has to run while the mouse is still inside the window, so the mouse is moved away
    // after this and not before.
    timers->advance(200);
    QCursor::setPos(area.left, area.bottom - 1);
  }
  // Ticks timer 902 until the dock leaves its present state; false when it does not within
  // two seconds.
  bool tickUntilStateChanges() {
    const int start = window->Dock().GetState();
    // Small steps make the loop stop within 5 ms of the change. One long advance could run through
    // the slide and on into the hidden state, and the caller could not check the state between.
    for (int ms = 0; ms < 2000 && window->Dock().GetState() == start; ms += 5) timers->advance(5);
    return window->Dock().GetState() != start;
  }
  bool staysOnTop() const { return window->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

  // Declared first, so the manual clock is in place before the window is made and goes only after
  // the harness has destroyed it.
  testing_support::ScopedManualClock timers;
  std::shared_ptr<window_test::ServiceState> state = std::make_shared<window_test::ServiceState>();
  std::shared_ptr<window_test::PanelRecord> panes = std::make_shared<window_test::PanelRecord>();
  CHomedeckDlg* window = nullptr;
  std::unique_ptr<Harness> harness;
  CRect area;
};

TEST_F(ManagerMainWindowTest, SignInAndOutSwitchTheWindowsViews) {
  harness->start();
  // The main window is made at the sign-in; the sign-in's status lines before it go nowhere.
  ASSERT_EQ(harness->manager->SetStatusLine(u"10000"_s), S_OK);
  ASSERT_EQ(harness->manager->HideProgressPanel(), S_OK);
  // The CHomedeckDlg object exists since the constructor; what is absent until the sign-in is its
  // window handle.
  EXPECT_FALSE(window->GetSafeHwnd());

  ASSERT_EQ(harness->manager->EnterMainWindow(), S_OK);
  ASSERT_TRUE(window->GetSafeHwnd());
  EXPECT_TRUE(window->m_bSignedIn);
  EXPECT_TRUE(window->IsWindowVisible());
  (void)harness->manager->HideProgressPanel();
  // isHidden() reads the widget's own hidden flag, so a panel that is merely inside an invisible
  // parent would not pass.
  EXPECT_TRUE(window->FindChildById(homedeck::kIdProgress)->Widget()->isHidden());

  ASSERT_EQ(harness->manager->LogoutToLogin(), S_OK);
  EXPECT_FALSE(window->m_bSignedIn);
  EXPECT_TRUE(window->m_bMiddleImage);
  ASSERT_EQ(harness->manager->SetStatusLine(u"10000"_s), S_OK);
  // The same call that had no window to reach before the sign-in now arrives, because signing out
  // keeps the main window.
  EXPECT_EQ(window->FindChildById(homedeck::kIdStatusLine)->GetWindowText(), u"10000"_s);
}

// Buddy information and display-setting changes reach the buddy list through the panes;
// only code 3 asks for a repaint.
TEST_F(ManagerMainWindowTest, FolderExpansionAndRepaintReachTheBuddyList) {
  harness->start(true);
  EXPECT_EQ(harness->manager->ExpandDefaultFolders(), S_OK);
  EXPECT_EQ(panes->folderExpansions, 1);
  (void)harness->manager->RepaintContactList(1);
  EXPECT_EQ(panes->contactListRepaints, 0);
  (void)harness->manager->RepaintContactList(3);
  EXPECT_EQ(panes->contactListRepaints, 1);
}

TEST_F(ManagerMainWindowTest, OwnCardHoverRunsTheWindowsCardTimers) {
  harness->start(true);
  QCursor::setPos(area.left, area.top);
  (void)harness->manager->HoverOwnCard(1, 0);
  timers->advance(300);
  ASSERT_TRUE(window->Panels().OwnCardVisible());
  EXPECT_EQ(panes->cardUin, state->self);
  (void)harness->manager->HoverOwnCard(0, 1);
  // No time is advanced here: a second argument of 1 hides the card at once instead of starting
  // the hide delay.
  EXPECT_FALSE(window->Panels().OwnCardVisible());
}

TEST_F(ManagerMainWindowTest, AutoHideSwitchStartsTheDockAndStoppingItPutsTheWindowBack) {
  harness->start(true);
  // The top edge lies exactly on the area's top, which makes the dock slide upwards; the offset of
  // 40 keeps the window off the left edge.
  window->MoveWindow(area.left + 40, area.top, windowRect().Width(), windowRect().Height());
  const CRect docked = windowRect();
  QCursor::setPos(area.left, area.bottom - 1);
  timers->advance(1000);
  EXPECT_EQ(window->Dock().GetState(), EdgeDock::Normal);  // the setting is off: nothing ticks

  ASSERT_EQ(harness->manager->ApplyAutoHide(1), S_OK);
  endHold();
  ASSERT_TRUE(tickUntilStateChanges());
  ASSERT_EQ(window->Dock().GetState(), EdgeDock::SlidingUpOut);
  ASSERT_TRUE(tickUntilStateChanges());
  ASSERT_EQ(window->Dock().GetState(), EdgeDock::HiddenTop);
  // The hidden window keeps a strip on the screen: with bottom at 3, rows 0 to 2 still show.
  EXPECT_EQ(windowRect().bottom, 3);

  ASSERT_EQ(harness->manager->ApplyAutoHide(0), S_OK);
  EXPECT_EQ(windowRect(), docked);
  // Switching off moves the window back but leaves the dock's state value as it was, unlike the
  // switch-off during a slide tested next.
  EXPECT_EQ(window->Dock().GetState(), EdgeDock::HiddenTop);
  EXPECT_FALSE(window->AutoHideTimerStarted());
}

TEST_F(ManagerMainWindowTest, AutoHideSwitchedOffDuringASlideLeavesTheWindowUsableInPlace) {
  harness->start(true);
  window->MoveWindow(area.left + 40, area.top, windowRect().Width(), windowRect().Height());
  const CRect docked = windowRect();
  (void)harness->manager->ApplyAutoHide(1);
  endHold();
  ASSERT_TRUE(tickUntilStateChanges());
  timers->advance(10);  // two steps of the slide
  ASSERT_EQ(window->Dock().GetState(), EdgeDock::SlidingUpOut);
  // The window is disabled while it slides, so stopping halfway has to enable it again as well as
  // restore its place.
  ASSERT_FALSE(window->IsWindowEnabled());

  ASSERT_EQ(harness->manager->ApplyAutoHide(0), S_OK);
  EXPECT_EQ(windowRect(), docked);
  EXPECT_TRUE(window->IsWindowEnabled());
  EXPECT_EQ(window->Dock().GetState(), EdgeDock::Normal);
  EXPECT_FALSE(window->AutoHideTimerStarted());
}

TEST_F(ManagerMainWindowTest, TrayOpenBringsAWindowHiddenAtTheRightEdgeBackOnTheScreen) {
  const LONG screenWidth = GetSystemMetrics(SM_CXSCREEN);
  harness->start(true);
  // Sticking out over the right edge of the screen.
  window->MoveWindow(area.right - 300, area.top + 10, windowRect().Width(), windowRect().Height());
  const CRect before = windowRect();
  (void)harness->manager->ApplyAutoHide(1);
  endHold();
  ASSERT_TRUE(tickUntilStateChanges());
  ASSERT_EQ(window->Dock().GetState(), EdgeDock::SlidingRightOut);
  ASSERT_TRUE(tickUntilStateChanges());
  ASSERT_EQ(window->Dock().GetState(), EdgeDock::HiddenRight);

  ASSERT_EQ(harness->manager->ShowOrCloseWindow(state->self, 0, homedeck::kWindowActionShow), S_OK);
  // The window comes back fully inside the right edge with a gap of 5: on a screen 1920 wide its
  // right side lands at 1915. Only the horizontal position changes, as the next two checks
  // confirm.
  EXPECT_EQ(windowRect().right, screenWidth - 5);
  EXPECT_EQ(windowRect().top, before.top);
  EXPECT_EQ(windowRect().Size(), before.Size());
}

TEST_F(ManagerMainWindowTest, TopMostSwitchKeepsTheWindowInPlace) {
  harness->start(true);
  window->MoveWindow(area.left + 30, area.top + 20, windowRect().Width(), windowRect().Height());
  const CRect before = windowRect();
  for (const LONG flag : {1, 0}) {
    ASSERT_EQ(harness->manager->ApplyTopMost(flag), S_OK);
    EXPECT_EQ(staysOnTop(), flag != 0);
    EXPECT_EQ(window->TopMost(), flag != 0 ? TRUE : FALSE);
    EXPECT_EQ(windowRect(), before);
    // Changing window flags on a Qt widget hides it, so the switch has to show the window again,
    // and at the same place.
    EXPECT_TRUE(window->IsWindowVisible());
  }
}

}  // namespace
}  // namespace manager_test
