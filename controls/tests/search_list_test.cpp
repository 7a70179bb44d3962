/*
 * Drives the search result popup with fake search results and checks its rows, its size, its
 * selection and what a pick does. A test puts hits into State(), calls one of the search methods,
 * and then sends keys, wheel steps or clicks as messages. A pick shows up in two places: as a
 * message recorded by the owner window, and as a chat, join request or message box recorded in
 * State(). Hits must be in place before the search, since the search is what builds the rows.
 */
#include <gtest/gtest.h>

#include <QScrollBar>

#include "fixture.h"
#include "testing/ui/recording_window.h"
#include "widgetry/messages.h"
#include "widgetry/search_list.h"

using namespace widgetry_test;
using testing_ui::State;

namespace {

class SearchListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.ready());
    ASSERT_TRUE(list.CreateEx(0, u"FriendSearchList"_s, u"FriendSearchList"_s,
                              WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL, CRect(100, 100, 300, 222),
                              nullptr, 0));
    list.SetMsgWnd(owner.m_hWnd);
  }
  int height() {
    CRect r;
    list.GetWindowRect(&r);
    return r.Height();
  }
  // Prepares the hits for the next contact search, numbered from 20000. It does not make them
  // buddies; a test that wants a pick to work calls core.addBuddy as well.
  void buddies(int count) {
    auto hits = testing_ui::NewArray();
    for (int i = 0; i < count; ++i)
      (void)hits->AddData(Entry({{u"dwUin", DWORD(20000 + i)}}, {{u"strResultNickname", u"好友"}}).get());
    State().buddyHits = hits;
  }

  testing_ui::UiCore core;
  CSearchList list;
  // The second list leaves out 1132: that message carries a folder number in wParam, not a text.
  testing_ui::RecordingWindow owner{{1130, 1131, 1132, 1133, 1134, 1135}, {1130, 1131, 1133, 1135}};
};

TEST_F(SearchListTest, NameHitsComeBeforeRemarkHitsAndRemarksShowInParentheses) {
  const auto hit = [](DWORD uin, const char16_t* name, INT nameHit) {
    auto data = Entry({{u"dwUin", uin}}, {{u"strResultNickname", name}});
    // Zero leaves the field out altogether, so the list also has to place a hit without
    // nHitContent.
    if (nameHit) (void)data->SetInt(u"nHitContent", nameHit);
    return data;
  };
  // The hits go in as aaa, zed, bob and come out as bob, zed, aaa: the 1 leads, the hit without
  // the field follows, and the 2 is last. Neither arrival, number nor name would give this order.
  State().buddyHits = ArrayOf({hit(3, u"aaa", 2), hit(1, u"zed", 0), hit(2, u"bob", 1)});
  State().remarks->records[3] = u"老王"_s;
  list.Search(u"b"_s, CSearchList::kSearchContacts);
  ASSERT_EQ(list.Rows().size(), 3u);
  EXPECT_EQ(list.Rows()[0].text, u"bob"_s);
  EXPECT_EQ(list.Rows()[1].text, u"zed"_s);  // no remark: no parentheses
  EXPECT_EQ(list.Rows()[2].text, u"aaa(老王)"_s);
  EXPECT_EQ(list.SelectedRow(), 0);
  EXPECT_EQ(State().searchTexts, std::vector<QString>{u"b"_s});
}

TEST_F(SearchListTest, HeightFollowsTheRowsBelowSix) {
  struct Case {
    int rows;
    int height;
  };
  // Rows are 20 pixels high. Five rows make 5 * 20 = 100, an empty result keeps the height of one
  // row, and seven rows leave the window at its 122, which is 2 + 6 * 20.
  for (const Case c : {Case{0, 20}, Case{5, 100}, Case{7, 122}}) {
    // A short result shrinks the window, so each case starts again from the full six-row size.
    list.MoveWindow(100, 100, 200, 122);
    buddies(c.rows);
    list.Search(u"x"_s, CSearchList::kSearchContacts);
    EXPECT_EQ(height(), c.height) << c.rows << " rows";
  }
  // Seven rows overflow the owner's six: the bar is there.
  list.ShowWindow(SW_SHOWNOACTIVATE);
  EXPECT_TRUE(list.ScrollBar() && !list.ScrollBar()->isHidden());
  EXPECT_EQ(list.ContentHeight(), 2 + 7 * 20);
}

// The rows' pictures are found once, when the search makes them; painting reads nothing more.
TEST_F(SearchListTest, PaintingDrawsTheRowsWithoutReadingContactInformation) {
  // One of the three contacts is known, yet the search is expected to read once for each row.
  State().contacts[20001] = {u"好友"_s, 7};
  buddies(3);
  list.Search(u"x"_s, CSearchList::kSearchContacts);
  list.ShowWindow(SW_SHOWNOACTIVATE);
  const int readsOfSearch = State().contactInfoReads;
  EXPECT_EQ(readsOfSearch, 3);
  // Grabbing the widget makes it paint, so a read made while painting would raise the count above
  // 3.
  for (int i = 0; i < 3; ++i) (void)list.Widget()->grab();
  EXPECT_EQ(State().contactInfoReads, readsOfSearch);
  ASSERT_EQ(list.Rows().size(), 3u);
  EXPECT_EQ(list.Rows()[2].rect.top, 2 + 2 * 20);
  EXPECT_TRUE(list.Rows()[1].icon && !list.Rows()[1].icon->isEmpty());
}

TEST_F(SearchListTest, EmptyResultSelectsNothingAndEnterPicksNothing) {
  list.Search(u"none"_s, CSearchList::kSearchGroups);
  EXPECT_EQ(list.SelectedRow(), -1);
  // With no row selected, Enter must not reach the owner.
  list.SendMessage(widgetry::kMsgSearchKey, VK_RETURN, 0);
  EXPECT_TRUE(owner.messages.empty());
}

TEST_F(SearchListTest, KeysMoveWithinTheRowsAndScrollKeepsTheSelectionVisible) {
  buddies(8);
  list.MoveWindow(100, 100, 200, 122);
  list.Search(u"x"_s, CSearchList::kSearchContacts);
  list.SendMessage(widgetry::kMsgSearchKey, VK_UP, 0);
  EXPECT_EQ(list.SelectedRow(), 0);
  for (int i = 0; i < 6; ++i) list.SendMessage(widgetry::kMsgSearchKey, VK_DOWN, 0);
  EXPECT_EQ(list.SelectedRow(), 6);
  // Row 6 ends at 2 + 7 * 20 = 142, which is 20 below the 122 pixel window, so the list scrolls by
  // exactly that much.
  EXPECT_EQ(list.ScrollOffset(), 20);
  list.SendMessage(widgetry::kMsgSearchKey, VK_DOWN, 0);
  // This second step has nowhere to go: row 7 is the last of eight and the selection stays there.
  list.SendMessage(widgetry::kMsgSearchKey, VK_DOWN, 0);
  EXPECT_EQ(list.SelectedRow(), 7);
  EXPECT_EQ(list.SendMessage(widgetry::kMsgSearchWheel, WPARAM(WORD(SHORT(120))), 0), 1);
  // Row 7 ends at 162 and needs an offset of 40; one wheel notch of 120 goes back a single row, to
  // 20.
  EXPECT_EQ(list.ScrollOffset(), 20);
}

TEST_F(SearchListTest, PickingABuddyTellsTheOwnerAndOpensTheChat) {
  // Without this the same pick is ignored, as the stranger test shows.
  core.addBuddy(20000);
  buddies(1);
  list.Search(u"x"_s, CSearchList::kSearchContacts);
  // The list has to be visible first, or the check that the pick hides it would prove nothing.
  list.ShowWindow(SW_SHOWNOACTIVATE);
  list.SendMessage(widgetry::kMsgSearchKey, VK_RETURN, 0);
  ASSERT_EQ(owner.messages.size(), 1u);
  EXPECT_EQ(owner.messages[0].id, 1130u);
  EXPECT_EQ(owner.messages[0].text, u"好友"_s);
  EXPECT_EQ(owner.messages[0].lParam, 20000);
  ASSERT_EQ(State().chatSessions->opened.size(), 1u);
  // The second value tells the kinds of chat apart: 0 for a buddy, 1 for a group and 3 for a
  // discussion.
  EXPECT_EQ(State().chatSessions->opened[0].second, 0);
  EXPECT_FALSE(list.IsWindowVisible());
}

TEST_F(SearchListTest, AStrangerRowIsHiddenAndIgnored) {
  buddies(1);  // not a buddy
  list.Search(u"x"_s, CSearchList::kSearchContacts);
  list.SendMessage(widgetry::kMsgSearchKey, VK_RETURN, 0);
  EXPECT_TRUE(owner.messages.empty());
  EXPECT_TRUE(State().chatSessions->opened.empty());
}

TEST_F(SearchListTest, GroupPicksOpenJoinOrRefuse) {
  // The numbers after the name decide the outcome. A 1 in the first opens the chat; with a 0
  // there, a 2 in the second sends a join request and a 3 shows the refusal box.
  State().groups[501] = {u"成员群"_s, 1, 0, {}};
  State().groups[502] = {u"申请群"_s, 0, 2, {}};
  State().groups[503] = {u"<b>拒绝</b>"_s, 0, 3, {}};
  for (DWORD group : {501u, 502u, 503u}) {
    State().groupHits = ArrayOf({Entry({{u"dwGroupId", group}})});
    list.Search(u"g"_s, CSearchList::kSearchGroups);
    list.SendMessage(widgetry::kMsgSearchKey, VK_RETURN, 0);
  }
  ASSERT_EQ(owner.messages.size(), 3u);
  // The owner hears of the pick in all three cases, even when joining is refused.
  for (const auto& m : owner.messages) EXPECT_EQ(m.id, 1131u);
  EXPECT_EQ(owner.messages[2].text, u"<b>拒绝</b>"_s);
  ASSERT_EQ(State().chatSessions->opened.size(), 1u);
  EXPECT_EQ(State().chatSessions->opened[0].first, 501u);
  EXPECT_EQ(State().chatSessions->opened[0].second, 1);
  ASSERT_EQ(State().joinRequests.size(), 1u);
  EXPECT_EQ(State().joinRequests[0].group, 502u);
  EXPECT_EQ(State().joinRequests[0].name, u"申请群"_s);
  ASSERT_EQ(State().homedeck->boxes.size(), 1u);
  EXPECT_EQ(State().homedeck->boxes[0].caption, u"提示"_s);
  // The group name goes into the sentence with its tags unchanged.
  EXPECT_EQ(State().homedeck->boxes[0].text, u"群 <b>拒绝</b> 拒绝加入!"_s);
  EXPECT_EQ(State().homedeck->boxes[0].kind, 1u);
}

TEST_F(SearchListTest, DiscussionPickOpensItsChat) {
  State().discussions[77] = {u"周会"_s, {}};
  State().discussionHits = ArrayOf({Entry({{u"dwDiscussId", 77}})});
  list.Search(u"d"_s, 5);
  ASSERT_EQ(list.Rows().size(), 1u);
  EXPECT_EQ(list.Rows()[0].text, u"周会"_s);
  list.SendMessage(widgetry::kMsgSearchKey, VK_RETURN, 0);
  ASSERT_EQ(owner.messages.size(), 1u);
  EXPECT_EQ(owner.messages[0].id, 1135u);
  ASSERT_EQ(State().chatSessions->opened.size(), 1u);
  EXPECT_EQ(State().chatSessions->opened[0].second, 3);
}

TEST_F(SearchListTest, MembersListAllButTheUserWithUnsignedUins) {
  // Above 2147483647, so a signed conversion anywhere on the way would show it as -1294967296.
  const DWORD big = 3000000000u;
  // The user's own number, 10000, gets no row. The big one has no contact record, so its number
  // also stands in for the name.
  State().groups[9] = {u"群"_s, 1, 0, {10000, big, 42}};
  State().contacts[42] = {u"小李"_s, 3};
  list.SearchContactInGroup(9, {}, TRUE, TRUE);
  ASSERT_EQ(list.Rows().size(), 2u);
  EXPECT_EQ(list.Rows()[0].text, u"3000000000 (3000000000)"_s);
  EXPECT_EQ(list.Rows()[1].text, u"小李 (42)"_s);
  list.SendMessage(widgetry::kMsgSearchKey, VK_RETURN, 0);
  ASSERT_EQ(owner.messages.size(), 1u);
  EXPECT_EQ(owner.messages[0].id, 1133u);
  // The cast compares the low 32 bits, so it does not matter how the number was widened to LPARAM.
  EXPECT_EQ(DWORD(owner.messages[0].lParam), big);
  EXPECT_TRUE(State().chatSessions->opened.empty());
}

TEST_F(SearchListTest, OneStockRowPerCodeWithItsLowestFolder) {
  State().stockHits = testing_ui::NewArray();
  // The first two values of a hit are its folder and its index. The code 600000 comes twice but
  // gets one row, and 000001 is listed first although it arrived last and its folder 2 is above
  // the other's lowest, 1.
  for (const auto& hit : {testing_ui::StockHit(3, 11, 1, u"600000"_s, u"浦发银行"_s),
                          testing_ui::StockHit(1, 12, 1, u"600000"_s, u"浦发银行"_s),
                          testing_ui::StockHit(2, 13, 1, u"000001"_s, u"平安银行"_s)})
    (void)State().stockHits->AddData(hit.get());
  list.SearchStock(u"6"_s);
  ASSERT_EQ(list.Rows().size(), 2u);
  EXPECT_EQ(list.Rows()[0].text, u"000001 平安银行"_s);
  EXPECT_EQ(list.Rows()[1].text, u"600000 浦发银行"_s);
  list.Search(u"unused"_s, 5);  // replaces the rows
  list.SearchStock(u"6"_s);
  list.SendMessage(widgetry::kMsgSearchKey, VK_DOWN, 0);
  list.SendMessage(widgetry::kMsgSearchKey, VK_DOWN, 0);
  EXPECT_EQ(list.SelectedRow(), -1);  // SearchStock sets no selection
}

TEST_F(SearchListTest, PickedStockCarriesFolderAndIndex) {
  State().stockHits = ArrayOf({testing_ui::StockHit(3, 11, 1, u"600000"_s, u"浦发银行"_s),
                               testing_ui::StockHit(1, 12, 1, u"600000"_s, u"浦发银行"_s)});
  list.SearchStock(u"6"_s);
  ASSERT_EQ(list.Rows().size(), 1u);
  list.ShowWindow(SW_SHOWNOACTIVATE);
  list.MoveWindow(100, 100, 200, 121);  // lays the rows out
  // The first row runs from y 2 to 22, so a click at y 5 lands on it.
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
  ASSERT_EQ(owner.messages.size(), 1u);
  EXPECT_EQ(owner.messages[0].id, 1132u) << owner.messages[0].wParam << " " << owner.messages[0].lParam;
  EXPECT_EQ(owner.messages[0].wParam, 1u);
  // The hit in folder 1 wins over the one in folder 3, and its own index 12 goes with it, although
  // it came second.
  EXPECT_EQ(owner.messages[0].lParam, 12);
}

}  // namespace
