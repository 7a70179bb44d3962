// The question rows without a window: loading, filters, paging, the sort table and the
// updates that processing brings.
#include <gtest/gtest.h>

#include "question_fakes.h"
#include "questions/question_rows.h"

namespace questions_test {
namespace {

using homedeck::questions::QuestionPageCount;
using homedeck::questions::QuestionProcessing;
using homedeck::questions::QuestionRows;
using homedeck::questions::tagQuestionItem;

// Names come from a callback handed to the constructor, so no user directory is needed. Only 3000
// has a name of its own; 2000, for instance, reads 用户2000, which lets a test tell whose number was
// looked up.
QuestionRows MakeRows() {
  return QuestionRows([](DWORD uin) { return uin == 3000 ? u"老师"_s : u"用户%1"_s.arg(uin); });
}

// Reads the rows in display order, either all that pass the filter or just the half-open range
// PageBegin to PageEnd, so a test can tell a change on one page from a change to the whole list.
std::vector<DWORD> ShownIndexes(const QuestionRows& rows, bool pageOnly = false) {
  std::vector<DWORD> indexes;
  const int begin = pageOnly ? rows.PageBegin() : 0;
  const int end = pageOnly ? rows.PageEnd() : int(rows.Shown().size());
  for (int i = begin; i < end; ++i) indexes.push_back(rows.Shown()[size_t(i)].index);
  return indexes;
}

// A page holds 15 rows, and an empty list still counts as one page. With 16 rows, page one covers
// positions 0 to 15 (end excluded) and page two covers 15 to 16.
TEST(QuestionPaging, PageCountAndPagesForRowCounts) {
  struct Case {
    int rows;
    int pages;
    int firstPageEnd;
    int secondPageBegin;
    int secondPageEnd;
  };
  // Exactly 15 rows make one page, with no empty second page.
  for (const Case c : {Case{0, 1, 0, 0, 0}, Case{14, 1, 14, 0, 0}, Case{15, 1, 15, 0, 0}, Case{16, 2, 15, 15, 16}}) {
    SCOPED_TRACE(c.rows);
    QuestionRows rows = MakeRows();
    // The temporary lives only until the end of this statement, so the rows must have taken what
    // they need by the time the call returns.
    rows.LoadQuestions(NumberedQuestions(c.rows).get(), homedeck::questions::kQuestionsToAnswer);
    // Zero for group, type and state means no restriction, so the returned count equals the number
    // of rows loaded.
    const int count = rows.Filter(0, 0, 0, homedeck::questions::kQuestionsToAnswer);
    EXPECT_EQ(count, c.rows);
    EXPECT_EQ(QuestionPageCount(count), c.pages);
    EXPECT_EQ(rows.PageBegin(), 0);
    EXPECT_EQ(rows.PageEnd(), c.firstPageEnd);
    if (c.pages > 1) {
      // Page numbers start at 1, while PageBegin and PageEnd are zero-based positions in the shown
      // rows.
      rows.ShowPage(2);
      EXPECT_EQ(rows.PageBegin(), c.secondPageBegin);
      EXPECT_EQ(rows.PageEnd(), c.secondPageEnd);
    }
  }
  // 30 fills two pages exactly, and the 31st row is the first to need a third.
  EXPECT_EQ(QuestionPageCount(30), 2);
  EXPECT_EQ(QuestionPageCount(31), 3);
}

// The four questions cover the branches of loading: nobody appointed, an administrator appointed,
// an answered question, and a flag outside the known values.
TEST(QuestionRowsTest, LoadingBuildsDescriptionStateAndProcessor) {
  QuestionRows rows = MakeRows();
  rows.LoadQuestions(Questions({{.index = 1, .flag = 0, .appointed = 0},
                                {.index = 2, .flag = 0, .appointed = 3000},
                                {.index = 3, .flag = 2, .answer = u"持有"_s},
                                {.index = 4, .flag = 7}})
                         .get(),
                     homedeck::questions::kMyQuestions);
  const auto& mine = rows.Rows(homedeck::questions::kMyQuestions);
  // An assertion rather than an expectation, because the lines below index into the vector.
  ASSERT_EQ(mine.size(), 4u);
  EXPECT_EQ(mine[0].description, u"浦发银行(600000)-问"_s);
  EXPECT_EQ(mine[0].askerText, u"用户2000"_s);
  // With no appointed administrator the text is the fixed "all administrators" wording, not a
  // looked-up name for user 0.
  EXPECT_EQ(mine[0].processorText, u"所有管理员"_s);
  EXPECT_EQ(mine[1].processor, 3000u);
  EXPECT_EQ(mine[1].processorText, u"老师"_s);
  EXPECT_EQ(mine[2].state, homedeck::questions::kAnswered);
  EXPECT_EQ(mine[2].processor, 3000u);
  EXPECT_EQ(mine[2].answer, u"持有"_s);
  EXPECT_EQ(mine[3].state, homedeck::questions::kUnresolved);  // an unknown flag keeps the new row's state
  // Each mode has its own list, so loading one must leave the other empty.
  EXPECT_TRUE(rows.Rows(homedeck::questions::kQuestionsToAnswer).empty());
}

// A zero criterion matches everything, and the others must all hold at once. The state filter is
// one above the question's flag: 20/1/3 finds only index 4, which has group 20, type 1 and flag 2.
TEST(QuestionRowsTest, FiltersMatchGroupTypeAndStateNewestFirst) {
  QuestionRows rows = MakeRows();
  rows.LoadQuestions(Questions({{.index = 1, .group = 10, .type = 1},
                                {.index = 2, .group = 20, .type = 2},
                                {.index = 3, .group = 10, .type = 2, .flag = 1},
                                {.index = 4, .group = 20, .type = 1, .flag = 2}})
                         .get(),
                     homedeck::questions::kQuestionsToAnswer);
  struct Case {
    DWORD group;
    BYTE type;
    BYTE state;
    std::vector<DWORD> shown;
  };
  for (const Case& c : {Case{0, 0, 0, {4, 3, 2, 1}}, Case{10, 0, 0, {3, 1}}, Case{0, 2, 0, {3, 2}},
                        Case{0, 0, 1, {2, 1}}, Case{0, 0, 2, {3}}, Case{20, 1, 3, {4}}, Case{30, 0, 0, {}}}) {
    SCOPED_TRACE(testing::Message() << c.group << "/" << int(c.type) << "/" << int(c.state));
    // The return value has to agree with the shown list, since callers compute the page count from
    // it.
    EXPECT_EQ(rows.Filter(c.group, c.type, c.state, homedeck::questions::kQuestionsToAnswer), int(c.shown.size()));
    EXPECT_EQ(ShownIndexes(rows), c.shown);
  }
  // Two rows belong to each group, yet each group is listed once.
  EXPECT_EQ(rows.GetGroups(homedeck::questions::kQuestionsToAnswer), (std::vector<DWORD>{10, 20}));
  EXPECT_TRUE(rows.GetGroups(homedeck::questions::kMyQuestions).empty());
}

// Rows a..e: asker, type, state (from the flag), priority; index ascending.
QuestionRows SortFixture() {
  // Turns an asker number into a letter, 0 into a and 4 into e, so the expected order by asker
  // name can be read off the fixture.
  QuestionRows rows([](DWORD uin) { return QString(QChar(u'a' + int(uin % 100))); });
  rows.LoadQuestions(Questions({{.index = 1, .asker = 2, .type = 3, .flag = 1, .priority = 0},
                                {.index = 2, .asker = 0, .type = 1, .flag = 0, .priority = 0},
                                {.index = 3, .asker = 4, .type = 2, .flag = 0, .priority = 1},
                                {.index = 4, .asker = 1, .type = 3, .flag = 2, .priority = 0},
                                {.index = 5, .asker = 3, .type = 1, .flag = 0, .priority = 0}})
                         .get(),
                     homedeck::questions::kQuestionsToAnswer);
  (void)rows.Filter(0, 0, 0, homedeck::questions::kQuestionsToAnswer);  // shown 5,4,3,2,1
  // The filter has already run, so the caller can sort at once; sorting acts on the shown rows.
  return rows;
}

// Equal keys keep their shown order, and direction has no common meaning across columns: 0 sorts
// askers descending but types ascending. For 1/1 the types run 3, 2, 1, so 4 and 1 come first in
// their shown order, then 3, then 5 and 2. Column 4 sorts by state as column 2 does, but gives the
// urgent row no special place.
TEST(QuestionSorting, SortTableByColumnAndDirection) {
  struct Case {
    int column;
    int direction;
    std::vector<DWORD> order;
  };
  // Shown before sorting: 5 (d, type 1, unresolved), 4 (b, 3, answered), 3 (e, 2, urgent),
  // 2 (a, 1, unresolved), 1 (c, 3, read).
  const Case cases[] = {
      {0, 0, {3, 5, 1, 4, 2}},                           // askers descending
      {0, 1, {2, 4, 1, 5, 3}}, {1, 0, {5, 2, 3, 4, 1}},  // types ascending, equal types keep their order
      {1, 1, {4, 1, 3, 5, 2}}, {2, 0, {3, 5, 2, 1, 4}},  // the urgent row first, then by state
      {2, 1, {4, 1, 5, 2, 3}},                           // by state descending, the urgent row after the plain ones
      {3, 0, {5, 4, 3, 2, 1}},                           // the description keeps the order
      {3, 1, {5, 4, 3, 2, 1}}, {4, 0, {5, 3, 2, 1, 4}}, {4, 1, {4, 1, 5, 3, 2}},
      {6, 0, {1, 2, 3, 4, 5}}, {6, 1, {5, 4, 3, 2, 1}},  // newest first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << "/" << c.direction);
    // A fresh fixture for each case, because ties depend on the order before sorting and an
    // earlier sort would change the result.
    QuestionRows rows = SortFixture();
    rows.SortByColumn(c.column, c.direction);
    EXPECT_EQ(ShownIndexes(rows), c.order);
  }
}

// Sorting reorders only the current page. Page two of 20 rows holds 5 to 1 and becomes 1 to 5; a
// sort over the whole list would have put 16 to 20 there instead.
TEST(QuestionSorting, SortingNeverMovesARowToAnotherPage) {
  QuestionRows rows = MakeRows();
  rows.LoadQuestions(NumberedQuestions(20).get(), homedeck::questions::kQuestionsToAnswer);
  (void)rows.Filter(0, 0, 0, homedeck::questions::kQuestionsToAnswer);  // 20..1
  rows.ShowPage(2);                                                     // 5..1
  rows.SortByColumn(6, 0);
  EXPECT_EQ(ShownIndexes(rows, true), (std::vector<DWORD>{1, 2, 3, 4, 5}));
  // The first page keeps its newest-first order.
  EXPECT_EQ(ShownIndexes(rows).front(), 20u);
}

// A new question is always stored under its own mode, but it enters the shown rows only when that
// mode is on display.
TEST(QuestionUpdates, NewQuestionsShowOnTopOnlyInTheirMode) {
  QuestionRows rows = MakeRows();
  rows.LoadQuestions(NumberedQuestions(15).get(), homedeck::questions::kQuestionsToAnswer);
  (void)rows.Filter(0, 0, 0, homedeck::questions::kQuestionsToAnswer);
  // The stored list grows at the back while the shown list grows at the front, which is why the
  // checks below use front() for one and back() for the other.
  rows.AddQuestionToAnswer(Question({.index = 99}).get());
  EXPECT_EQ(rows.Shown().front().index, 99u);
  // Sixteen rows are shown now, but the page end stays at 15 and the oldest row moves to page two.
  EXPECT_EQ(rows.PageEnd(), 15);
  EXPECT_EQ(rows.Rows(homedeck::questions::kQuestionsToAnswer).back().processorText, u"所有管理员"_s);

  // The second argument is the user's own number, and it becomes the asker of the stored row.
  rows.AddOwnQuestion(Question({.index = 100}).get(), 1000);  // mode 1: kept, not shown
  EXPECT_EQ(rows.Rows(homedeck::questions::kMyQuestions).back().asker, 1000u);
  EXPECT_EQ(rows.FindShown(100), -1);

  (void)rows.Filter(0, 0, 0, homedeck::questions::kMyQuestions);
  // 100 appears through the filter call above, since it was stored earlier; 101 is then placed
  // ahead of it without another filter call.
  rows.AddOwnQuestion(Question({.index = 101, .type = 5}).get(), 1000);
  EXPECT_EQ(ShownIndexes(rows), (std::vector<DWORD>{101, 100}));
  rows.AddQuestionToAnswer(Question({.index = 102}).get());
  EXPECT_EQ(rows.FindShown(102), -1);
}

// Processing that arrives from elsewhere updates the question in both modes and drops it from a
// view whose state filter it no longer meets.
TEST(QuestionUpdates, PushedProcessingLeavesTheUnresolvedView) {
  QuestionRows rows = MakeRows();
  rows.LoadQuestions(NumberedQuestions(3).get(), homedeck::questions::kQuestionsToAnswer);
  // The same indexes are loaded into both modes so that one notice has a row to change in each.
  rows.LoadQuestions(NumberedQuestions(3).get(), homedeck::questions::kMyQuestions);
  const QuestionProcessing answered{2, 3000, u"卖出"_s, 1700000000, 2};

  (void)rows.Filter(0, 0, homedeck::questions::kUnresolved, homedeck::questions::kQuestionsToAnswer);
  // Question 2 becomes answered under the unresolved filter, so the shown rows shrink from three
  // to two and the page end must follow.
  rows.TakePushedProcessing(answered);
  EXPECT_EQ(ShownIndexes(rows), (std::vector<DWORD>{3, 1}));
  EXPECT_EQ(rows.PageEnd(), 2);
  for (int kind : {0, 1}) {
    const tagQuestionItem& row = rows.Rows(kind)[1];
    EXPECT_EQ(row.state, homedeck::questions::kAnswered);
    EXPECT_EQ(row.answer, u"卖出"_s);
    EXPECT_EQ(row.processorText, u"老师"_s);
  }

  (void)rows.Filter(0, 0, 0, homedeck::questions::kQuestionsToAnswer);
  // Without a state filter the row stays in its place and only its state changes.
  rows.TakePushedProcessing({3, 3000, QString(), 1700000000, 1});
  EXPECT_EQ(rows.Shown().front().state, homedeck::questions::kRead);
}

// Unlike pushed processing, the user's own does not always remove a row that stops matching.
// Marking it read (flag 1) leaves it in view even under the unresolved filter; answering it (flag
// 2) removes it under filters 1 and 2, unless keep is set.
TEST(QuestionUpdates, OwnProcessingLeavesOrStaysByStateFilter) {
  struct Case {
    BYTE filter;
    BYTE flag;
    bool keep;
    bool stays;
  };
  for (const Case c : {Case{1, 2, false, false}, Case{1, 1, false, true}, Case{2, 2, false, false},
                       Case{2, 1, false, true}, Case{0, 2, false, true}, Case{1, 2, true, true}}) {
    SCOPED_TRACE(testing::Message() << int(c.filter) << "/" << int(c.flag) << "/" << c.keep);
    QuestionRows rows = MakeRows();
    // The row has to pass the filter before it is processed, so filter 2 starts from a question
    // already read and the others from an unresolved one.
    rows.LoadQuestions(Questions({{.index = 1, .flag = BYTE(c.filter == 2 ? 1 : 0)}}).get(),
                       homedeck::questions::kQuestionsToAnswer);
    ASSERT_EQ(rows.Filter(0, 0, c.filter, homedeck::questions::kQuestionsToAnswer), 1);
    rows.TakeOwnProcessing({1, 3000, u"答"_s, 5, c.flag}, c.keep);
    // The only row is found at position 0 while shown and at -1 once it has left.
    EXPECT_EQ(rows.FindShown(1) == 0, c.stays);
    // The stored row is updated whether or not it stays in view: flag 2 gives state 3, flag 1
    // gives state 2.
    EXPECT_EQ(rows.Rows(homedeck::questions::kQuestionsToAnswer)[0].state, c.flag == 2 ? 3 : 2);
  }
}

}  // namespace
}  // namespace questions_test
