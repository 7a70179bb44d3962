/*
 * Drives the pending-message box through the receiver window that owns it. Updates fill its rows,
 * a simulated hover over the icon opens it, and button messages sent to its areas must reach the
 * fake chains or the tray manager. Whether it opens depends on a signed-in account and on its not
 * being suspended. Its place is worked out from the icon's rectangle in the shared shell state, so
 * a test sets that before hovering.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "../icon/fake_tray_shell.h"
#include "icon/notibar.h"
#include "msgbox/msg_container_wnd.h"
#include "port/ui/winuser.h"
#include "testing/core/test_core.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_chains.h"
#include "testing/stubs/fake_tray.h"

using namespace notibar;
using namespace notibar_testing;
using namespace Qt::StringLiterals;

namespace {

// Create needs a sink, but these tests look at the box, so the notifications are dropped.
class NoSink final : public ComObject<NoSink, SingleThreadCount, ITrayIconSink> {
 public:
  HRESULT OnTrayNotify(UINT, UINT) override { return S_OK; }

 private:
  ~NoSink() = default;
};

// The trays's manager, which "忽略" asks to clear its pending messages.
class ClearingTray final : public ComObject<ClearingTray, SingleThreadCount, ITrayMgr> {
 public:
  int clears = 0;
  // The methods that answer E_NOTIMPL only complete the interface; ClearPendingMsgs is the one
  // counted.
  HRESULT SetMsgOrder(int) override { return E_NOTIMPL; }
  HRESULT RefreshStatusIcon(DWORD, BSTR, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT RemoveTrayIcon() override { return E_NOTIMPL; }
  HRESULT AddPendingMsg(BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT RemovePendingMsg(BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT OpenPendingMsg(BOOL) override { return E_NOTIMPL; }
  HRESULT RecreateTrayIcon() override { return E_NOTIMPL; }
  HRESULT ClearPendingMsgs() override {
    ++clears;
    return S_OK;
  }

 private:
  ~ClearingTray() = default;
};

struct BoxFixture : ::testing::Test {
  BoxFixture() {
    shell.state->visible = true;
    // The centre of this rectangle is (308, 508), the point from which the expected box positions
    // are reckoned.
    shell.state->geometry = QRect(300, 500, 16, 16);
    recver.SetServiceSource([this](REFIID riid, void** out) -> HRESULT {
      if (riid == uuidof<IIMMsgChainMgr>()) return chains->QueryInterface(riid, out);
      if (riid == uuidof<ITrayMgr>()) return tray->QueryInterface(riid, out);
      return E_NOINTERFACE;
    });
    // Read through `this` at each call, so a test can sign in after the window is made by setting
    // `selfUin`. Zero stands for nobody signed in.
    recver.SetSelfUinSource([this] { return selfUin; });
    owner->Create(NoSink::Make().get());  // the icon is added: the locator finds it
    owner->SetDefaultIcon(ColourIcon(Qt::black));
    recver.Create(NoSink::Make().get(), owner.get(), [this] {
      return POINT{shell.state->cursor.x(), shell.state->cursor.y()};
    });
  }

  void hover() {
    // Eight pixels in from the corner is the middle of the 16-pixel icon. The cursor alone does
    // nothing: the time must pass for the receiver to notice it.
    shell.state->cursor = shell.state->geometry.topLeft() + QPoint(8, 8);
    clock->advance(500);
  }
  // With `add` false, `count` is what the chain still holds, so 0 takes its messages out of the
  // box.
  void update(const QString& main, const QString& sub, const QString& key, DWORD id, DWORD count, bool add) {
    recver.UpdateMsgItem(main, sub, key, id, count, add);
  }
  CRect boxRect() const {
    CRect rect;
    recver.MsgBox()->GetWindowRect(&rect);
    return rect;
  }
  void click(const CRect& area) {
    // The areas are in the box's client coordinates, as the message expects them. The button down
    // alone triggers the action; no button up follows.
    const CPoint centre = area.CenterPoint();
    recver.MsgBox()->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(centre.x, centre.y));
  }

  testing_support::ScopedManualClock clock;
  testing_core::TestCore core{{}};
  ScopedFakeShell shell;
  ComPtr<CNotibar> owner = CNotibar::Make();
  ComPtr<testing_stubs::FakeChains> chains = testing_stubs::FakeChains::Make();
  ComPtr<ClearingTray> tray = ClearingTray::Make();
  DWORD selfUin = 0;
  // Last, so it is destroyed before the fakes and the shell state that its call-backs use.
  CTrayRecverWnd recver;
};

TEST_F(BoxFixture, NoBoxBeforeLogin) {
  update(u"group"_s, u"groupmsg"_s, u"9"_s, 1, 1, true);
  hover();
  // The box object exists since Create; what must be missing is its window.
  EXPECT_EQ(recver.MsgBox()->m_hWnd, nullptr);
}

TEST_F(BoxFixture, TheBoxSitsAboveTheIconAndFollowsItsRows) {
  selfUin = 8001;
  update(u"group"_s, u"groupmsg"_s, u"9"_s, 1, 1, true);
  hover();
  ASSERT_TRUE(recver.MsgBox()->IsWindowVisible());
  const CRect first = boxRect();
  EXPECT_EQ(first.left, 308);
  EXPECT_EQ(first.Width(), kMsgBoxWidth);
  // 70 pixels without rows plus 20 for the single row.
  EXPECT_EQ(first.Height(), 90);
  EXPECT_EQ(first.bottom, 508 - 15);

  update(u"group"_s, u"groupmsg"_s, u"10"_s, 2, 1, true);
  update(u"system"_s, u"3"_s, u"100"_s, 3, 1, true);
  const CRect three = boxRect();
  // Three rows give 70 + 3 * 20 = 130. The bottom edge stays fixed, so the box grows upwards, away
  // from the icon.
  EXPECT_EQ(three.Height(), 130);
  EXPECT_EQ(three.bottom, first.bottom);

  // Each chain is emptied in turn; when the last row goes, the box hides without a click or a
  // mouse move.
  for (const QString& key : {u"9"_s, u"10"_s}) update(u"group"_s, u"groupmsg"_s, key, 0, 0, false);
  update(u"system"_s, u"3"_s, u"100"_s, 0, 0, false);
  EXPECT_FALSE(recver.MsgBox()->IsWindowVisible());
}

// An icon near the top of the screen (a panel there): the box hangs below it and grows down.
TEST_F(BoxFixture, TheBoxHangsBelowAnIconInTheUpperHalfOfTheScreen) {
  selfUin = 8001;
  shell.state->geometry = QRect(300, 2, 16, 16);
  update(u"group"_s, u"groupmsg"_s, u"9"_s, 1, 1, true);
  hover();
  ASSERT_TRUE(recver.MsgBox()->IsWindowVisible());
  const CRect first = boxRect();
  // The icon's centre is at y = 2 + 8 = 10, and the box starts 15 pixels below it. A second row
  // then moves only the lower edge.
  EXPECT_EQ(first.top, 10 + 15);
  EXPECT_EQ(first.Height(), 90);

  update(u"group"_s, u"groupmsg"_s, u"10"_s, 2, 1, true);
  const CRect two = boxRect();
  EXPECT_EQ(two.top, first.top);
  EXPECT_EQ(two.Height(), 110);
}

TEST_F(BoxFixture, TheRowUnderTheRestingMouseIsDrawnInTheHighlight) {
  selfUin = 8001;
  update(u"group"_s, u"groupmsg"_s, u"9"_s, 1, 1, true);
  update(u"group"_s, u"groupmsg"_s, u"10"_s, 2, 1, true);
  hover();
  CMsgContainerWnd& box = *recver.MsgBox();
  ASSERT_TRUE(box.IsWindowVisible());
  // Sends the hover message straight to the box, so the highlight is tested without the system's
  // hover delay.
  const auto rest = [&](UINT message, const CRect& area) {
    const CPoint centre = area.CenterPoint();
    box.SendMessage(message, 0, MAKELPARAM(centre.x, centre.y));
  };
  const auto colourAt = [&](const CRect& area) {
    // Renders the widget into an image and reads a pixel in the area's top line, one in from the
    // left, where the gradient starts.
    return box.Widget()->grab().toImage().pixelColor(area.left + 1, area.top);
  };
  EXPECT_EQ(colourAt(box.RowRect(1)), QColor(Qt::white));
  rest(WM_MOUSEHOVER, box.RowRect(1));
  EXPECT_EQ(box.HotRow(), 1);
  EXPECT_EQ(colourAt(box.RowRect(1)), QColor(185, 220, 245));  // the top of the gradient
  EXPECT_EQ(colourAt(box.RowRect(0)), QColor(Qt::white));
  rest(WM_MOUSEHOVER, box.IgnoreRect());  // below the rows
  EXPECT_EQ(box.HotRow(), -1);
  rest(WM_MOUSEHOVER, box.RowRect(0));
  box.SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(box.HotRow(), -1);
  EXPECT_EQ(colourAt(box.RowRect(0)), QColor(Qt::white));
  // Rows that change under the mouse leave none highlighted.
  rest(WM_MOUSEHOVER, box.RowRect(1));
  // Two rows become one, so a kept index of 1 would point past the end.
  update(u"group"_s, u"groupmsg"_s, u"9"_s, 0, 0, false);
  EXPECT_EQ(box.HotRow(), -1);
}

TEST_F(BoxFixture, NearTheRightEdgeTheBoxKeeps229PixelsToIt) {
  selfUin = 8001;
  const int width = QGuiApplication::primaryScreen()->geometry().width();
  shell.state->geometry = QRect(width - 100, 500, 16, 16);
  update(u"group"_s, u"groupmsg"_s, u"9"_s, 1, 1, true);
  hover();
  // The icon's centre is at width - 92, where the box would otherwise begin; it is moved 137
  // pixels further left.
  EXPECT_EQ(boxRect().left, width - 229);
}

TEST_F(BoxFixture, IgnoreClearsTheTrayAndTheBox) {
  selfUin = 8001;
  update(u"group"_s, u"groupmsg"_s, u"9"_s, 1, 1, true);
  hover();
  click(recver.MsgBox()->IgnoreRect());
  EXPECT_EQ(tray->clears, 1);
  // The fake manager only counts the call, so the box must have emptied its rows itself.
  EXPECT_EQ(recver.MsgBox()->Rows().size(), 0u);
  EXPECT_FALSE(recver.MsgBox()->IsWindowVisible());
}

TEST_F(BoxFixture, ViewAllOpensEveryChainAndARowOpensItsMessage) {
  selfUin = 8001;
  chains->add(u"group"_s, u"groupmsg"_s, u"9"_s, 1);
  // This chain gets no row in the box. It shows below that viewing all goes by the chain manager's
  // list and not by the rows.
  chains->add(u"buddy"_s, u"ccmsg"_s, u"7"_s, 1);
  update(u"group"_s, u"groupmsg"_s, u"9"_s, 41, 1, true);
  hover();
  click(recver.MsgBox()->RowRect(0));
  // The row opens the one message named in its update, 41, and leaves the other chain alone.
  EXPECT_EQ(chains->taken, std::vector<QString>{u"group/groupmsg/9#41"_s});
  chains->taken.clear();
  click(recver.MsgBox()->ViewAllRect());
  EXPECT_EQ(chains->taken, (std::vector<QString>{u"group/groupmsg/9#all"_s, u"buddy/ccmsg/7#all"_s}));
  EXPECT_FALSE(recver.MsgBox()->IsWindowVisible());
}

TEST_F(BoxFixture, LeavingTheIconHidesTheBoxOnceTheCursorIsAway) {
  selfUin = 8001;
  update(u"group"_s, u"groupmsg"_s, u"9"_s, 1, 1, true);
  hover();
  ASSERT_TRUE(recver.MsgBox()->IsWindowVisible());
  // Outside both the icon and the box; the time that follows covers noticing the leave and hiding
  // the box.
  shell.state->cursor = QPoint(-100, -100);
  clock->advance(2000);
  EXPECT_FALSE(recver.MsgBox()->IsWindowVisible());
}

TEST_F(BoxFixture, ASuspendedBoxDoesNotShow) {
  selfUin = 8001;
  update(u"group"_s, u"groupmsg"_s, u"9"_s, 1, 1, true);
  recver.SuspendMsgBox(true);
  hover();
  // Suspended before the first hover, the box never gets a window at all.
  EXPECT_EQ(recver.MsgBox()->m_hWnd, nullptr);
}

}  // namespace
