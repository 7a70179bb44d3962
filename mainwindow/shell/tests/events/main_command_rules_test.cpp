/*
 * Table tests for three pure rules of the main window: the status menu's checked item, the place
 * of the search results and the strip at the top screen edge.
 */
#include <gtest/gtest.h>

#include "events/main_command_rules.h"
#include "events/main_commands.h"

using namespace homedeck::events;

namespace {

TEST(MainCommandRules, StatusMenuChecksTheItemOfTheOwnStatus) {
  // Statuses 0 and 5 check no item, while 255 counts as online.
  const std::pair<WORD, UINT> cases[] = {{1, kCmdOnline}, {2, kCmdBusy}, {3, kCmdAway},
                                         {0, 0},          {5, 0},        {255, kCmdOnline}};
  for (const auto& [status, item] : cases) EXPECT_EQ(StatusMenuCheckedItem(status), item) << status;
}

TEST(MainCommandRules, SearchResultsOpenJustBelowTheSearchBox) {
  // The left edge moves out by 1, the top is 522 + 4 = 526, and the bottom is 526 + 122 = 648.
  EXPECT_EQ(SearchResultPlace(CRect(100, 500, 300, 522), 122), CRect(99, 526, 300, 648));
}

TEST(MainCommandRules, TopEdgeStripShrinksOrRestoresOnlyAtTheTop) {
  const CRect initial(0, 0, 280, 600);
  struct Case {
    bool inside;
    CRect window;
    std::optional<CRect> expected;
  };
  // A top of 2 still counts as the edge and snaps to 0; a top of 3 does not. Shrinking leaves a
  // height of 3, restoring takes the 600 of the initial window.
  const Case cases[] = {
      {false, CRect(40, 0, 320, 600), CRect(40, 0, 320, 3)}, {false, CRect(40, 2, 320, 602), CRect(40, 0, 320, 3)},
      {true, CRect(40, 0, 320, 3), CRect(40, 0, 320, 600)},  {true, CRect(40, 3, 320, 603), std::nullopt},
      {false, CRect(40, 3, 320, 603), std::nullopt},
  };
  for (const Case& test : cases)
    EXPECT_EQ(TopEdgeStrip(test.inside, test.window, initial), test.expected) << test.inside << " " << test.window.top;
}

}  // namespace
