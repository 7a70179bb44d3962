// The main window's edge docking: timer 902 drives it over the real window, its screen's
// work area and the mouse.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "fake_main_services.h"
#include "recording_panels.h"
#include "testing/manual_clock.h"
#include "window/homedeck_dlg.h"

using homedeck::EdgeDock;
using window_test::FakeMainServices;
using window_test::PanelRecord;
using window_test::RecordingPanels;
using window_test::ServiceState;

namespace {

// Runs the docking with a hand-driven clock and a placed cursor, so each tick and slide step
// happens at a known moment.
class MainWindowDockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The right and bottom edges are computed from the size because CRect excludes them, while
    // QRect's own right() and bottom() name the last pixel inside.
    area = CRect(available.x(), available.y(), available.x() + available.width(), available.y() + available.height());
    // Switched on before open(), since the window decides at creation whether to start the docking
    // timer.
    state->settings->autoHide = TRUE;
    open();
  }
  // A shown window against the top of the work area, the mouse in the far corner.
  void open() {
    window = std::make_unique<CHomedeckDlg>(std::make_unique<FakeMainServices>(state),
                                            std::make_unique<RecordingPanels>(std::make_shared<PanelRecord>()));
    ASSERT_TRUE(window->Create(nullptr));
    window->ShowWindow(SW_SHOWNA);
    const CRect initial = windowRect();
    window->MoveWindow(area.left + 20, area.top, initial.Width(), initial.Height());
    // One pixel inside the excluded corner, so the cursor is still on the work area but far from
    // the window.
    QCursor::setPos(area.right - 1, area.bottom - 1);
  }
  CRect windowRect() const {
    CRect rect;
    window->GetWindowRect(&rect);
    return rect;
  }
  bool staysOnTop() const { return window->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

  testing_support::ScopedManualClock timers;
  std::shared_ptr<ServiceState> state = std::make_shared<ServiceState>();
  std::unique_ptr<CHomedeckDlg> window;
  CRect area;
};

TEST_F(MainWindowDockTest, TimerSlidesTheWindowOutAtTheTopAndTheStripBringsItBack) {
  timers->advance(200);  // the first tick ends the start-up hold: the focus is elsewhere
  // With the hold gone, this second tick finds the window at the edge without the mouse and starts
  // the slide. The window is disabled until the slide ends.
  timers->advance(200);
  ASSERT_EQ(window->Dock().GetState(), EdgeDock::SlidingUpOut);
  EXPECT_FALSE(window->IsWindowEnabled());
  EXPECT_FALSE(staysOnTop());  // the top-most setting is off

  const CSize size = windowRect().Size();
  timers->advance(5);
  // One slide step takes 5 ms and moves the window up by 60 pixels.
  EXPECT_EQ(windowRect().top, area.top - 60);
  // Time for twenty more steps, more than the slide needs. It stops with three pixels in view,
  // with its size unchanged.
  timers->advance(100);
  EXPECT_EQ(window->Dock().GetState(), EdgeDock::HiddenTop);
  EXPECT_EQ(windowRect().bottom, 3);
  EXPECT_EQ(windowRect().Size(), size);
  EXPECT_TRUE(window->IsWindowEnabled());
  EXPECT_TRUE(window->IsWindowVisible());

  // Height 1 is within the three visible pixels, so the next 200 ms tick starts the way back.
  QCursor::setPos(area.left + 100, 1);  // onto the strip
  timers->advance(200);
  EXPECT_EQ(window->Dock().GetState(), EdgeDock::SlidingDownIn);
  timers->advance(100);
  EXPECT_EQ(window->Dock().GetState(), EdgeDock::Normal);
  EXPECT_EQ(windowRect().top, 0);
  EXPECT_TRUE(window->IsWindowEnabled());
}

TEST_F(MainWindowDockTest, TopMostSettingKeepsASlidingWindowOnTop) {
  // Set after the window was created, so the slide must read the setting when it starts.
  state->settings->topMost = TRUE;
  timers->advance(400);
  ASSERT_EQ(window->Dock().GetState(), EdgeDock::SlidingUpOut);
  EXPECT_TRUE(staysOnTop());
}

TEST_F(MainWindowDockTest, MaximisedOrHiddenWindowNeverDocks) {
  for (const int command : {SW_SHOWMAXIMIZED, SW_HIDE}) {
    // A fresh window for each command, so the first pass leaves no state behind for the second.
    open();
    window->ShowWindow(command);
    const CRect before = windowRect();
    // Five docking ticks, where two are enough to start a slide in a normal window.
    timers->advance(1000);
    EXPECT_EQ(window->Dock().GetState(), EdgeDock::Normal) << command;
    EXPECT_EQ(windowRect(), before) << command;
  }
}

}  // namespace
