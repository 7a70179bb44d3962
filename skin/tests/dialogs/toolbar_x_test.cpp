/*
 * Drives a toolbar and its info tip with window messages and compares the results with what the
 * parent was sent, what was painted and how items were laid out. The fixture builds a 300 x 20 bar
 * under a recording parent. Tests that depend on tip delays replace real time with a manual clock,
 * so a delay passes only when a test advances it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "dialogs_support.h"
#include "lookkit/info_tip.h"
#include "lookkit/toolbar_x.h"
#include "testing/manual_clock.h"

using namespace Qt::StringLiterals;
using dialogs_test::at;
using dialogs_test::RecordingParent;
using dialogs_test::Sent;

namespace {

constexpr UINT kId = 77;

struct ToolbarXFixture {
  // Members are destroyed in reverse order, so the toolbar goes before the parent it notifies and
  // before the folder.
  ToolbarXFixture() { toolbar.Create(&parent, RECT{0, 0, 300, 20}, kId); }
  QTemporaryDir dir;
  RecordingParent parent;
  CToolBarX toolbar;
};

TEST(ToolbarX, ItemWidthFollowsBarHeight) {
  ToolbarXFixture f;
  f.toolbar.ShowText(FALSE);
  f.toolbar.AddItem(1, u"text"_s, -1);
  CRect rect;
  ASSERT_TRUE(f.toolbar.GetItemRect(1, &rect));
  EXPECT_EQ(rect, CRect(0, 0, 24, 20));  // 24 beats 85 % of 20

  const QString bar = dialogs_test::writePicture(f.dir.path(), u"bar.bmp"_s, 100, 40, QColor(200, 210, 230));
  EXPECT_TRUE(f.toolbar.SetBitmap(bar));
  f.toolbar.Update();
  ASSERT_TRUE(f.toolbar.GetItemRect(1, &rect));
  // The bar picture is 40 high, and 85 % of 40 is 34, which now exceeds the minimum of 24.
  EXPECT_EQ(rect, CRect(0, 0, 34, 40));
  CRect window;
  f.toolbar.GetClientRect(&window);
  EXPECT_EQ(window.Height(), 40);
  EXPECT_EQ(f.toolbar.GetIdealSize(), CSize(34, 40));
}

TEST(ToolbarX, MissingBitmapsGiveDefaultHeightAndFalse) {
  ToolbarXFixture f;
  EXPECT_EQ(f.toolbar.GetIdealSize(), CSize(1, 20));
  EXPECT_FALSE(f.toolbar.SetBitmap(f.dir.path() + u"/none.bmp"_s));
  // The ideal height was 20 before the failed load; GetBarHeight reports 24 after it.
  EXPECT_EQ(f.toolbar.GetBarHeight(), 24);
  EXPECT_FALSE(f.toolbar.SetStateBitmap(f.dir.path() + u"/none.bmp"_s));
  EXPECT_FALSE(f.toolbar.SetImageList(f.dir.path() + u"/none.bmp"_s, 16, 16));
  EXPECT_FALSE(f.toolbar.CheckItem(5, true));
  EXPECT_EQ(f.toolbar.GetItemID(3), -1);
  // Starts non-empty so that the check below proves an unknown id clears the rectangle.
  CRect rect(1, 1, 2, 2);
  EXPECT_FALSE(f.toolbar.GetItemRect(5, &rect));
  EXPECT_TRUE(rect.IsRectEmpty());
  // Painting without any picture must not fail.
  EXPECT_FALSE(dialogs_test::grabOf(f.toolbar).isNull());
}

TEST(ToolbarX, ClickReportsTheMenuPart) {
  ToolbarXFixture f;
  f.toolbar.AddItem(5, u"menu"_s, -1);
  f.toolbar.EnableItemMenu(5, true);
  CRect rect;
  f.toolbar.GetItemRect(5, &rect);
  f.toolbar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(rect.right - 5, 5));
  f.toolbar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(rect.left + 2, 5));
  // The fourth value tells the parts apart: 1 for the press 5 pixels from the right edge, 0 for
  // the one near the left edge.
  const std::vector<Sent> expected = {{WM_NOTIFY, int(kId), TBXN_LBUTTONDOWN, 1, 5},
                                      {WM_NOTIFY, int(kId), TBXN_LBUTTONDOWN, 0, 5}};
  EXPECT_EQ(f.parent.codes(), expected);
}

TEST(ToolbarX, MoveNotifiesEveryTimeAndDisabledItemsStaySilent) {
  ToolbarXFixture f;
  f.toolbar.AddItem(1, u"a"_s, -1);
  f.toolbar.AddItem(2, u"b"_s, -1);
  f.toolbar.EnableItem(2, false);
  CRect first;
  CRect second;
  f.toolbar.GetItemRect(1, &first);
  f.toolbar.GetItemRect(2, &second);
  // Three moves stay inside the same item, at 3, 4 and 5 pixels from its left edge, and each must
  // be reported.
  for (int i = 0; i < 3; ++i) f.toolbar.SendMessage(WM_MOUSEMOVE, 0, at(first.left + 3 + i, 5));
  f.toolbar.SendMessage(WM_MOUSEMOVE, 0, at(second.left + 3, 5));
  f.toolbar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(second.left + 3, 5));
  EXPECT_EQ(f.parent.codes().size(), 3u);
  for (const Sent& s : f.parent.codes()) EXPECT_EQ(s.code, TBXN_MOUSEMOVE);
  // The hot item is an index, so item id 1 gives 0. Moving on to the disabled item leaves it
  // unchanged.
  EXPECT_EQ(f.toolbar.GetHotItem(), 0);
  f.toolbar.SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(f.toolbar.GetHotItem(), -1);
}

TEST(ToolbarX, LockedUpdatesLayOutOnceWhenUnlocked) {
  ToolbarXFixture f;
  // Taken as a baseline because creating the bar may already have counted layouts.
  const int before = f.toolbar.LayoutCount();
  f.toolbar.LockUpdate();
  for (int i = 0; i < 10; ++i) f.toolbar.AddItem(i, u"item"_s, -1);
  EXPECT_EQ(f.toolbar.LayoutCount(), before);
  f.toolbar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(1, 1));  // nothing is sent while locked
  EXPECT_TRUE(f.parent.codes().empty());
  f.toolbar.UnlockUpdate(TRUE);
  EXPECT_EQ(f.toolbar.LayoutCount(), before + 1);
  // Ten items of at least 17, which is 85 % of the bar height 20, need 170, so the width must
  // exceed 169.
  EXPECT_GT(f.toolbar.GetIdealSize().cx, 10 * 17 - 1);
}

TEST(ToolbarX, TipShowsAfterTheDelayForItemsWithTipInformation) {
  // Declared before the fixture so that the clock is in place when the toolbar is created and
  // outlives it.
  testing_support::ScopedManualClock timers;
  ToolbarXFixture f;
  SToolTipInfo tip;
  tip.strTip = u"hello"_s;
  f.toolbar.AddItem(1, u"a"_s, -1, &tip);
  f.toolbar.AddItem(2, u"b"_s, -1);
  f.toolbar.SetToolTip(2, u"never shown"_s);
  CRect first;
  f.toolbar.GetItemRect(1, &first);
  f.toolbar.SendMessage(WM_MOUSEMOVE, 0, at(first.left + 2, 5));
  CXInfoTip* infoTip = f.toolbar.GetInfoTip();
  ASSERT_NE(infoTip, nullptr);
  EXPECT_FALSE(infoTip->IsWindowVisible());
  // One millisecond short of the 1000 delay; the next advance completes it.
  timers->advance(999);
  EXPECT_FALSE(infoTip->IsWindowVisible());
  timers->advance(1);
  EXPECT_TRUE(infoTip->IsWindowVisible());
  EXPECT_EQ(infoTip->Text(), u"hello"_s);
}

TEST(ToolbarX, DisabledItemImagesAreGray) {
  ToolbarXFixture f;
  QImage strip(16, 16, QImage::Format_RGB32);
  strip.fill(QColor(200, 100, 50));
  const QString path = f.dir.path() + u"/images.bmp"_s;
  strip.save(path, "BMP");
  ASSERT_TRUE(f.toolbar.SetImageList(path, 16, 16));
  f.toolbar.ShowText(FALSE);
  f.toolbar.AddItem(1, {}, 0);
  f.toolbar.EnableItem(1, false);
  const QImage image = dialogs_test::grabOf(f.toolbar);
  // Weighted grey: (6000 + 5900 + 550) / 100 gives 124 in integer division, and the disabled image
  // must show exactly that in each channel.
  const int g = (30 * 200 + 59 * 100 + 11 * 50) / 100;
  CRect rect;
  f.toolbar.GetItemRect(1, &rect);
  EXPECT_EQ(dialogs_test::pixelAt(image, rect.CenterPoint().x, 10), RGB(g, g, g));
}

}  // namespace

namespace {

TEST(InfoTip, RestartHidesAndReschedulesUnlessTheMouseMoveFlagIsSet) {
  testing_support::ScopedManualClock timers;
  RecordingParent owner;
  CXInfoTip tip;
  ASSERT_TRUE(tip.Create(&owner));
  const POINT at{10, 10};
  tip.Show(u"one"_s, FALSE, &at);
  // The first show falls due at 1000. The second, at 600, replaces the text but keeps that time,
  // so 400 more is enough; a rescheduled tip would wait until 1600.
  timers->advance(600);
  tip.Show(u"two"_s, FALSE, &at);  // a show is pending: not rescheduled
  timers->advance(400);
  EXPECT_TRUE(tip.IsWindowVisible());
  EXPECT_EQ(tip.Text(), u"two"_s);

  tip.Show(u"three"_s, TRUE, &at);  // restart: hidden until the delay passed again
  EXPECT_FALSE(tip.IsWindowVisible());
  timers->advance(1000);
  EXPECT_TRUE(tip.IsWindowVisible());

  tip.SetHasMouseMove(FALSE);  // sets the flag whatever the argument
  tip.Show(u"four"_s, TRUE, &at);
  // No clock advance comes before this check: with the flag set, a restart does not hide the tip.
  EXPECT_TRUE(tip.IsWindowVisible());
}

}  // namespace
