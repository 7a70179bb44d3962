/*
 * Drives CWnd, CButton and CDialog objects through handles, Qt input events and direct calls, and
 * checks the messages, styles, positions and results that come back. Small subclasses record what
 * reaches their handlers and then mostly pass it on to the base class, so the normal behaviour
 * still runs. Posted messages and desktop state changes need the event loop to turn before they
 * can be checked, while timers run on a clock moved by hand. Placement is measured against the
 * primary screen's available area, so expected positions are computed from it and not fixed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "port/ui/button.h"
#include "port/ui/dialog.h"
#include "port/ui/message_box.h"
#include "port/ui/wnd.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"

namespace {

// The defaulted comparison covers all three fields, so a message with the right id but a wrong
// parameter fails a test.
struct Message {
  UINT id;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Message&) const = default;
};

// Records the messages a window receives (except painting and sizing noise).
class RecordingWnd : public CWnd {
 public:
  std::vector<Message> messages;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Only the listed messages are kept, so the tests can count exactly. WM_LBUTTONDOWN is among
    // them to show when a press meant for a child ends up at its parent.
    if (message == WM_USER + 1 || message == WM_TIMER || message == WM_COMMAND || message == WM_MOUSEHOVER ||
        message == WM_MOUSELEAVE || message == WM_LBUTTONDOWN)
      messages.push_back({message, wParam, lParam});
    // Answered here and not passed on: doubling wParam gives senders a result that can only have
    // come from this handler.
    if (message == WM_USER + 1) return LRESULT(wParam * 2);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Takes a size, not a right and bottom edge: the defaults give RECT{10, 10, 210, 110}. The window
// has no parent and is visible at once.
BOOL createTopLevel(CWnd& window, int width = 200, int height = 100) {
  return window.CreateEx(0, QStringLiteral("Test"), QStringLiteral("test"), WS_POPUP | WS_VISIBLE,
                         RECT{10, 10, 10 + width, 10 + height}, nullptr, 0);
}

TEST(WindowTest, MessagesReachTheWindowByHandle) {
  RecordingWnd window;
  ASSERT_TRUE(createTopLevel(window));
  // Copied, because the checks after DestroyWindow need the old handle value.
  const HWND handle = window.m_hWnd;
  ASSERT_TRUE(IsWindow(handle));
  EXPECT_EQ(CWnd::FromHandle(handle), &window);

  // A sent message runs the handler before returning, so 21 comes back as 42 and is already
  // messages[0].
  EXPECT_EQ(SendMessage(handle, WM_USER + 1, 21, 0), 42);
  EXPECT_TRUE(PostMessage(handle, WM_USER + 1, 5, 6));
  // The posted message waits for the event loop, so the count reaches 2 only once that has run.
  ASSERT_TRUE(testing_support::runUntil([&] { return window.messages.size() == 2; }));
  EXPECT_EQ(window.messages[1], (Message{WM_USER + 1, 5, 6}));

  // Destroys the window but not the C++ object: the handle stops resolving and takes no more
  // posts, while `window` can still be asked for its widget.
  EXPECT_TRUE(window.DestroyWindow());
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(CWnd::FromHandle(handle), nullptr);
  EXPECT_FALSE(PostMessage(handle, WM_USER + 1, 1, 1));
  EXPECT_EQ(window.Widget(), nullptr);
}

#ifndef NDEBUG
// Each call runs on a thread of its own inside the process EXPECT_DEATH starts, so the stop ends
// that process and not the test run. Joining keeps the statement from finishing before the call
// has had its effect.
TEST(WindowDeathTest, TextStateRepaintAndTimersStopACallerOffTheMainThread) {
  RecordingWnd window;
  ASSERT_TRUE(createTopLevel(window));
  const struct {
    const char* name;
    std::function<void()> call;
  } cases[] = {
      {"SetWindowText", [&] { window.SetWindowText(QStringLiteral("elsewhere")); }},
      {"EnableWindow", [&] { (void)window.EnableWindow(FALSE); }},
      {"InvalidateRect", [&] { window.InvalidateRect(nullptr); }},
      {"SetTimer", [&] { (void)window.SetTimer(1, 10, nullptr); }},
      {"KillTimer", [&] { (void)window.KillTimer(1); }},
  };
  // The call's name is part of the pattern, so a stop raised by some other function does not pass
  // for this one.
  for (const auto& c : cases)
    EXPECT_DEATH(std::thread(c.call).join(), std::string(c.name) + ".*called off the main thread") << c.name;
}
#endif

TEST(WindowTest, ChildWindowsGoWithTheirParentAndAreFoundById) {
  CWnd parent;
  ASSERT_TRUE(createTopLevel(parent));
  CWnd outer;
  ASSERT_TRUE(outer.Create(QStringLiteral("Child"), {}, WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, &parent, 7));
  CButton inner;
  ASSERT_TRUE(inner.Create(QStringLiteral("ok"), WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, &outer, 1001));

  // GetDlgItem looks at direct children only, while both forms of FindChildById search the whole
  // tree: the button 1001 lies inside window 7, not directly in the parent.
  EXPECT_EQ(parent.GetDlgItem(7), &outer);
  EXPECT_EQ(parent.GetDlgItem(1001), nullptr);  // not a direct child
  EXPECT_EQ(parent.FindChildById(1001), &inner);
  EXPECT_EQ(port::ui::FindChildById(parent.Widget(), 1001), inner.Widget());

  // Taken before the destroy, which leaves the C++ objects alive but without windows, at both
  // levels below the parent.
  const HWND innerHandle = inner.m_hWnd;
  parent.DestroyWindow();
  EXPECT_FALSE(IsWindow(innerHandle));
  EXPECT_EQ(inner.Widget(), nullptr);
  EXPECT_EQ(outer.m_hWnd, nullptr);
}

// Showing a Qt parent also shows children that were not explicitly hidden, so a child without
// WS_VISIBLE has to be kept hidden on purpose. The style bit has to agree with what is on screen
// at each step.
TEST(WindowTest, AChildCreatedWithoutWsVisibleStaysHiddenUntilShown) {
  CWnd parent;
  // Created hidden, so that the later ShowWindow is a real first showing, the moment at which the
  // hidden child could appear.
  ASSERT_TRUE(
      parent.CreateEx(0, QStringLiteral("Test"), QStringLiteral("test"), WS_POPUP, RECT{10, 10, 210, 110}, nullptr, 0));
  CWnd hidden;
  ASSERT_TRUE(hidden.Create(QStringLiteral("Child"), {}, WS_CHILD, RECT{0, 0, 50, 50}, &parent, 7));
  CWnd shown;
  ASSERT_TRUE(shown.Create(QStringLiteral("Child"), {}, WS_CHILD | WS_VISIBLE, RECT{50, 0, 100, 50}, &parent, 8));
  EXPECT_FALSE(hidden.GetStyle() & WS_VISIBLE);
  EXPECT_TRUE(shown.GetStyle() & WS_VISIBLE);

  parent.ShowWindow(SW_SHOW);
  EXPECT_FALSE(hidden.IsWindowVisible());
  EXPECT_FALSE(hidden.GetStyle() & WS_VISIBLE);
  EXPECT_TRUE(shown.IsWindowVisible());

  hidden.ShowWindow(SW_SHOW);
  EXPECT_TRUE(hidden.IsWindowVisible());
  EXPECT_TRUE(hidden.GetStyle() & WS_VISIBLE);
}

// Records the keys offered to PreTranslateMessage.
class KeyRecordingWnd : public CWnd {
 public:
  std::vector<std::pair<UINT, WPARAM>> keys;
  // FALSE lets the key go on to its target; the offer is only recorded.
  BOOL PreTranslateMessage(MSG* msg) override {
    keys.emplace_back(msg->message, msg->wParam);
    return FALSE;
  }
};

TEST(WindowTest, EveryKeyIsOfferedOnceToTheTargetsWindows) {
  KeyRecordingWnd top;
  ASSERT_TRUE(createTopLevel(top));
  CButton button;
  ASSERT_TRUE(button.Create(QStringLiteral("x"), WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, &top, 7));
  // A key the button leaves travels on to the top window as the same event object; the
  // second key may reuse the first one's address.
  QTest::keyClick(button.Widget(), Qt::Key_A);
  QTest::keyClick(button.Widget(), Qt::Key_A);
  const std::vector<std::pair<UINT, WPARAM>> twice = {
      {WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}};
  // Two clicks make two presses and two releases, so four offers. Offering again as the key
  // travels up would add entries, and telling events apart by address alone could drop the second
  // click's.
  EXPECT_EQ(top.keys, twice);
}

TEST(WindowTest, ClickSendsCommandToParent) {
  RecordingWnd parent;
  ASSERT_TRUE(createTopLevel(parent));
  CButton button;
  ASSERT_TRUE(button.Create(QStringLiteral("ok"), WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 30}, &parent, 1001));
  // The point is relative to the button, so it lies inside it wherever the button sits in the
  // parent.
  QTest::mouseClick(button.Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  // Exactly one message: the press itself, which the parent would also record, stays with the
  // button.
  ASSERT_EQ(parent.messages.size(), 1u);
  EXPECT_EQ(parent.messages[0],
            (Message{WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), reinterpret_cast<LPARAM>(button.m_hWnd)}));
}

// A click on an automatic radio button unchecks the other automatic radio buttons of its
// group (from a WS_GROUP control to the next), and only those.
TEST(WindowTest, ARadioClickUnchecksTheOthersOfItsGroupOnly) {
  // The five controls form two groups: radio buttons 0 and 1 with checkbox 2 after them, then 3,
  // which starts a group by WS_GROUP, and 4.
  RecordingWnd parent;
  ASSERT_TRUE(createTopLevel(parent));
  const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
  CButton buttons[5];
  const DWORD styles[] = {radio, radio, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, radio | WS_GROUP, radio};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(buttons[i].Create(QStringLiteral("r"), styles[i], RECT{10, 10 + 25 * i, 90, 30 + 25 * i}, &parent,
                                  UINT(1001 + i)));
    // Setting a check from code leaves the others alone, so all five start checked, a state clicks
    // could not produce, and each uncheck below is the work of a click.
    buttons[i].SetCheck(BST_CHECKED);
  }
  QTest::mouseClick(buttons[1].Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  // Clicking button 1 clears only button 0. The checkbox keeps its mark although it is in the same
  // group, and 3 and 4 belong to the next one.
  const int expected[] = {BST_UNCHECKED, BST_CHECKED, BST_CHECKED, BST_CHECKED, BST_CHECKED};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(buttons[i].GetCheck(), expected[i]) << i;
  QTest::mouseClick(buttons[3].Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(buttons[4].GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(buttons[1].GetCheck(), BST_CHECKED) << "another group's choice was taken back";
}

TEST(WindowTest, TimersAndHoverRunOnTheHandDrivenClock) {
  // Declared before the window, so it is destroyed after it and the window's timers never outlast
  // their clock.
  testing_support::ScopedManualClock timers;
  RecordingWnd window;
  ASSERT_TRUE(createTopLevel(window));
  EXPECT_EQ(window.SetTimer(100, 500), 100u);
  // One unit short of the interval, which shows that the timer does not fire early or at once when
  // set.
  timers->advance(499);
  EXPECT_TRUE(window.messages.empty());
  timers->advance(1001);  // due at 500, 1000 and 1500
  EXPECT_EQ(window.messages.size(), 3u);
  EXPECT_TRUE(window.KillTimer(100));
  // The second call finds no timer with that id left and reports so.
  EXPECT_FALSE(window.KillTimer(100));
  timers->advance(5000);
  EXPECT_EQ(window.messages.size(), 3u);

  window.messages.clear();
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_HOVER | TME_LEAVE;
  track.hwndTrack = window.m_hWnd;
  track.dwHoverTime = 50;
  ASSERT_TRUE(TrackMouseEvent(&track));
  // The hover time of 50 is reached by 49 and 1, so the message comes exactly when due and not
  // before.
  timers->advance(49);
  EXPECT_TRUE(window.messages.empty());
  timers->advance(1);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].id, WM_MOUSEHOVER);

  // Sent by hand, as no real pointer moves here. TME_LEAVE was part of the request above, so the
  // first leave is reported and uses the request up.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(window.Widget(), &leave);
  ASSERT_EQ(window.messages.size(), 2u);
  EXPECT_EQ(window.messages[1].id, WM_MOUSELEAVE);
  // Leave is delivered once per request.
  QCoreApplication::sendEvent(window.Widget(), &leave);
  EXPECT_EQ(window.messages.size(), 2u);
}

TEST(WindowTest, TimerStoppedByDestroyedWindowNeverFires) {
  testing_support::ScopedManualClock timers;
  auto window = std::make_unique<RecordingWnd>();
  ASSERT_TRUE(createTopLevel(*window));
  // Never killed by the test: destroying the window has to stop it, or the clock would later call
  // into a freed object.
  window->SetTimer(1, 10);
  window.reset();
  // This count is the check itself, since the recorder is gone and nothing can be read from it
  // after the advance.
  EXPECT_EQ(timers->runningCount(), 0u);
  timers->advance(100);
}

TEST(WindowTest, TheApplicationsQuitClosesEveryWindow) {
  RecordingWnd window;
  ASSERT_TRUE(createTopLevel(window));
  // The program's message loop ends on quit; the guard only keeps a veto from hanging, and goes
  // with the test, so that it never ends a later test's loops.
  // The analyzer loses the slot object where Qt hands it to the timer, which owns it.
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks)
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
  guard.start(10000);
  // quit makes the loop return 0 and the guard makes it return 7, so the value tells which of them
  // ended it.
  EXPECT_EQ(QApplication::exec(), 0);
}

// Records the system commands a window receives.
class SysCommandWnd : public CWnd {
 public:
  std::vector<WPARAM> commands;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Recorded before the base class acts on it, and the whole wParam is kept, so the test
    // compares the exact command.
    if (message == WM_SYSCOMMAND) commands.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The desktop (its task bar) restoring a minimised window is announced as SC_RESTORE, as the
// skinned restore button's is; the window comes back as it was, maximised or not. The program's
// own ShowWindow announces nothing.
TEST(WindowTest, ADesktopRestoreOfAMinimisedWindowIsAnnouncedAsScRestore) {
  for (const bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised" : "normal");
    SysCommandWnd window;
    ASSERT_TRUE(createTopLevel(window));
    if (maximised) window.ShowWindow(SW_SHOWMAXIMIZED);
    window.ShowWindow(SW_MINIMIZE);
    // The state change may arrive with later events, so the test waits for it; restoring earlier
    // could find a window not yet minimised.
    ASSERT_TRUE(testing_support::runUntil([&] { return window.IsIconic(); }));
    QWindow* desktopSide = window.Widget()->windowHandle();
    ASSERT_NE(desktopSide, nullptr);
    // Set on the QWindow, past CWnd::ShowWindow, so the change reaches the window from outside as
    // the desktop's would.
    desktopSide->setWindowStates(maximised ? Qt::WindowMaximized : Qt::WindowNoState);
    ASSERT_TRUE(testing_support::runUntil([&] { return !window.IsIconic(); }));
    // A single entry also shows that the program's own maximise and minimise before it announced
    // nothing.
    EXPECT_EQ(window.commands, std::vector<WPARAM>{SC_RESTORE});
    EXPECT_EQ(window.IsZoomed() != FALSE, maximised);
    window.ShowWindow(SW_MINIMIZE);
    window.ShowWindow(SW_RESTORE);
    EXPECT_EQ(window.commands.size(), 1u) << "the program's own restore";
  }
}

TEST(WindowTest, ACentredWindowTallerThanTheScreenKeepsItsCaptionOnIt) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  CWnd window;
  // With 600 units available the window is 680 high, and plain centring would put its top 40 above
  // the area; the top is held at the area's edge instead.
  ASSERT_TRUE(createTopLevel(window, 300, available.height() + 80));
  window.CenterWindow();
  CRect placed;
  window.GetWindowRect(&placed);
  EXPECT_EQ(placed.top, available.top());
  // Half of the width of 300: horizontally there is room, so the centring is left as it is.
  EXPECT_EQ(placed.left, available.center().x() - 150);
}

// A window that grows (a lesson's video area, a chat's side bar) stays on the screen it is on:
// it moves up or left as far as it grew past the screen's edge. One that was not whole on the
// screen before (docked at an edge, a notice sliding in) is left where it is.
TEST(WindowTest, AWindowThatGrowsPastTheScreensEdgeMovesBackOntoIt) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  // QRect::right() and bottom() name the last pixel inside, so one more gives the edge itself,
  // from which sizes can be subtracted directly.
  const int right = available.right() + 1;
  const int bottom = available.bottom() + 1;
  // Growing from 550 to 614 at the bottom edge moves the window up by 64, and from 300 to 380 at
  // the right edge moves it left by 80. The one half below already reached 100 past the edge and
  // stays. The one taller than the screen goes up only to the top of the area, so its lower end
  // hangs over.
  const struct {
    const char* what;
    QRect placed;
    QSize grown;
    QPoint expected;
  } cases[] = {
      {"low on the screen", QRect(available.left() + 50, bottom - 550, 300, 550), QSize(300, 614),
       QPoint(available.left() + 50, bottom - 614)},
      {"at the right edge", QRect(right - 300, available.top() + 40, 300, 200), QSize(380, 200),
       QPoint(right - 380, available.top() + 40)},
      {"with room to grow", QRect(available.left() + 50, available.top() + 20, 300, 200), QSize(300, 264),
       QPoint(available.left() + 50, available.top() + 20)},
      {"half below the screen", QRect(available.left() + 50, bottom - 100, 300, 200), QSize(300, 264),
       QPoint(available.left() + 50, bottom - 100)},
      {"taller than the screen", QRect(available.left() + 50, available.top() + 10, 300, 200),
       QSize(300, available.height() + 50), QPoint(available.left() + 50, available.top())},
  };
  for (const auto& c : cases) {
    CWnd window;
    ASSERT_TRUE(createTopLevel(window));
    window.MoveWindow(c.placed.x(), c.placed.y(), c.placed.width(), c.placed.height());
    // Raising the minimum size makes Qt enlarge the window, so it grows without any call that
    // names a position. The result is read at once, with no turn of the event loop.
    window.Widget()->setMinimumSize(c.grown);
    CRect now;
    window.GetWindowRect(&now);
    EXPECT_EQ(QSize(now.Width(), now.Height()), c.grown) << c.what;
    EXPECT_EQ(QPoint(now.left, now.top), c.expected) << c.what;
  }
}

class FramelessDialog : public CDialog {
 public:
  // Replaces the whole style, so no caption or border bits remain; it has to be in place before
  // Create is called.
  FramelessDialog() { m_templateStyle = WS_POPUP; }
};

// A dialog placed with its caption off the screen (above it, or left of it beyond its
// width) is moved back when it first shows; one lying on the screen stays where it is, and so
// does one below the screen (a notice about to slide up).
TEST(WindowTest, ADialogShownWithItsCaptionOffTheScreenIsMovedOntoIt) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  // All dialogs are 400 wide. The first lies 42 above the area and comes down to its top. The
  // second starts 600 left of it, so its right edge is 200 outside; it comes back just far enough
  // for 28 units to show, hence left + 28 - 400. The last two keep their places.
  const struct {
    QPoint placed;
    QPoint expected;
  } cases[] = {
      {QPoint(available.left() + 40, available.top() - 42), QPoint(available.left() + 40, available.top())},
      {QPoint(available.left() - 600, available.top() + 30), QPoint(available.left() + 28 - 400, available.top() + 30)},
      {QPoint(available.left() + 50, available.top() + 60), QPoint(available.left() + 50, available.top() + 60)},
      {QPoint(available.left() + 50, available.bottom() + 1), QPoint(available.left() + 50, available.bottom() + 1)},
  };
  for (const auto& c : cases) {
    FramelessDialog dialog;
    ASSERT_TRUE(dialog.Create(0));
    // Placed while still hidden, because the correction under test belongs to the first showing.
    dialog.MoveWindow(c.placed.x(), c.placed.y(), 400, 300);
    dialog.ShowWindow(SW_SHOW);
    CRect shown;
    dialog.GetWindowRect(&shown);
    EXPECT_EQ(QPoint(shown.left, shown.top), c.expected) << c.placed.x() << "," << c.placed.y();
  }
}

class OkOnInit : public CDialog {
 public:
  BOOL OnInitDialog() override {
    // Posted and not sent, so OK is handled by the modal loop after initialisation has returned,
    // as a button press would be.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
  }
};

TEST(DialogTest, ModalRunEndsWithTheCommandResult) {
  OkOnInit dialog;
  EXPECT_EQ(*dialog.DoModal(), IDOK);
  // A modal run destroys its window before it returns, while the dialog object stays usable.
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST(DialogTest, EscapeCancelsAModelessDialog) {
  CDialog dialog;
  ASSERT_TRUE(dialog.Create(0));
  dialog.ShowWindow(SW_SHOW);
  CButton button;
  ASSERT_TRUE(button.Create(QStringLiteral("x"), WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{0, 0, 20, 20}, &dialog, 5));
  // Sent to the child button, since that is where the keyboard would be: the dialog has to catch
  // Escape on its way to a control.
  QTest::keyClick(button.Widget(), Qt::Key_Escape);
  EXPECT_FALSE(dialog.IsWindowVisible());
}

// Records the commands it receives.
class CommandDialog : public CDialog {
 public:
  std::vector<UINT> commands;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // Recorded before the base class runs, which may end the dialog. The low word is the command
    // id; the notification code above it is dropped.
    commands.push_back(LOWORD(DWORD(wParam)));
    return CDialog::OnCommand(wParam, lParam);
  }
};

TEST(DialogTest, EnterPressesTheDefaultButtonOnlyWhileItCanBePressed) {
  CommandDialog dialog;
  ASSERT_TRUE(dialog.Create(0));
  dialog.ShowWindow(SW_SHOW);
  CButton login;
  ASSERT_TRUE(login.Create(QStringLiteral("go"), WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, &dialog, 7));
  CButton other;
  ASSERT_TRUE(other.Create(QStringLiteral("x"), WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{30, 0, 50, 20}, &dialog, 8));

  // Without a default button of its own, Enter is OK, which ends the dialog.
  QTest::keyClick(other.Widget(), Qt::Key_Return);
  // The key went to button 8, yet the command is IDOK: Enter does not press the button that
  // received it.
  EXPECT_EQ(dialog.commands, std::vector<UINT>{IDOK});
  EXPECT_FALSE(dialog.IsWindowVisible());

  dialog.ShowWindow(SW_SHOW);
  dialog.commands.clear();
  dialog.SetDefID(7);
  QTest::keyClick(other.Widget(), Qt::Key_Return);
  // Command 7 has no meaning of its own to CDialog, so the dialog stays open, unlike with IDOK.
  EXPECT_EQ(dialog.commands, std::vector<UINT>{7});
  EXPECT_TRUE(dialog.IsWindowVisible());

  // A hidden or disabled default button takes no Enter.
  login.ShowWindow(SW_HIDE);
  QTest::keyClick(other.Widget(), Qt::Key_Return);
  // Shown again before being disabled, so the second Enter meets only the disabled state and each
  // condition is tested alone.
  login.ShowWindow(SW_SHOW);
  login.EnableWindow(FALSE);
  QTest::keyClick(other.Widget(), Qt::Key_Return);
  // Still the one entry from before: neither Enter pressed button 7, and neither fell back to
  // IDOK, which would have hidden the dialog.
  EXPECT_EQ(dialog.commands, std::vector<UINT>{7});
  EXPECT_TRUE(dialog.IsWindowVisible());
}

// Stands in for real boxes so that no loop waits for a user. It joins text and caption with a bar,
// so one string checks both, and always answers IDNO.
class FakeBoxes : public port::ui::MessageBoxService {
 public:
  int Show(HWND owner, const QString& text, const QString& caption, UINT type) override {
    shown.push_back(text + u'|' + caption);
    lastType = type;
    return IDNO;
  }
  std::vector<QString> shown;
  UINT lastType = 0;
};

TEST(MessageBoxTest, TestsReplaceTheService) {
  FakeBoxes boxes;
  // The call hands back the service in use so far, kept because `boxes` is a local and later tests
  // need the former one.
  port::ui::MessageBoxService* previous = port::ui::SetMessageBoxService(&boxes);
  CWnd window;
  ASSERT_TRUE(createTopLevel(window));
  EXPECT_EQ(*window.MessageBox(QStringLiteral("sure?"), QStringLiteral("title"), MB_YESNO), IDNO);
  EXPECT_EQ(boxes.shown, std::vector<QString>{QStringLiteral("sure?|title")});
  EXPECT_EQ(boxes.lastType, MB_YESNO);
  port::ui::SetMessageBoxService(previous);
}

}  // namespace
