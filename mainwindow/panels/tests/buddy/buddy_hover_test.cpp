/*
 * Drives a contact page's hover and wheel handlers and checks the card, tooltip text and scroll
 * offset that come out. The fake state is filled first, then the page is loaded, its folder opened
 * and the widget grabbed, because the hover points are computed from row rectangles that need a
 * layout. Card delays are stepped by advancing the fixture's timers, and what the card was told to
 * do is read back from the recorded card calls.
 */
#include <gtest/gtest.h>

#include "page_fixture.h"
#include "port/ui/tooltip.h"

using namespace Qt::StringLiterals;
using namespace panels_test;

namespace {

class BuddyHover : public ::testing::Test, protected PageFixture {
 protected:
  // Folder 1 (open) with the own entry, 张三 (20001) and 李四 (20002), laid out.
  CContactPage& shown() {
    state->folders = {{1, u"我的好友"_s}};
    addContact(1, 20001, u"张三"_s);
    addContact(1, 20002, u"李四"_s);
    main.ShowWindow(SW_SHOW);
    CContactPage& p = loaded();
    // A folder with a buddy loads collapsed, so it is opened by hand before the grab lays out its
    // rows.
    p.m_folders[0].collapsed = 0;
    (void)p.Widget()->grab();
    return p;
  }
  // EXPECT_TRUE does not stop the test, and callers index with the pair at once, so the contact
  // must already be loaded.
  std::pair<int, int> at(CContactPage& p, DWORD uin) {
    int folder = -1, item = -1;
    EXPECT_TRUE(p.FindItem(uin, folder, item));
    return {folder, item};
  }
  // Hovers the point (dx, dy) inside the contact's row.
  void hover(CContactPage& p, DWORD uin, int dx, int dy) {
    const auto [folder, item] = at(p, uin);
    const CRect& row = p.m_folders[folder].items[item].rowRect;
    // rowRect is in list coordinates; taking off the scroll offset gives the point inside the
    // window.
    p.OnItemHover(folder, item, row.left + dx, row.top + dy - p.m_scrollOffset);
  }
  auto* card(CContactPage& p) { return static_cast<FakeCard*>(p.GetCard()); }
};

TEST_F(BuddyHover, CardShowsHalfASecondAfterAHeadIsHoveredAndSwapsToAnotherHead) {
  CContactPage& p = shown();
  hover(p, 20001, 5, 5);
  ASSERT_NE(card(p), nullptr);
  EXPECT_TRUE(timerRuns(CBuddyPanel::kShowCardTimer));
  EXPECT_TRUE(card(p)->pending());
  // 499 ms and then 1 ms pin the delay to exactly 500 ms.
  timers->advance(499);
  EXPECT_FALSE(card(p)->Visible());
  timers->advance(1);
  EXPECT_TRUE(card(p)->Visible());
  EXPECT_FALSE(timerRuns(CBuddyPanel::kShowCardTimer));

  // The same head again: nothing restarts.
  cards->calls.clear();
  hover(p, 20001, 6, 6);
  EXPECT_TRUE(cards->calls.empty());
  EXPECT_FALSE(timerRuns(CBuddyPanel::kShowCardTimer));

  // Another head while the card is open: hidden, swapped, shown again after 500 ms.
  hover(p, 20002, 5, 5);
  // The whole list is compared, so the order counts: the open card is hidden for 20001 before it
  // is refilled for 20002.
  EXPECT_EQ(cards->calls, (std::vector<std::string>{"person hide 20001", "person refresh 20002"}));
  timers->advance(500);
  EXPECT_EQ(cards->calls.back(), "person show 20002");
  EXPECT_EQ(p.HoveredUin(), 20002u);
}

TEST_F(BuddyHover, LeavingTheHeadForTheTextHidesTheCardAfterHalfASecondUnlessItIsHovered) {
  CContactPage& p = shown();
  // The hovered case runs first and leaves the card open, so it is hidden by hand to let the
  // second pass start from a closed card.
  for (bool cardHovered : {true, false}) {
    hover(p, 20001, 5, 5);
    timers->advance(500);
    ASSERT_TRUE(card(p)->Visible());
    cards->hovered = cardHovered;
    hover(p, 20001, 60, 5);  // beside the head
    EXPECT_EQ(p.HoveredUin(), homedeck::panels::kNoId);
    EXPECT_TRUE(timerRuns(CBuddyPanel::kHideCardTimer));
    timers->advance(500);
    EXPECT_EQ(card(p)->Visible(), cardHovered);
    if (cardHovered) card(p)->Hide();
  }
}

TEST_F(BuddyHover, MiniBlogTipIsCutAfterFiftyTwoCharacters) {
  CContactPage& p = shown();
  const auto [folder, item] = at(p, 20001);
  tagListItem& entry = p.m_folders[folder].items[item];
  // The text rectangle is set by hand so that the point (70, 25) used below falls inside it.
  entry.miniBlogTextRect =
      CRect(entry.rowRect.left + 60, entry.rowRect.top + 20, entry.rowRect.right, entry.rowRect.top + 35);
  const QString prefix = u"Tip_NewBlog_Content"_s;  // texts are their keys here
  struct Case {
    int contentLength;
    QString shown;
  };
  // The prefix has 19 characters, so 33 of content make 52, shown whole; 34 make 53, which is cut
  // to 52 and gets the dots.
  const QString content52 = QString(52 - prefix.size(), u'x');
  const Case cases[] = {
      {int(content52.size()), prefix + content52},
      {int(content52.size()) + 1, prefix + content52 + u"..."_s},
  };
  for (const Case& c : cases) {
    state->miniBlogs[20001] = QString(c.contentLength, u'x');
    hover(p, 20001, 70, 25);
    EXPECT_EQ(p.GetToolTip()->GetToolText(&p, CContactListCtrl::kToolId), c.shown) << c.contentLength;
  }
}

TEST_F(BuddyHover, WheelWithoutDeltaScrollsDown) {
  state->folders = {{1, u"我的好友"_s}};
  for (DWORD uin = 20001; uin < 20021; ++uin) addContact(1, uin, u"人"_s + QString::number(uin));
  main.ShowWindow(SW_SHOW);
  CContactPage& p = loaded();
  p.m_folders[0].collapsed = 0;
  (void)p.Widget()->grab();
  ASSERT_EQ(p.m_scrollOffset, 0);
  // A delta of 0 counts as scrolling down; the later 120 in the high word is one notch up and must
  // reduce the offset.
  EXPECT_EQ(p.SendMessage(WM_MOUSEWHEEL, 0, 0), TRUE);
  EXPECT_GT(p.m_scrollOffset, 0);
  const int down = p.m_scrollOffset;
  p.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_LT(p.m_scrollOffset, down);
}

}  // namespace
