// The record list box over a seeded history: its pages, the page of an index, headings by day
// and by conversation, and deletion that asks first.
#include <gtest/gtest.h>

#include <algorithm>

#include "../view/history_fixture.h"
#include "listbox/msg_record_list_box.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_state.h"
#include "view/msg_record_view.h"

using namespace Qt::StringLiterals;
using namespace homedeck::records;
using namespace records_test;
using testing_ui::State;

namespace {

class RecordListBoxTest : public ::testing::Test, protected HistoryFixture {
 protected:
  void SetUp() override {
    openHistory();
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 400), &host, kIdRecordListBox));
  }
  // The record items shown, and the headings.
  std::pair<int, QStringList> shown() {
    int records = 0;
    QStringList headings;
    // Headings and records share the list's rows; only the item data kHeadingItem tells a heading
    // from a record, whose data is its id.
    for (int i = 0; i < list.GetCount(); ++i)
      if (list.GetItemData(i) == kHeadingItem)
        headings << list.GetText(i);
      else
        ++records;
    return {records, headings};
  }

  testing_ui::RecordingWindow host{{WM_RECORD_PAGECHANGED}};
  CMsgRecordListBox list;
};

TEST_F(RecordListBoxTest, PagesHoldSixtyRecordsAndTheFirstTheRest) {
  const std::vector<LONG> ids = seed(130);
  ASSERT_EQ(list.SetRecordList(kBuddyAspect, kBuddy), S_OK);
  EXPECT_EQ(list.GetPageCount(), 3);
  // 130 records make three pages, and the short one comes first: 130 - 2 * 60 = 10.
  const int sizes[] = {10, 60, 60};
  for (int page = 1; page <= 3; ++page) {
    list.ShowPage(-1, page);
    EXPECT_EQ(shown().first, sizes[page - 1]) << page;
    EXPECT_EQ(list.GetCurSel(), list.GetCount() - 1);
  }
  // Indexes count from 0: page 1 holds 0 to 9, page 2 holds 10 to 69 and page 3 starts at 70. So
  // 69 and 70 test both sides of a page border, and the record asked for is also selected.
  EXPECT_EQ(list.ShowPageOfIndex(130, 69, DWORD(ids[69])), 2);
  EXPECT_EQ(list.GetItemData(list.GetCurSel()), DWORD_PTR(ids[69]));
  EXPECT_EQ(list.ShowPageOfIndex(130, 70, DWORD(ids[70])), 3);
  EXPECT_GT(list.GetItemHeight(1), 2 * 12);  // a record is taller than its sender line
}

// Without a conversation the list stays empty, but still answers the page of an index.
TEST_F(RecordListBoxTest, WithoutRecordsThePageIsComputed) {
  // The total is passed in, so the page follows from 130 and the index although no record list was
  // set.
  EXPECT_EQ(list.ShowPageOfIndex(130, 69, 5), 2);
  EXPECT_EQ(list.ShowPageOfIndex(130, 70, 5), 3);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCurSel(), -1);
}

TEST_F(RecordListBoxTest, HeadingsNameTheDayOrTheConversation) {
  seed(2, kDayOne);
  seed(1, kDayTwo);
  const LONG inGroup = save(kGroupAspect, kGroup, {u"group"_s});
  State().contacts[kBuddy] = {u"Peer"_s};
  State().groups[kGroup] = {.name = u"Alpha"_s};
  ASSERT_EQ(list.SetRecordList(kBuddyAspect, kBuddy), S_OK);
  list.ShowPage(-1, 1);
  EXPECT_EQ(shown(), std::make_pair(3, QStringList{u"日期：2026-3-4"_s, u"日期：2026-3-5"_s}));

  // The group's id stands between two ids of the buddy's records, yet the buddy gets one heading:
  // results are gathered by conversation, not split wherever the conversation changes.
  list.SetSearchResult({1, DWORD(inGroup), 2});
  list.ShowPage(-1, 1);
  EXPECT_EQ(shown(), std::make_pair(3, QStringList{u"我的好友-Peer"_s, u"群列表-Alpha"_s}));
}

TEST_F(RecordListBoxTest, DeletionAsksFirst) {
  seed(3);
  ASSERT_EQ(list.SetRecordList(kBuddyAspect, kBuddy), S_OK);
  list.ShowPage(-1, 1);
  // A failing answer from the message box counts as a refusal, so the record count must stay at 3.
  State().homedeck->answers[u"ShowMessageBox"_s] = E_FAIL;
  (void)list.SendMessage(WM_COMMAND, kListCommandDelete, 0);
  EXPECT_EQ(list.GetRecordCount(), 3);
  State().homedeck->answers.clear();
  (void)list.SendMessage(WM_COMMAND, kListCommandDelete, 0);
  EXPECT_EQ(list.GetRecordCount(), 2);
  EXPECT_EQ(shown().first, 2);
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back().id, WM_RECORD_PAGECHANGED);
  EXPECT_EQ(host.messages.back().wParam, 1u);
}

TEST_F(RecordListBoxTest, DeletionTakesTheRecordChosenBeforeTheQuestion) {
  seed(70);
  ASSERT_EQ(list.SetRecordList(kBuddyAspect, kBuddy), S_OK);
  // 70 records give pages of 10 and 60; this selects row 3 of the second page, a row number that
  // also exists on page 1.
  list.ShowPage(3, 2);
  const DWORD_PTR chosen = list.GetItemData(3);
  ASSERT_NE(chosen, kHeadingItem);
  // The first page is shown while the question is open.
  State().homedeck->onCall = [this](const testing_stubs::FakeHomedeck::Call& call) {
    if (call.name == u"ShowMessageBox"_s) list.ShowPage(-1, 1);
  };
  (void)list.SendMessage(WM_COMMAND, kListCommandDelete, 0);
  State().homedeck->onCall = nullptr;
  EXPECT_EQ(list.GetRecordCount(), 69);
  std::vector<DWORD_PTR> left;
  // A count of 69 would not show which record went, so every page is searched for the chosen id.
  for (int page = 1; page <= list.GetPageCount(); ++page) {
    list.ShowPage(-1, page);
    for (int i = 0; i < list.GetCount(); ++i) left.push_back(list.GetItemData(i));
  }
  EXPECT_EQ(std::count(left.begin(), left.end(), chosen), 0);
}

}  // namespace
