/*
 * Checks where the three kinds of card land beside an anchor rectangle. Each test runs a table of
 * plain rectangles through one placement function, so no window or real screen is needed. The
 * expected points differ in which side is tried first and in what happens at the bottom edge.
 */
#include <gtest/gtest.h>

#include "cards/card_placement.h"

using namespace homedeck::cards;

namespace {

// Gives the sums behind the tables: an anchor at 600 puts a card on its left at 600 - 250 = 350,
// and the lowest top that fits a 768 high screen is 768 - 135 = 633.
constexpr CSize kCard{250, 135};

struct Case {
  const char* name;
  CRect screen;
  int top;
  CRect anchor;
  CPoint expected;
};

// An anchor at 250 has exactly the card's width on its left, yet the card goes right to 290, so
// the room must exceed the width. On the second screen the room counts from 1024: 1100 - 1024 = 76
// is too little.
TEST(CardPlacementTest, MainWindowCardGoesLeftWhenThereIsRoomAndEndsAtTheBottomEdge) {
  const Case cases[] = {
      {"room on the left", {0, 0, 1024, 768}, 100, {600, 100, 640, 140}, {350, 100}},
      {"at the left edge", {0, 0, 1024, 768}, 100, {10, 100, 50, 140}, {50, 100}},
      {"left exactly the width", {0, 0, 1024, 768}, 100, {250, 100, 290, 140}, {290, 100}},
      {"at the bottom edge", {0, 0, 1024, 768}, 700, {600, 700, 640, 740}, {350, 768 - 135}},
      {"just fits", {0, 0, 1024, 768}, 633, {600, 633, 640, 673}, {350, 633}},
      {"second screen", {1024, 0, 2048, 768}, 100, {1100, 100, 1140, 140}, {1140, 100}},
      {"second screen bottom", {1024, 100, 2048, 868}, 800, {1600, 800, 1640, 840}, {1350, 868 - 135}},
  };
  for (const Case& c : cases) EXPECT_EQ(MainCardPosition(c.screen, kCard, c.top, c.anchor), c.expected) << c.name;
}

// At the right edge 940 + 250 passes 1024, so the card flips to 900 - 250 = 650. The lowest top is
// 768 - 50 - 135 = 583, which moves 600 up and leaves 582 alone.
TEST(CardPlacementTest, ChatCardGoesRightWhenThereIsRoomAndStaysFiftyAboveTheBottom) {
  const Case cases[] = {
      {"room on the right", {0, 0, 1024, 768}, 100, {600, 100, 640, 140}, {640, 100}},
      {"at the right edge", {0, 0, 1024, 768}, 100, {900, 100, 940, 140}, {650, 100}},
      {"near the bottom", {0, 0, 1024, 768}, 600, {600, 600, 640, 640}, {640, 768 - 50 - 135}},
      {"just above the margin", {0, 0, 1024, 768}, 582, {600, 582, 640, 622}, {640, 582}},
  };
  for (const Case& c : cases) EXPECT_EQ(ChatCardPosition(c.screen, kCard, c.top, c.anchor), c.expected) << c.name;
}

// The top of 700 is kept although the card then ends at 835, below the screen's 768.
TEST(CardPlacementTest, GroupCardMayPassTheBottomEdge) {
  const Case cases[] = {
      {"room on the left", {0, 0, 1024, 768}, 100, {600, 100, 640, 140}, {350, 100}},
      {"at the left edge", {0, 0, 1024, 768}, 100, {10, 100, 50, 140}, {50, 100}},
      {"at the bottom edge", {0, 0, 1024, 768}, 700, {600, 700, 640, 740}, {350, 700}},
  };
  for (const Case& c : cases) EXPECT_EQ(GroupCardPosition(c.screen, kCard, c.top, c.anchor), c.expected) << c.name;
}

}  // namespace
