// The item's rows: the skin's places for 12-pixel lines, moved up just enough for taller ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "items/item_rows.h"

using namespace talkpane;

namespace {

TEST(ItemRowsTest, RowsKeepTheSkinPlacesWhileTheLinesFitAndNeverOverlap) {
  const struct {
    int textLine;
    int buttonLine;
    int captionTop, nameTop, progressTop, figuresTop, buttonsTop;
  } cases[] = {
      {12, 12, 21, 39, 61, 78, 91},  // the skin's own font
      {9, 9, 21, 39, 61, 78, 91},    // smaller lines keep the skin's rows and heights
      {18, 18, 21, 39, 61, 73, 91},  // the figures clear the buttons, which reach the bottom
      {18, 24, 21, 39, 57, 67, 85},  // taller buttons push the figures and the bar up
      {22, 22, 11, 33, 55, 65, 87},  // too tall for the skin's space: every row gives way
  };
  for (const auto& c : cases) {
    const ItemRows rows = LayOutItemRows(c.textLine, c.buttonLine);
    const std::string label = std::to_string(c.textLine) + "/" + std::to_string(c.buttonLine);
    EXPECT_EQ(rows.captionTop, c.captionTop) << label;
    EXPECT_EQ(rows.nameTop, c.nameTop) << label;
    EXPECT_EQ(rows.progressTop, c.progressTop) << label;
    EXPECT_EQ(rows.figuresTop, c.figuresTop) << label;
    EXPECT_EQ(rows.buttonsTop, c.buttonsTop) << label;
    EXPECT_EQ(rows.textHeight, std::max(12, c.textLine)) << label;
    EXPECT_EQ(rows.buttonHeight, std::max(12, c.buttonLine)) << label;
    // Each row ends where the next one starts at the latest, the buttons within the item.
    EXPECT_LE(rows.captionTop + rows.textHeight, rows.nameTop) << label;
    EXPECT_LE(rows.nameTop + rows.textHeight, rows.progressTop) << label;
    EXPECT_LE(rows.progressTop + kItemProgressHeight, rows.figuresTop) << label;
    EXPECT_LE(rows.figuresTop + rows.textHeight, rows.buttonsTop) << label;
    EXPECT_LE(rows.buttonsTop + rows.buttonHeight, kItemHeight) << label;
    EXPECT_GE(rows.captionTop, 0) << label;
  }
}

}  // namespace
