/*
 * Pins down the numbers of the main window's layout functions, which take rectangles and flags and
 * return places without needing a window. ComputeLayout is checked for the bottom row, the columns
 * and the question box; TabSwitchPlaces, OwnCardPlace, MinimumTrackSize and StatusTextKey are
 * checked by themselves. Most cases use a 672 x 566 client area. Expected values are written out
 * in full, so a changed layout constant shows up here as a changed coordinate.
 */
#include <gtest/gtest.h>

#include "port/ui/winuser.h"
#include "window/main_layout.h"

using namespace Qt::StringLiterals;
using namespace homedeck::layout;

namespace {

// Two heights show that the row keeps its distance from the bottom: the menu spans 535 to 561 at
// height 566 and 669 to 695 at height 700.
TEST(MainLayout, BottomRowFollowsTheClientBottom) {
  for (const LONG bottom : {566L, 700L}) {
    const MainLayout places = ComputeLayout(CRect(0, 0, 672, bottom), false, false, kMainTabRect, false);
    EXPECT_EQ(places.menu, CRect(8, bottom - 31, 34, bottom - 5));
    EXPECT_EQ(places.webSite, CRect(40, bottom - 33, 68, bottom - 5));
    EXPECT_EQ(places.settings.left, 74);
    EXPECT_EQ(places.messageManager.left, 108);
    EXPECT_EQ(places.createGroup.left, 142);
    EXPECT_EQ(places.find, CRect(176, bottom - 33, 204, bottom - 5));
  }
}

// Expanded, the column ends at 265, the 7-pixel toggle follows and the stock panel starts at 272.
// Collapsed, the column takes 672 - 7 = 665 and there is no stock panel, hence nullopt. The
// contacts tab lowers the panel area by 20 and the search box by 26, from 143 to 169.
TEST(MainLayout, ColumnsTabsSearchToggleAndStockPanel) {
  struct Case {
    bool collapsed;
    bool contactTab;
    CRect panelArea;
    CRect mainTabs;
    CRect groupHall;
    CRect searchBox;
    CRect toggle;
    std::optional<CRect> stock;
  };
  const CRect client(0, 0, 672, 566);
  const CRect tabs(1, 104, 236, 133);
  // Expanded: gap (566 - 40 - 155) / 2 = 185; collapsed: (566 - 40 - 153) / 2 = 186.
  const Case cases[] = {
      {false, false, CRect(0, 0, 265, 566), tabs, CRect(236, 104, 264, 133), CRect(14, 143, 253, 161),
       CRect(265, 289, 272, 341), CRect(272, 102, 671, 526)},
      {false, true, CRect(0, 20, 265, 566), tabs, CRect(236, 104, 264, 133), CRect(14, 169, 253, 187),
       CRect(265, 289, 272, 341), CRect(272, 102, 671, 526)},
      {true, false, CRect(0, 0, 665, 566), CRect(1, 104, 636, 133), CRect(636, 104, 664, 133), CRect(14, 143, 653, 161),
       CRect(665, 288, 672, 340), std::nullopt},
      {true, true, CRect(0, 20, 665, 566), CRect(1, 104, 636, 133), CRect(636, 104, 664, 133), CRect(14, 169, 653, 187),
       CRect(665, 288, 672, 340), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "collapsed " << c.collapsed << " contacts " << c.contactTab);
    const MainLayout places = ComputeLayout(client, c.collapsed, c.contactTab, tabs, false);
    EXPECT_EQ(places.panelArea, c.panelArea);
    EXPECT_EQ(places.mainTabs, c.mainTabs);
    EXPECT_EQ(places.groupHall, c.groupHall);
    EXPECT_EQ(places.searchBox, c.searchBox);
    EXPECT_EQ(places.toggle, c.toggle);
    EXPECT_EQ(places.stockPanel, c.stock);
  }
}

TEST(MainLayout, QuestionBoxIsWiderWithACount) {
  const CRect client(0, 0, 672, 566);
  EXPECT_EQ(ComputeLayout(client, false, false, kMainTabRect, true).questionBox.Width(), 37);
  EXPECT_EQ(ComputeLayout(client, false, false, kMainTabRect, false).questionBox.Width(), 24);
}

// These places are not interchangeable with ComputeLayout's: for the collapsed contacts tab the
// panels start at 21 instead of 20 and the search box ends at 660 instead of 653.
TEST(MainLayout, TabSwitchPlacesPanelsAndSearchBox) {
  const CRect client(0, 0, 672, 566);
  const TabPlaces groups = TabSwitchPlaces(client, false, false);
  EXPECT_EQ(groups.panelArea, CRect(0, 0, 265, 566));
  EXPECT_EQ(groups.searchBox, kSearchRect);
  const TabPlaces contacts = TabSwitchPlaces(client, true, true);
  EXPECT_EQ(contacts.panelArea, CRect(0, 21, 665, 566));
  EXPECT_EQ(contacts.searchBox, CRect(14, 169, 660, 187));
}

// The third argument becomes the card's top unchanged. With the window at 300 the card spans 300 -
// 280 = 20 to 300, touching the window's left edge.
TEST(MainLayout, OwnCardOpensLeftOfTheWindowWhenThereIsRoom) {
  const CSize card(280, 210);
  // Room on the left only when the window's left edge lies beyond the card's width.
  EXPECT_EQ(OwnCardPlace(CRect(300, 100, 972, 666), card, 126), CRect(20, 126, 300, 336));
  // The limit is strict: at 280 the card would just fit from 0, but it opens at the window's right
  // edge, 952.
  EXPECT_EQ(OwnCardPlace(CRect(280, 100, 952, 666), card, 126), CRect(952, 126, 1232, 336));
  EXPECT_EQ(OwnCardPlace(CRect(0, 0, 672, 566), card, 26), CRect(672, 26, 952, 236));
}

// The flag changes the width alone; the height stays 546.
TEST(MainLayout, MinimumTrackSize) {
  EXPECT_EQ(MinimumTrackSize(true), CSize(272, 546));
  EXPECT_EQ(MinimumTrackSize(false), CSize(471, 546));
}

// Values without a text, here 4 and 255, give an empty key. QString compares null and empty as
// equal, so callers should not rely on which one comes back.
TEST(MainLayout, StatusTextKeys) {
  const std::pair<WORD, QString> cases[] = {{0, u"OffLine"_s}, {1, u"OnLine"_s},    {2, u"Busy"_s},  {3, u"Away"_s},
                                            {4, QString()},    {5, u"Invisible"_s}, {255, QString()}};
  for (const auto& [status, key] : cases) EXPECT_EQ(StatusTextKey(status), key) << status;
}

}  // namespace
