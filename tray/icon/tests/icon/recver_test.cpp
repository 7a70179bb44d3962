/*
 * Feeds the icon's receiver window with call-back messages and menu commands and checks what comes
 * out at its sink, the main-window manager and the message centre. Input goes in by SendMessage,
 * which returns after the window has handled it, so instant effects are checked at once. Delayed
 * clicks and hover need the manual clock to be advanced. The cursor and the icon's rectangle are
 * read from the shared shell state, which a test changes before it moves the time.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStyleHints>

#include "about/about_dlg.h"
#include "fake_tray_shell.h"
#include "icon/notibar.h"
#include "kernel/version.h"
#include "port/messages.h"
#include "testing/core/test_core.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/fake_im_center.h"

using namespace notibar;
using namespace notibar_testing;

namespace {

class MouseLog final : public ComObject<MouseLog, SingleThreadCount, ITrayIconSink> {
 public:
  std::vector<UINT> messages;
  HRESULT OnTrayNotify(UINT, UINT message) override {
    messages.push_back(message);
    return S_OK;
  }

 private:
  // Private, so no test can delete the sink or put it on the stack; it is held through ComPtr
  // references.
  ~MouseLog() = default;
};

struct RecverFixture : ::testing::Test {
  RecverFixture() {
    // The fake shell gives its rectangle only while visible. This one covers x 500 to 515 and y
    // 580 to 595, so the default cursor at (-100, -100) is outside and no hover starts by itself.
    shell.state->visible = true;
    shell.state->geometry = QRect(500, 580, 16, 16);
    recver.SetServiceSource([this](REFIID riid, void** out) -> HRESULT {
      if (riid == uuidof<IHomedeckMgr>()) return homedeck->QueryInterface(riid, out);
      if (riid == uuidof<IIMCenter>()) return centre->QueryInterface(riid, out);
      return E_NOINTERFACE;
    });
    // The owner gets a sink of its own, so `log` holds only what the window under test passes on.
    owner->Create(MouseLog::Make().get());  // the icon is added: the locator finds it
    owner->SetDefaultIcon(ColourIcon(Qt::black));
    recver.Create(log.get(), owner.get(), [this] { return POINT{shell.state->cursor.x(), shell.state->cursor.y()}; });
  }

  // The mouse message travels in lParam, the icon's id, here 1, in wParam.
  void mouse(UINT message) { SendMessage(recver.Window(), kTrayCallbackMessage, 1, LPARAM(message)); }

  const UINT doubleClick = UINT(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  // Order matters: the clock, the core and the fake shell must be in place before the icon is
  // made. `recver` comes last so that it is destroyed first, while the objects its call-backs
  // reach through `this` still live.
  testing_support::ScopedManualClock clock;
  testing_core::TestCore core{{}};
  ScopedFakeShell shell;
  ComPtr<CNotibar> owner = CNotibar::Make();
  ComPtr<MouseLog> log = MouseLog::Make();
  ComPtr<testing_stubs::FakeHomedeck> homedeck = testing_stubs::FakeHomedeck::Make();
  ComPtr<testing_stubs::FakeImCenter> centre = testing_stubs::FakeImCenter::Make();
  CTrayRecverWnd recver;
};

TEST_F(RecverFixture, ASingleClickReachesTheSinkOnceAsButtonUpOneDoubleClickTimeLate) {
  mouse(kLeftDown);
  mouse(kLeftUp);
  // One millisecond short of the interval the click is still held back, since a double click could
  // follow.
  clock->advance(doubleClick - 1);
  EXPECT_TRUE(log->messages.empty());
  clock->advance(1);
  EXPECT_EQ(log->messages, std::vector<UINT>{kLeftUp});
  // The wait fires once: more time brings no second click.
  clock->advance(5 * doubleClick);
  EXPECT_EQ(log->messages, std::vector<UINT>{kLeftUp});
}

TEST_F(RecverFixture, ADoubleClickReachesTheSinkOnceAsDoubleClick) {
  mouse(kLeftDown);
  mouse(kLeftUp);
  mouse(kLeftDouble);
  // This button up belongs to the double click; taken as a new click it would add a late kLeftUp
  // to the log.
  mouse(kLeftUp);  // no click is pending any more
  clock->advance(5 * doubleClick);
  EXPECT_EQ(log->messages, std::vector<UINT>{kLeftDouble});
}

TEST_F(RecverFixture, HoveringPassesOneMoveAndOneLeave) {
  shell.state->cursor = QPoint(510, 590);
  clock->advance(1000);
  EXPECT_EQ(log->messages, std::vector<UINT>{kMouseMove});
  mouse(kMouseMove);  // moves while hovering stay here
  clock->advance(3 * doubleClick);
  EXPECT_EQ(log->messages, std::vector<UINT>{kMouseMove});
  shell.state->cursor = QPoint(300, 300);
  clock->advance(2 * doubleClick);
  EXPECT_EQ(log->messages, (std::vector<UINT>{kMouseMove, kMouseLeave}));
  clock->advance(1000);
  EXPECT_EQ(log->messages, (std::vector<UINT>{kMouseMove, kMouseLeave}));
}

TEST_F(RecverFixture, WithoutTheIconsRectangleThereIsNoHover) {
  shell.state->geometry = QRect();
  // Close to the origin, where a missing rectangle would seem to lie if its zero coordinates were
  // used.
  shell.state->cursor = QPoint(8, 8);
  clock->advance(2000);
  EXPECT_TRUE(log->messages.empty());
}

TEST_F(RecverFixture, RightButtonAndOtherMessagesPassOnAtOnce) {
  mouse(kRightDown);
  mouse(kRightUp);
  EXPECT_EQ(log->messages, (std::vector<UINT>{kRightDown, kRightUp}));
}

TEST_F(RecverFixture, MenuCommands) {
  struct Case {
    UINT command;
    std::vector<WORD> statusChanges;
  };
  // 1008 is one past the last menu command and must change no status.
  const Case cases[] = {
      {kCmdOnline, {1}}, {kCmdAway, {3}}, {kCmdBusy, {2}}, {kCmdInvisible, {5}}, {kCmdOffline, {0}}, {1008, {}},
  };
  for (const Case& c : cases) {
    centre->statusChanges.clear();
    SendMessage(recver.Window(), WM_COMMAND, c.command, 0);
    EXPECT_EQ(centre->statusChanges, c.statusChanges) << c.command;
  }
  // Nobody is signed in: the login window is asked for.
  SendMessage(recver.Window(), WM_COMMAND, kCmdShowMain, 0);
  // The count of one also shows that the status commands before it made no call here.
  ASSERT_EQ(homedeck->calls.size(), 1u);
  EXPECT_EQ(homedeck->calls[0].name, u"ShowOrCloseWindow");
  EXPECT_EQ(homedeck->calls[0].args, (QStringList{u"0"_qs, u"255"_qs, u"1"_qs}));
}

TEST_F(RecverFixture, TheAboutBoxShowsTheVersionOnceAndComesBackAfterClosing) {
  SendMessage(recver.Window(), WM_COMMAND, kCmdAbout, 0);
  CAboutDlg* about = recver.AboutBox();
  ASSERT_TRUE(about && about->m_hWnd);
  const HWND first = about->m_hWnd;
  EXPECT_TRUE(about->IsWindowVisible());
  CWnd* version = about->GetDlgItem(kAboutVersionId);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->GetWindowText(), Version::GetProductVersionText());
  EXPECT_TRUE(version->IsWindowVisible());
  SendMessage(recver.Window(), WM_COMMAND, kCmdAbout, 0);  // one box: brought to the front
  EXPECT_EQ(about->m_hWnd, first);
  // Closing ends the window but not the CAboutDlg object, so the same pointer serves for the next
  // opening and is still read after Destroy.
  about->SendMessage(WM_CLOSE, 0, 0);
  EXPECT_EQ(about->m_hWnd, nullptr);
  SendMessage(recver.Window(), WM_COMMAND, kCmdAbout, 0);
  EXPECT_TRUE(about->m_hWnd && about->IsWindowVisible());
  recver.Destroy();  // the box goes with the receiver window
  EXPECT_EQ(about->m_hWnd, nullptr);
}

TEST_F(RecverFixture, ExitClosesTheMainWindowAndRemovesTheIcon) {
  ASSERT_TRUE(shell.state->visible);
  SendMessage(recver.Window(), WM_COMMAND, kCmdExit, 0);
  ASSERT_EQ(homedeck->calls.size(), 1u);
  EXPECT_EQ(homedeck->calls[0].args, (QStringList{u"0"_qs, u"0"_qs, u"2"_qs}));
  // The icon is hidden through `owner`, which shares this shell state.
  EXPECT_FALSE(shell.state->visible);
}

TEST_F(RecverFixture, DestroyingTheWindowTellsTheSink) {
  // Taken before Destroy, so that the old handle can be tested afterwards.
  const HWND window = recver.Window();
  recver.Destroy();
  EXPECT_EQ(log->messages, std::vector<UINT>{WM_DESTROY});
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
