/*
 * Exercises CSortListCtrl: how two cell texts compare, how a headings string becomes columns, how
 * clicks on the header sort, and how column widths are saved and loaded. The comparison is called
 * directly, while sorting and resizing go through real mouse events on the header widget. The
 * fixture points the registry store at a temporary file before a list exists, so saved widths stay
 * within one test.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "lookkit/sort_list.h"
#include "port/registry.h"

namespace {

class SortListFixture : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the store starts empty each time. TearDown
  // resets the path while the directory still exists, since members are destroyed after it.
  void SetUp() override {
    port::registry::SetStorePathForTesting(dir.filePath(QStringLiteral("registry.json")));
    ASSERT_TRUE(
        parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
  }
  void TearDown() override { port::registry::SetStorePathForTesting({}); }
  // The && keeps SetHeadings from running on a list whose window was not created.
  bool make(CSortListCtrl& list, const QString& headings) {
    return list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 380, 280}, &parent, 77) &&
           list.SetHeadings(headings);
  }
  QStringList column(CSortListCtrl& list, int c) {
    QStringList out;
    for (int row = 0; row < list.GetItemCount(); ++row) out << list.GetItemText(row, c);
    return out;
  }
  QTemporaryDir dir;
  CWnd parent;
};

TEST(SortListCompare, NumbersDatesAndText) {
  struct Case {
    const char16_t* first;
    const char16_t* second;
    int ascending;
  };
  // The fourth pair is where date and text order part: as text "31/12/2009" would follow
  // "01/01/2010", so -1 shows that the year counts first. Likewise "12" against "9" gives 1 only
  // as numbers.
  const Case cases[] = {
      {u"12", u"9", 1},                    // numbers
      {u"12a", u"9", -1},                  // text: '1' before '9'
      {u"01/02/2009", u"31/01/2010", -1},  // day/month/year
      {u"31/12/2009", u"01/01/2010", -1},
      {u"1/2/2009", u"31/01/2010", -1},  // not a date: compared as text
      {u"", u"5", -1},                   // empty counts as digits
  };
  for (const Case& c : cases) {
    const QString a = QString::fromUtf16(c.first);
    const QString b = QString::fromUtf16(c.second);
    EXPECT_EQ(CSortListCtrl::CompareTexts(a, b, true), c.ascending) << a.toStdString() << " " << b.toStdString();
    EXPECT_EQ(CSortListCtrl::CompareTexts(a, b, false), -c.ascending) << a.toStdString();
  }
}

TEST_F(SortListFixture, HeadingsGiveColumnsAndWidths) {
  CSortListCtrl list;
  ASSERT_TRUE(make(list, QStringLiteral("Name,100;Size,60")));
  ASSERT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
  EXPECT_EQ(list.GetColumnWidth(0), 100);
  EXPECT_EQ(list.GetColumnWidth(1), 60);
  CSortListCtrl bare;
  ASSERT_TRUE(bare.Create(WS_CHILD | LVS_REPORT, RECT{0, 0, 10, 10}, &parent, 78));
  // A part without a comma adds no column, yet the call still reports success.
  EXPECT_TRUE(bare.SetHeadings(QStringLiteral("no comma")));
  EXPECT_EQ(bare.GetHeaderCtrl()->GetItemCount(), 0);
}

TEST_F(SortListFixture, ClicksSortAndToggleWithArrow) {
  CSortListCtrl list;
  ASSERT_TRUE(make(list, QStringLiteral("A,80;B,80;C,80")));
  list.AddItem(0, {QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("12")});
  list.AddItem(0, {QStringLiteral("y"), QStringLiteral("a"), QStringLiteral("9")});
  list.AddItem(0, {QStringLiteral("z"), QStringLiteral("c"), QStringLiteral("100")});
  // Row 1 is the "y" row, which holds "a" in column 1, so the ascending sort on that column must
  // bring the value 42 to row 0.
  list.SetItemData(1, 42);
  // Column 2 starts as the sort column, ascending: the first click on it sorts descending.
  QTest::mouseClick(list.GetHeaderCtrl()->Widget(), Qt::LeftButton, {}, QPoint(200, 10));
  // The order is numeric; as text, descending would give 9, 12, 100. With columns 80 wide, x = 200
  // falls in column 2 (160 to 239) and x = 120 in column 1.
  EXPECT_EQ(column(list, 2), (QStringList{u"100"_qs, u"12"_qs, u"9"_qs}));
  EXPECT_EQ(list.Header().GetSortColumn(), 2);
  EXPECT_FALSE(list.Header().IsAscending());
  QTest::mouseClick(list.GetHeaderCtrl()->Widget(), Qt::LeftButton, {}, QPoint(200, 10));
  EXPECT_EQ(column(list, 2), (QStringList{u"9"_qs, u"12"_qs, u"100"_qs}));
  // A new column sorts ascending; the user value travels with its row.
  QTest::mouseClick(list.GetHeaderCtrl()->Widget(), Qt::LeftButton, {}, QPoint(120, 10));
  EXPECT_EQ(column(list, 1), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
  EXPECT_EQ(list.GetItemData(0), 42u);
  EXPECT_FALSE(list.SetItemData(3, 1));
}

TEST_F(SortListFixture, NarrowColumnsRefusedAndWidthsSurviveARestart) {
  {
    CSortListCtrl list;
    ASSERT_TRUE(make(list, QStringLiteral("A,100;B,100")));
    QWidget* header = list.GetHeaderCtrl()->Widget();
    // x = 100 is the border between the two columns; dragging it 40 pixels right makes column 0
    // 140 wide, so the next drag has to start at 140.
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(header, QPoint(130, 10));
    QTest::mouseMove(header, QPoint(140, 10));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(140, 10));
    EXPECT_EQ(list.GetColumnWidth(0), 140);
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(140, 10));
    QTest::mouseMove(header, QPoint(40, 10));  // 40 pixels: refused
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(list.GetColumnWidth(0), 140);
    list.SaveColumnInfo();
  }
  CSortListCtrl again;
  ASSERT_TRUE(make(again, QStringLiteral("A,100;B,100")));
  // Loading comes after SetHeadings, so that the saved 140 replaces the 100 given there.
  again.LoadColumnInfo();
  EXPECT_EQ(again.GetColumnWidth(0), 140);
  // A record for another number of columns is ignored.
  CSortListCtrl other;
  ASSERT_TRUE(make(other, QStringLiteral("A,100;B,100;C,50")));
  other.LoadColumnInfo();
  EXPECT_EQ(other.GetColumnWidth(0), 100);
}

}  // namespace
