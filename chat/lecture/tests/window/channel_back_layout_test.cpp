// The group window's background: which right-hand pieces the panel's state picks, where the
// edges stop and where the splitter band lies.
#include <gtest/gtest.h>

#include "window/channel_back_layout.h"

using namespace talkpane;

namespace {

// The cases follow the order of precedence. A hidden panel gives kShort even with records shown,
// and records give kLong whatever the type. After that the type decides: only 1 looks at filePage,
// so type 0 with filePage set still gives kDefault.
TEST(ChannelBackLayoutTest, VariantFollowsThePanelAndItsPages) {
  struct Case {
    bool hidden, records;
    LONG type;
    bool filePage;
    BackVariant expected;
  };
  for (const Case& c :
       {Case{true, true, 1, true, BackVariant::kShort}, Case{false, true, 1, true, BackVariant::kLong},
        Case{false, false, 1, true, BackVariant::kFile}, Case{false, false, 1, false, BackVariant::kList},
        Case{false, false, 0, true, BackVariant::kDefault}, Case{false, false, 2, false, BackVariant::kDefault}})
    EXPECT_EQ(ChooseBackVariant(c.hidden, c.records, c.type, c.filePage), c.expected)
        << c.hidden << c.records << c.type << c.filePage;
}

TEST(ChannelBackLayoutTest, SplitterBandBesideThePanelOrAtTheRightEdge) {
  const CRect client(0, 0, 800, 600);
  // The band is 7 pixels wide in both places: x 532 to 539 beside the panel, 792 to 799 at the
  // right edge. It runs from y 83 to 599, one pixel short of the client's bottom.
  EXPECT_EQ(SplitterBand(BackVariant::kList, true, client), CRect(800 - 268, 83, 800 - 261, 83 + 516));
  EXPECT_EQ(SplitterBand(BackVariant::kShort, false, client), CRect(800 - 8, 83, 800 - 1, 83 + 516));
  EXPECT_FALSE(SplitterBand(BackVariant::kFile, true, client));
  EXPECT_FALSE(SplitterBand(BackVariant::kDefault, true, client));
}

TEST(ChannelBackLayoutTest, EdgesAndCentreStopAtTheVariantsCorners) {
  // Distinct sizes so that each rule shows which corner it measures from.
  const BackSizes sizes{.topLeft = {10, 20},
                        .bottomLeft = {11, 21},
                        .topRight = {30, 40},
                        .bottomRight = {31, 41},
                        .defaultBottomRight = {12, 22},
                        .left = {3, 1},
                        .right = {4, 1},
                        .top = {1, 5},
                        .bottom = {1, 6}};
  const auto rectOf = [&](BackVariant variant, BackPiece piece) {
    for (const PlacedPiece& placed : LayOutBack(variant, sizes, 500, 400))
      if (placed.piece == piece) return placed.rect;
    // A variant without the piece yields an empty rectangle, so a missing piece fails the
    // comparison instead of passing unnoticed.
    return CRect();
  };
  struct Case {
    BackVariant variant;
    LONG leftBottom, rightBottom, centreRight;
  };
  // The left edge ends one pixel past the top of the corner it is measured from. For kShort that
  // is the default corner, 22 high, giving 379; for kLong the right one, 41 high, giving 360; for
  // kList the left one, 21 high, giving 380.
  for (const Case& c : {Case{BackVariant::kShort, 400 - 22 + 1, 400 - 22, 499},
                        Case{BackVariant::kDefault, 400 - 22 + 1, 400 - 41, 500 - 4},
                        Case{BackVariant::kLong, 400 - 41 + 1, 400 - 41, 500 - 30},
                        Case{BackVariant::kFile, 400 - 41 + 1, 400 - 41, 500 - 30},
                        Case{BackVariant::kList, 400 - 21 + 1, 400 - 41, 499}}) {
    SCOPED_TRACE(int(c.variant));
    EXPECT_EQ(rectOf(c.variant, BackPiece::kLeft), CRect(0, 40, 3, c.leftBottom));
    EXPECT_EQ(rectOf(c.variant, BackPiece::kRight), CRect(496, 40, 500, c.rightBottom));
    // The centre's bottom is 379 for all five variants, because it is measured from the
    // bottom-left corner; only its right side changes.
    EXPECT_EQ(rectOf(c.variant, BackPiece::kCentre), CRect(3, 20, c.centreRight, 400 - 21));
  }
  EXPECT_EQ(rectOf(BackVariant::kList, BackPiece::kTopRight), CRect(470, 0, 500, 40));
  EXPECT_EQ(rectOf(BackVariant::kList, BackPiece::kBottom), CRect(11, 394, 500 - 31, 400));
  EXPECT_EQ(rectOf(BackVariant::kList, BackPiece::kTop), CRect(10, 0, 470, 5));
}

}  // namespace
