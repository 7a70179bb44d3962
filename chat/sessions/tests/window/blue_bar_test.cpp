// The notice strip: its lifetime on the hand-driven clock, the close box and the end message.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "shared/base_data.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"
#include "window/blue_bar.h"

using namespace Qt::StringLiterals;

namespace {

// Drives a CBlueBar inside a recording owner window and checks when it reports that a notice has
// ended. notice() packs the text and lifetime into the data object handed to ShowNotice, the owner
// collects the end messages and ends() counts them. Time moves through clock->advance, so
// lifetimes are checked to the millisecond without waiting.
ComPtr<IBaseData> notice(const QString& text, int lifetime) {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  (void)data->SetInt(u"nIconIndex", 1);
  (void)data->SetStr(u"bsText", BaseData::Wide(text));
  (void)data->SetInt(u"nLifetime", lifetime);
  return data;
}

class BlueBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.MoveWindow(0, 0, 400, 200);
    owner.ShowWindow(SW_SHOW);
    // A fatal failure here skips the test body, which needs the created strip.
    ASSERT_TRUE(strip.Create(CRect(0, 0, 371, 18), &owner));
  }
  int ends() const {
    int count = 0;
    for (const auto& m : owner.messages)
      if (m.id == talkpane::kMsgNoticeStripEnded) ++count;
    return count;
  }

  // Members are destroyed in reverse order, so the strip goes before its owner and the clock.
  testing_support::ScopedManualClock clock;
  testing_ui::RecordingWindow owner{{talkpane::kMsgNoticeStripEnded}};
  CBlueBar strip;
};

TEST_F(BlueBarTest, CreatedHiddenAndShownByItsNotice) {
  EXPECT_FALSE(strip.IsWindowVisible());
  EXPECT_EQ(strip.GetDlgCtrlID(), int(talkpane::kNoticeStripId));
  strip.ShowNotice(notice(u"对方已经离线"_s, 0).get());
  EXPECT_EQ(strip.Text(), u"对方已经离线"_s);
  EXPECT_TRUE(strip.Widget()->isVisibleTo(owner.Widget()));
}

TEST_F(BlueBarTest, LifetimeEndsTheNoticeOnceAndWithoutOneItStays) {
  strip.ShowNotice(notice(u"a"_s, 0).get());
  // A zero or negative lifetime sets no end: a minute later nothing has been reported.
  strip.ShowNotice(notice(u"b"_s, -5).get());
  clock->advance(60000);
  EXPECT_EQ(ends(), 0);

  strip.ShowNotice(notice(u"c"_s, 3000).get());
  // One millisecond short of 3000; the next step completes it.
  clock->advance(2999);
  EXPECT_EQ(ends(), 0);
  clock->advance(1);
  EXPECT_EQ(ends(), 1);
  clock->advance(10000);
  EXPECT_EQ(ends(), 1);
  EXPECT_FALSE(clock->IsRunning(static_cast<CWnd*>(&strip), 1));
}

TEST_F(BlueBarTest, CloseBoxEndsTheNoticeAndShowsTheHand) {
  strip.ShowNotice(notice(u"x"_s, 0).get());
  // The box follows the right edge and reaches down to 2 pixels above the bottom.
  strip.MoveWindow(0, 0, 300, 18);
  // At 300 by 18 the box spans 300 - 11 to 300 - 2 across and ends at 18 - 2.
  EXPECT_EQ(strip.CloseBox(), CRect(289, 4, 298, 16));
  QWidget* w = strip.Widget();
  QTest::mouseMove(w, QPoint(100, 8));
  EXPECT_NE(w->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(280, 8));
  EXPECT_EQ(ends(), 0) << "left of the close box";
  QTest::mouseMove(w, QPoint(292, 8));
  EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(292, 8));
  EXPECT_EQ(ends(), 1);
}

}  // namespace
