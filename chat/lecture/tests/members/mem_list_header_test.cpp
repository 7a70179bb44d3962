// The header strip's link: it lifts the shield at once, and shields every member only after
// the user confirms.
#include <gtest/gtest.h>

#include "members/mem_list_header.h"
#include "port/ui/winuser.h"
#include "talkpane/lecture/member_list.h"
#include "testing/ui/recording_window.h"

namespace {

// Clicks once in a fresh header strip per row, then checks what its owner was sent and how often
// confirmation was asked. SendMessage handles the click before returning, so the owner's messages
// can be read straight away.
TEST(MemListHeaderTest, TheLinkShieldsAfterConfirmationOrLiftsTheShield) {
  const struct Case {
    BOOL linkEnabled;
    BOOL allShielded;
    bool confirm;
    POINT click;
    // The wParam of each message: 1 shields all members, 0 lifts the shield.
    std::vector<WPARAM> sent;
  } cases[] = {
      {TRUE, TRUE, false, {100, 10}, {0}}, {TRUE, FALSE, true, {100, 10}, {1}}, {TRUE, FALSE, false, {100, 10}, {}},
      {TRUE, FALSE, true, {60, 10}, {}},   {FALSE, TRUE, true, {100, 10}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.linkEnabled << c.allShielded << c.confirm << " at " << c.click.x);
    testing_ui::RecordingWindow owner{{talkpane::kMsgShieldAllMembers}};
    CMemListHeader header;
    ASSERT_TRUE(header.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 21}, &owner, 1));
    header.m_owner = &owner;
    header.m_linkEnabled = c.linkEnabled;
    header.m_allShielded = c.allShielded;
    int asked = 0;
    // Stands in for the question, so no box waits for a user and the calls can be counted.
    header.confirmShieldAll = [&](CWnd*) {
      ++asked;
      return c.confirm;
    };
    header.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(WORD(c.click.x), WORD(c.click.y)));
    std::vector<WPARAM> sent;
    for (const auto& m : owner.messages) sent.push_back(m.wParam);
    EXPECT_EQ(sent, c.sent);
    // Only shielding asks: lifting sends 0 unasked, and a click at 60 misses the link.
    EXPECT_EQ(asked, c.linkEnabled && !c.allShielded && c.click.x >= 85 ? 1 : 0);
    header.DestroyWindow();
  }
}

}  // namespace
