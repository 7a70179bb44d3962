// The question centre and its column header: tabs, filters, the pager over whole pages, the
// count notice, and sorting by header clicks.
#include <gtest/gtest.h>

#include "port/messages.h"
#include "question_fakes.h"
#include "questions/question_center_dlg.h"
#include "testing/event_loop.h"
#include "testing/ui/recording_window.h"

namespace questions_test {
namespace {

using namespace homedeck::questions;

// Builds n questions with indexes 1 to n in ascending order, all in one group. Fields not named
// keep the defaults of QuestionFields, so every question is unprocessed.
std::vector<QuestionFields> Numbered(int n, DWORD group = 10) {
  std::vector<QuestionFields> fields;
  for (int i = 1; i <= n; ++i) fields.push_back({.index = DWORD(i), .group = group});
  return fields;
}

class QuestionCentreTest : public ::testing::Test {
 protected:
  // May be called again within a test. The new centre is constructed before the assignment
  // destroys the old one, so for a moment both exist on the same services.
  void open(BYTE tab = 0, DWORD group = 0) {
    centre = std::make_unique<CQuestionCenterDlg>(tab, group, services);
    ASSERT_TRUE(centre->Create(kQuestionCentre, nullptr));
  }
  // Packs the control id into the low word and the notification code into the high word, as
  // WM_COMMAND expects. The button click is the default code; combo boxes pass their own.
  void command(UINT id, WORD code = BN_CLICKED) { centre->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0); }
  bool enabled(UINT id) { return centre->GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
  // The enabled states in the order first, previous, next, last, which the expected vectors below
  // rely on.
  std::vector<bool> pager() {
    return {enabled(kIdPageFirst), enabled(kIdPagePrevious), enabled(kIdPageNext), enabled(kIdPageLast)};
  }
  QString pageText() { return centre->GetDlgItem(kIdPageText)->GetWindowText(); }
  CComboBox* combo(UINT id) { return static_cast<CComboBox*>(centre->GetDlgItem(int(id))); }

  static constexpr UINT kQuestionCentre = 662;
  // Declared before the centre, so the fixture's services are still there when the centre is
  // destroyed and unregisters its sinks.
  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  std::unique_ptr<CQuestionCenterDlg> centre;
};

TEST_F(QuestionCentreTest, PagerFollowsWholePages) {
  struct Case {
    int rows;
    QString text;
    std::vector<bool> pager;
  };
  // A page holds 15 rows. No rows still count as one page, 15 fill exactly one, and 16 open a
  // second, which enables the two forward buttons.
  for (const Case& c :
       {Case{0, u"1/1页"_s, {false, false, false, false}}, Case{15, u"1/1页"_s, {false, false, false, false}},
        Case{16, u"1/2页"_s, {false, false, true, true}}}) {
    SCOPED_TRACE(c.rows);
    services->questions->lists[StockQuestionIdentity::kUser] = Questions(Numbered(c.rows));
    open();
    EXPECT_EQ(centre->PageCount(), QuestionPageCount(c.rows));
    EXPECT_EQ(pageText(), c.text);
    EXPECT_EQ(pager(), c.pager);
  }
  // Continues with the centre from the last case: 16 rows, two pages, standing on page 1.
  command(kIdPageNext);
  EXPECT_EQ(pageText(), u"2/2页"_s);
  EXPECT_EQ(pager(), (std::vector<bool>{true, true, false, false}));
  // The row offset is zero-based, so page 2 begins at 15, the sixteenth row.
  EXPECT_EQ(centre->List().Rows().PageBegin(), 15);
  command(kIdPageNext);  // never past the last page
  EXPECT_EQ(centre->CurrentPage(), 2);
  command(kIdPageFirst);
  EXPECT_EQ(centre->CurrentPage(), 1);
  command(kIdPagePrevious);
  EXPECT_EQ(centre->CurrentPage(), 1);
  command(kIdPageLast);
  EXPECT_EQ(pageText(), u"2/2页"_s);

  (void)combo(kIdStateFilter)->SetCurSel(1);
  // As in Win32, SetCurSel raises no CBN_SELCHANGE by itself, so the test sends the notification
  // that a user's choice would cause.
  command(kIdStateFilter, CBN_SELCHANGE);  // a filter change returns to page 1
  EXPECT_EQ(centre->CurrentPage(), 1);
  // Shown() holds all rows that pass the filter and not just the current page: 16 here, though a
  // page takes 15. All of them are unprocessed and pass the chosen state.
  EXPECT_EQ(centre->List().Rows().Shown().size(), 16u);
}

TEST_F(QuestionCentreTest, TabsShowTheirOwnQuestionsAndColumns) {
  services->questions->lists[StockQuestionIdentity::kUser] = Questions(Numbered(2, 10));
  services->questions->lists[StockQuestionIdentity::kAdmin] = Questions(Numbered(5, 20));
  open(1);
  EXPECT_EQ(centre->CurrentTab(), 1);
  EXPECT_EQ(centre->List().Mode(), kQuestionsToAnswer);
  EXPECT_EQ(centre->List().Rows().Shown().size(), 5u);
  EXPECT_FALSE(centre->Header().Columns()[0].rect.IsRectEmpty());
  // One entry stands for all groups and one for group 20. Group 10 occurs in the other tab's
  // questions and must not appear here.
  EXPECT_EQ(combo(kIdGroupFilter)->GetCount(), 2);
  EXPECT_EQ(combo(kIdGroupFilter)->GetLBText(1), u"群20"_s);

  (void)centre->Tabs().SelectItemByID(kTabMyQuestions);
  EXPECT_EQ(centre->CurrentTab(), 0);
  EXPECT_EQ(centre->List().Mode(), kMyQuestions);
  EXPECT_EQ(centre->List().Rows().Shown().size(), 2u);
  // This tab hides the first column by giving it an empty rectangle, and the next one moves to the
  // left edge.
  EXPECT_TRUE(centre->Header().Columns()[0].rect.IsRectEmpty());
  EXPECT_EQ(centre->Header().Columns()[1].rect.left, 0);
  EXPECT_EQ(combo(kIdGroupFilter)->GetLBText(1), u"群10"_s);
}

TEST_F(QuestionCentreTest, APassedGroupIsPreselectedOrDroppedWhenItHasNoQuestions) {
  services->questions->lists[StockQuestionIdentity::kUser] =
      Questions({{.index = 1, .group = 10}, {.index = 2, .group = 20}});
  open(0, 20);
  EXPECT_EQ(services->questions->markedRead, 1);
  // Entry 0 selects no group, so groups 10 and 20 sit at positions 1 and 2.
  EXPECT_EQ(combo(kIdGroupFilter)->GetCurSel(), 2);
  EXPECT_EQ(centre->List().Rows().Shown().size(), 1u);

  centre.reset();
  open(0, 30);
  // Group 30 has no questions, so the filter falls back to 0 for both tabs and the two questions
  // stay visible.
  EXPECT_EQ(centre->TabGroup(0), 0u);
  EXPECT_EQ(centre->TabGroup(1), 0u);
  EXPECT_EQ(combo(kIdGroupFilter)->GetCurSel(), 0);
  EXPECT_EQ(centre->List().Rows().Shown().size(), 2u);
}

TEST_F(QuestionCentreTest, TheCentreAndItsListListenToTheServiceWhileTheyLive) {
  open();
  EXPECT_EQ(centre->Tabs().GetItemCount(), 2);
  // One sink is the centre and the other its list, so both have to unregister when the centre is
  // destroyed.
  EXPECT_EQ(services->eventSinks().size(), 2u);
  // The counts come with null arrays, which the sinks have to accept.
  for (IStockQuestionEventSink* sink : services->eventSinks())
    (void)sink->OnQuestionCountChanged(3, nullptr, 7, nullptr);
  centre.reset();
  EXPECT_TRUE(services->sinks.empty());
}

TEST_F(QuestionCentreTest, ClosingDestroysTheWindowAndHasTheManagerDeleteTheCentre) {
  open();
  command(IDCANCEL);
  EXPECT_FALSE(centre->GetSafeHwnd());
  // The window is gone at once, but the request to delete the object arrives later through the
  // event loop, so the test waits for it. Deleting the object inside its own handler would pull it
  // away while still in use.
  EXPECT_TRUE(testing_support::runUntil([&] { return services->closed == std::vector<LONG>{1}; }));
}

class ListHeaderTest : public ::testing::Test {
 protected:
  // Fills and filters the list before the header is linked to it. The width belongs to the header
  // alone; the list is 950 wide regardless.
  void open(int width) {
    services->questions->lists[StockQuestionIdentity::kAdmin] = Questions(Numbered(3));
    list = std::make_unique<CQuestionList>(services);
    ASSERT_TRUE(list->Create(QString(), QString(), WS_CHILD, CRect(0, 0, 950, 300), &host, kIdQuestionList));
    list->Filter(0, 0, 0, nullptr, kQuestionsToAnswer);
    ASSERT_TRUE(header.CreateEx(0, QString(), u"CListHeader"_s, WS_CHILD | WS_VISIBLE, CRect(0, 0, width, 23), &host,
                                kIdQuestionHeader));
    header.SetQuestionList(list.get());
  }
  void press(int x) { header.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 10)); }
  void release(int x) { header.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 10)); }
  std::vector<DWORD> order() {
    std::vector<DWORD> indexes;
    for (const auto& row : list->Rows().Shown()) indexes.push_back(row.index);
    return indexes;
  }

  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  // The host precedes the list and the header, so both child windows are destroyed before their
  // parent.
  testing_ui::RecordingWindow host{{}};
  std::unique_ptr<CQuestionList> list;
  CListHeader header;
};

TEST_F(ListHeaderTest, ClicksOnOneColumnSortUpThenDown) {
  open(950);
  const int time = 950 - 50;  // "提交时间", column 6 from 840
  press(time);
  release(time);
  EXPECT_EQ(header.Columns()[6].sortDirection, 1);
  EXPECT_EQ(header.SortedColumn(), 6);
  EXPECT_EQ(header.MarkedColumn(), -1);
  // The list starts out as 3, 2, 1, so the first click shows in the direction flag and not in the
  // order. The second click reverses the rows.
  EXPECT_EQ(order(), (std::vector<DWORD>{3, 2, 1}));
  press(time);
  release(time);
  EXPECT_EQ(header.Columns()[6].sortDirection, 0);
  EXPECT_EQ(order(), (std::vector<DWORD>{1, 2, 3}));
}

TEST_F(ListHeaderTest, ReleasingElsewhereOrOnAHiddenPartSortsNothing) {
  open(950);
  press(900);
  release(100);  // pressed on column 6, released on column 0
  // The mark set by the press stays after a release on another column, whereas a release on the
  // same column resets it to -1.
  EXPECT_EQ(header.MarkedColumn(), 6);
  EXPECT_EQ(header.Columns()[6].sortDirection, 0);
  EXPECT_EQ(order(), (std::vector<DWORD>{3, 2, 1}));

  header.MoveWindow(0, 0, 400, 23);  // column 3 reaches past the right edge
  EXPECT_FALSE(header.FullyVisible(3));
  EXPECT_TRUE(header.FullyVisible(2));
  // At x = 300 the pointer is over column 3, which is cut off at 400. A partly hidden column
  // neither lights up nor sorts.
  header.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(300, 10));
  EXPECT_EQ(header.HoverColumn(), -1);
  press(300);
  release(300);
  EXPECT_EQ(header.Columns()[3].sortDirection, 0);
  // The header is 23 pixels high, so y = 24 misses it even though x lies over a column.
  EXPECT_EQ(header.HitTest({300, 24}), -1);  // below the header's buttons
}

}  // namespace
}  // namespace questions_test
