#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "port/ui/dialog.h"
#include "port/ui/window_front.h"
#include "port/ui/wnd.h"
#include "testing/event_loop.h"

namespace {

// Counts the left-button presses that reach it.
class ClickedWnd : public CWnd {
 public:
  int presses = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN) ++presses;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

BOOL createPopup(CWnd& window, DWORD exStyle = 0) {
  return window.CreateEx(exStyle, QStringLiteral("Test"), QStringLiteral("test"), WS_POPUP | WS_VISIBLE,
                         RECT{10, 10, 210, 110}, nullptr, 0);
}

// A click as the window system delivers it, which a modal dialog holds back from the windows
// it blocks.
void clickAsTheDesktop(CWnd& window) {
  QTest::mouseClick(window.Widget()->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
}

// While it runs modally, opens a window, clicks it, and ends.
class OpensAWindow : public CDialog {
 public:
  std::unique_ptr<ClickedWnd> opened = std::make_unique<ClickedWnd>();
  BOOL OnInitDialog() override {
    QTimer::singleShot(0, [this] {
      if (createPopup(*opened)) clickAsTheDesktop(*opened);
      EndDialog(IDOK);
    });
    return TRUE;
  }
};

TEST(WindowFrontTest, AWindowOpenedWhileAModalDialogRunsTakesInput) {
  OpensAWindow dialog;
  ASSERT_EQ(*dialog.DoModal(), IDOK);
  ASSERT_TRUE(dialog.opened->GetSafeHwnd());
  EXPECT_EQ(dialog.opened->presses, 1);
  // It outlives the dialog it belonged to.
  clickAsTheDesktop(*dialog.opened);
  EXPECT_EQ(dialog.opened->presses, 2);
}

TEST(WindowFrontTest, AWindowBroughtToTheFrontStaysAboveAWindowKeptOnTop) {
  struct Case {
    const char* what;
    bool otherOnTop;
    bool plainWindowActive;  // the user works in a window not kept on top
    bool owned;
  };
  for (const Case c : {Case{"a window kept on top", true, false, true}, Case{"no window on top", false, false, false},
                       Case{"a card kept on top beside the active window", true, true, false}}) {
    SCOPED_TRACE(c.what);
    CWnd other;
    ASSERT_TRUE(createPopup(other, c.otherOnTop ? WS_EX_TOPMOST : 0));
    CWnd plain;
    if (c.plainWindowActive) {
      ASSERT_TRUE(createPopup(plain));
      plain.Widget()->activateWindow();
      ASSERT_TRUE(testing_support::runUntil([&] { return QApplication::activeWindow() == plain.Widget(); }));
    }
    CWnd opened;
    ASSERT_TRUE(createPopup(opened));
    port::ui::BringToFront(opened);
    const QWindow* owner = opened.Widget()->windowHandle()->transientParent();
    EXPECT_EQ(owner != nullptr && owner == other.Widget()->windowHandle(), c.owned);
    EXPECT_TRUE(opened.IsWindowVisible());
  }
}

// A window the user opens from the active window kept on top belongs to it before it first
// shows; a card shown beside it without taking the keyboard does not.
TEST(WindowFrontTest, AWindowOpenedFromAWindowKeptOnTopBelongsToItFromItsFirstShowing) {
  for (const bool card : {false, true}) {
    SCOPED_TRACE(card ? "a card" : "a window");
    CWnd keptOnTop;
    ASSERT_TRUE(createPopup(keptOnTop, WS_EX_TOPMOST));
    keptOnTop.Widget()->activateWindow();
    ASSERT_TRUE(testing_support::runUntil([&] { return QApplication::activeWindow() == keptOnTop.Widget(); }));
    CWnd opened;
    ASSERT_TRUE(opened.CreateEx(0, QStringLiteral("Test"), QStringLiteral("test"), WS_POPUP, RECT{10, 10, 210, 110},
                                nullptr, 0));
    (void)opened.ShowWindow(card ? SW_SHOWNA : SW_SHOW);
    const QWindow* owner = opened.Widget()->windowHandle()->transientParent();
    EXPECT_EQ(owner != nullptr && owner == keptOnTop.Widget()->windowHandle(), !card);
    EXPECT_TRUE(opened.IsWindowVisible());
  }
}

// A window set on top of the others leaves the active window alone (a gift dialog, a card, a
// tip); one set so at the user's wish takes it as its own, so the window the user set it from
// stays in sight.
TEST(WindowFrontTest, OnlyAWindowKeptOnTopAtTheUsersWishTakesTheActiveWindow) {
  for (const bool takes : {false, true}) {
    SCOPED_TRACE(takes ? "at the user's wish" : "by its kind");
    CWnd active;
    ASSERT_TRUE(createPopup(active));
    active.Widget()->activateWindow();
    ASSERT_TRUE(testing_support::runUntil([&] { return QApplication::activeWindow() == active.Widget(); }));
    CWnd onTop;
    ASSERT_TRUE(createPopup(onTop));
    ASSERT_TRUE(onTop.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    if (takes) port::ui::KeepActiveWindowAbove(onTop.Widget());
    const QWindow* owner = active.Widget()->windowHandle()->transientParent();
    EXPECT_EQ(owner != nullptr && owner == onTop.Widget()->windowHandle(), takes);
    EXPECT_TRUE(active.IsWindowVisible());
  }
}

}  // namespace
