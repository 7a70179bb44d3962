// The market index sprite's clock hands, its glide home and the drop that starts it.
#include <gtest/gtest.h>

#include <cmath>

#include "lists/market_index_wnd.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"

using namespace homedeck::stock;

namespace {

// Checks the sprite's geometry as pure functions, then its timed glide on a real window under a
// manual clock. Turn folds an angle into 0 up to 360, so -180 and 180 compare equal.
double Turn(double degrees) { return std::fmod(std::fmod(degrees, 360) + 360, 360); }

// Angles start at -180 for twelve. At 3:30:15 the hour hand is at -180 + 3.5 * 30 = -75 and the
// second hand at -180 + 15 * 6 = -90.
TEST(MarketIndexTest, HandAngles) {
  for (const QTime& noon : {QTime(12, 0, 0), QTime(0, 0, 0)}) {
    const HandAngles at = HandAnglesAt(noon);
    EXPECT_EQ(Turn(at.hour), Turn(-180));
    EXPECT_EQ(at.minute, -180);
    EXPECT_EQ(at.second, -180);
  }
  const HandAngles three = HandAnglesAt(QTime(3, 0, 0));
  EXPECT_EQ(three.hour, -90);
  const HandAngles later = HandAnglesAt(QTime(3, 30, 15));
  EXPECT_EQ(later.hour, -75);
  EXPECT_EQ(later.minute, 0);
  EXPECT_EQ(later.second, -90);
}

TEST(MarketIndexTest, TheGlideEndsOnTheTargetInSixSteps) {
  POINT centre{1000, 700};
  const POINT target{300, 160};
  // 700 / 6 isn't whole: six truncated steps of 116 would stop 4 pixels short, so the steps must
  // absorb the remainder.
  for (int left = 6; left > 0; --left) centre = GlideStep(left, centre, target);
  EXPECT_EQ(centre.x, target.x);
  EXPECT_EQ(centre.y, target.y);
}

TEST(MarketIndexTest, OnlyADropOverTheInnerHalfGoesHome) {
  const CRect main(500, 100, 800, 600);
  // The sprite's middle half spans x 460 to 540 and crosses the window's left edge at 500.
  EXPECT_TRUE(DropGoesHome(CRect(420, 200, 580, 360), main));
  // Covers the main window only with its outer quarter.
  EXPECT_FALSE(DropGoesHome(CRect(380, 200, 540, 360), main));
  EXPECT_FALSE(DropGoesHome(CRect(0, 0, 160, 160), main));
}

TEST(MarketIndexTest, APressStopsTheGlideAndItsEndHidesTheSprite) {
  testing_support::ScopedManualClock clock;
  testing_ui::RecordingWindow main{{}};
  main.MoveWindow(500, 100, 300, 500);
  main.ShowWindow(SW_SHOW);
  CMarketIndexWnd sprite(&main);
  ASSERT_TRUE(sprite.CreateSprite({0, 0}));
  sprite.ShowWindow(SW_SHOWNA);
  sprite.StartGlideHome();
  clock->advance(60);
  ASSERT_TRUE(sprite.Gliding());
  sprite.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_FALSE(sprite.Gliding());
  // A step still pending after the press would show up within this second.
  clock->advance(1000);
  EXPECT_TRUE(sprite.IsWindowVisible());

  // Steps after 60 ms, then 60, 50, 40, 30, 20 and 10 ms; the last one hides the sprite.
  sprite.StartGlideHome();
  // The waits add up to 270 ms, so at 260 the last step is still due.
  for (int elapsed = 0; elapsed < 260; elapsed += 10) clock->advance(10);
  EXPECT_TRUE(sprite.Gliding());
  clock->advance(10);
  EXPECT_FALSE(sprite.Gliding());
  EXPECT_FALSE(sprite.IsWindowVisible());
}

}  // namespace
