/*
 * Drives the reconnect manager through a simulated network loss and checks the countdown, the
 * waits between attempts, the tip window and the text helpers. The fixture hands the manager an
 * environment of lambdas that read the fixture's own fields, so a test switches the network or the
 * cursor by setting a bool. Tests move time by advancing the manual clock and end a relogin by
 * calling the sink held by the fake centre. The tip tests build the window without a manager and
 * look at its mask and its grabbed pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>
#include <QWidget>

#include "reconnect/reconnect_mgr.h"
#include "reconnect/reconnect_text.h"
#include "reconnect/reconnect_tip.h"
#include "testing/core/test_core.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/fake_im_center.h"

using namespace notibar;
using namespace Qt::StringLiterals;

namespace {

struct Reconnect : ::testing::Test {
  Reconnect() {
    ReconnectEnvironment env;
    env.lookUp = [this](REFIID riid, void** out) -> HRESULT {
      if (riid == uuidof<IIMCenter>()) return centre->QueryInterface(riid, out);
      if (riid == uuidof<IHomedeckMgr>()) return homedeck->QueryInterface(riid, out);
      return E_NOINTERFACE;
    };
    env.networkUp = [this] { return networkUp; };
    // Texts are their keys, with the countdown's place where the detail keeps it.
    env.text = [](const QString& key) { return key == u"REONLINE_DETAIL" ? u"in _DELAY_TIME"_s : key; };
    env.cursorOnTip = [this] { return cursorOnTip; };
    manager->SetEnvironment(std::move(env));
    centre->onRelogin = [this] { ++relogins; };
  }

  // Tip() can be null, so both helpers test it first: no tip counts as not shown and as an empty
  // detail.
  bool tipShown() const { return manager->Tip() && manager->Tip()->IsWindowVisible(); }
  QString detail() const { return manager->Tip() ? manager->Tip()->Detail() : QString(); }
  // Seconds until the next relogin starts, up to `limit`.
  UINT secondsToRelogin(UINT limit) {
    // The clock moves before the comparison, so 1 means the relogin started within the first
    // second; 0 means none started within `limit`.
    const int before = relogins;
    for (UINT s = 1; s <= limit; ++s) {
      clock->advance(1000);
      if (relogins != before) return s;
    }
    return 0;
  }

  // Members are built in this order and destroyed in reverse: the clock exists before the manager
  // is made and outlives it.
  testing_support::ScopedManualClock clock;
  testing_core::TestCore core{{}};
  ComPtr<testing_stubs::FakeImCenter> centre = testing_stubs::FakeImCenter::Make();
  ComPtr<testing_stubs::FakeHomedeck> homedeck = testing_stubs::FakeHomedeck::Make();
  ComPtr<CReconnectMgr> manager = CReconnectMgr::Make();
  bool networkUp = true;
  bool cursorOnTip = false;
  int relogins = 0;
};

TEST_F(Reconnect, TheCountdownRunsFrom20SecondsToTheFirstAttempt) {
  manager->OnNetLost();
  // The first tick already takes a second off: 00:19 after 1 s, 00:00 after 20 s, and the attempt
  // itself on tick 21.
  clock->advance(1000);
  EXPECT_EQ(detail(), u"in 00:19"_s);
  EXPECT_TRUE(manager->Tip()->ReconnectLinkShown());
  clock->advance(19000);
  EXPECT_EQ(detail(), u"in 00:00"_s);
  EXPECT_EQ(relogins, 0);
  clock->advance(1000);
  EXPECT_EQ(relogins, 1);
  EXPECT_EQ(detail(), u"RECONNCETING_TEXT"_s);
  EXPECT_FALSE(manager->Tip()->ReconnectLinkShown());
  // Signed in again: the countdown is over and the tip no longer shows.
  centre->reloginSink->OnResult(-2, nullptr);
  // ShowTipAt answers 1 when there is no countdown to show, 0 when it accepts the request.
  EXPECT_EQ(manager->ShowTipAt(100, 100, 0), 1);
  clock->advance(120000);
  EXPECT_EQ(relogins, 1);
}

TEST_F(Reconnect, FailedAttemptsWaitLongerUpTo30Minutes) {
  manager->OnNetLost();
  std::vector<UINT> waits;
  for (int attempt = 0; attempt < 4; ++attempt) {
    waits.push_back(secondsToRelogin(2000));
    // A failure of an automatic attempt starts the next, longer wait, which the following round
    // measures.
    centre->reloginSink->OnResult(5, nullptr);
  }
  EXPECT_EQ(waits, (std::vector<UINT>{21, 61, 121, 181}));  // each wait ends one tick after 00:00
  // The wait is (index + 1) minutes up to 30: index 4 gives 300 s, index 29 gives 1800 s, and
  // larger indexes stay there.
  const std::pair<UINT, UINT> table[] = {{0, 60}, {4, 300}, {28, 1740}, {29, 1800}, {30, 1800}, {100, 1800}};
  for (const auto& [index, seconds] : table) EXPECT_EQ(WaitSeconds(index), seconds) << index;
  EXPECT_EQ(NextWaitIndex(29), 29u);
}

TEST_F(Reconnect, NoAttemptWhileTheNetworkIsDown) {
  networkUp = false;
  manager->OnNetLost();
  clock->advance(21000);
  EXPECT_EQ(relogins, 0);
  // The attempt falls due on tick 21, but without a network it is skipped and the next wait of 60
  // s begins.
  EXPECT_EQ(manager->SecondsLeft(), 60u);
  EXPECT_EQ(detail(), u"in 01:00"_s);
  networkUp = true;
  EXPECT_EQ(secondsToRelogin(100), 61u);
}

TEST_F(Reconnect, AFailedManualAttemptStopsAndTellsWhy) {
  manager->OnNetLost();
  manager->ReconnectNow(0);
  EXPECT_EQ(relogins, 1);
  // Unlike a failed automatic attempt, this one opens a message box and starts no new wait.
  centre->reloginSink->OnResult(1, nullptr);
  ASSERT_EQ(homedeck->boxes.size(), 1u);
  EXPECT_EQ(homedeck->boxes[0].text, u"LoginPanel_TimeOut"_s);
  EXPECT_EQ(homedeck->boxes[0].caption, u"LoginPanel_Caption"_s);
  EXPECT_EQ(manager->ShowTipAt(100, 100, 0), 1);  // stopped
  clock->advance(120000);
  EXPECT_EQ(relogins, 1);
}

TEST_F(Reconnect, TheTipShowsAfterHalfASecondOfHoverAndGoesAfterLeaving) {
  manager->OnNetLost();
  clock->advance(1000);
  EXPECT_EQ(manager->ShowTipAt(700, 580, 0), 0);
  // 499 ms and then 1 ms pin the hover delay to exactly 500 ms.
  clock->advance(499);
  EXPECT_FALSE(tipShown());
  clock->advance(1);
  ASSERT_TRUE(tipShown());
  CRect area;
  manager->Tip()->GetWindowRect(&area);
  // The tip's right edge lies 24 pixels right of the given point and its bottom edge 4 pixels
  // above it.
  EXPECT_EQ(area.left, 700 - kTipWidth + 24);
  EXPECT_EQ(area.top, 580 - kTipHeight - 4);

  cursorOnTip = true;  // the mouse went from the icon onto the tip
  EXPECT_EQ(manager->HideTipLater(), 0);
  clock->advance(3000);
  EXPECT_TRUE(tipShown());
  cursorOnTip = false;
  clock->advance(2000);
  EXPECT_FALSE(tipShown());
}

TEST(ReconnectTip, ItsShapePointsToTheIconInEachDirection) {
  CReconnectTip tip;
  ASSERT_TRUE(tip.CreateTip());
  const auto inside = [&](int x, int y) { return tip.Widget()->mask().contains(QPoint(x, y)); };
  // Directions 0 to 3 put the pointer at the bottom right, bottom left, top left and top right;
  // the empty corner is the other end of the same edge.
  struct Case {
    int direction;
    QPoint pointer;  // a point of the pointer, outside the box
    QPoint emptyCorner;
  };
  const Case cases[] = {{0, {kTipWidth - 24, kTipHeight - 6}, {0, kTipHeight - 1}},
                        {1, {16, kTipHeight - 6}, {kTipWidth - 1, kTipHeight - 1}},
                        {2, {16, 6}, {kTipWidth - 1, 0}},
                        {3, {kTipWidth - 24, 6}, {0, 0}}};
  for (const Case& c : cases) {
    tip.SetDirection(c.direction);
    EXPECT_TRUE(inside(c.pointer.x(), c.pointer.y())) << c.direction;
    EXPECT_FALSE(inside(c.emptyCorner.x(), c.emptyCorner.y())) << c.direction;
    EXPECT_TRUE(inside(kTipWidth / 2, kTipHeight / 2)) << c.direction;
  }
  tip.DestroyWindow();
}

// The close button shows its picture, lit while the pointer is over it.
TEST(ReconnectTip, TheCloseButtonLightsUnderThePointer) {
  CReconnectTip tip;
  ASSERT_TRUE(tip.CreateTip());
  const CRect close = tip.CloseRect();
  // Samples the button rectangle's top left pixel, which changes colour with the lit state.
  const auto corner = [&] { return tip.Widget()->grab().toImage().pixelColor(close.left, close.top); };
  const auto moveTo = [&](CPoint point) { tip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y)); };
  EXPECT_EQ(corner(), QColor(255, 250, 215));  // the tip's fill around the cross
  moveTo(close.CenterPoint());
  EXPECT_TRUE(tip.CloseLit());
  EXPECT_EQ(corner(), QColor(214, 64, 48));
  moveTo(CPoint(close.left - 20, close.top));
  EXPECT_FALSE(tip.CloseLit());
  EXPECT_EQ(corner(), QColor(255, 250, 215));
  tip.DestroyWindow();
}

TEST(ReconnectText, CountdownAndLines) {
  // Each placeholder is replaced, and 65 s reads 01:05; a text without one comes back unchanged.
  EXPECT_EQ(CountdownText(u"_DELAY_TIME / _DELAY_TIME"_s, 65), u"01:05 / 01:05"_s);
  EXPECT_EQ(CountdownText(u"x"_s, 1800), u"x"_s);
  EXPECT_EQ(TipLines(QString(18, u'a')), QString(18, u'a'));
  // Lines break after 18 characters, so 30 become 18 and 12.
  EXPECT_EQ(TipLines(QString(30, u'a')), QString(18, u'a') + u"\r\n"_s + QString(12, u'a'));
}

}  // namespace
