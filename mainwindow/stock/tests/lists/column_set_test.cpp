// The own-stock column set: the first start, stored sets and their merge with the catalogue,
// moving, hiding and showing columns again, and hit-testing the laid-out columns.
#include <gtest/gtest.h>

#include "lists/self_stk_columns.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace homedeck::stock;

namespace {

// Exercises the own-stock column set without any window: each test builds its own set, fills it
// from the catalogue or from an array of stored columns, changes it, and reads back the order, the
// fields or the rectangles. A set holds no columns until LoadColInfo succeeds or ShowCatalogue is
// called, and the rectangles of its columns are read after LayoutColumns. Column and Stored
// produce the stored input, while this helper reduces a set to its captions so that a whole order
// is compared at once.
QStringList Captions(const SelfStkColumnSet& set) {
  QStringList captions;
  for (const auto& column : set.Shown()) captions << column.strTxt;
  return captions;
}

// The check inside is an EXPECT because gtest's ASSERT macros only compile in functions that
// return void.
ComPtr<IBaseArray> Stored(const std::vector<tagSelfStkColInfo>& columns) {
  ComPtr<IBaseArray> array;
  EXPECT_TRUE(BaseData::CreateArray(array.Put()));
  for (const auto& column : columns) array->AddData(SelfStkColumnSet::ColumnToData(column).get());
  return array;
}

// The tip and the format 0x25 differ from the catalogue's values, so after a merge each field
// shows which side it came from.
tagSelfStkColInfo Column(WORD key, const QString& text, WORD width) {
  tagSelfStkColInfo column;
  column.wColKey = key;
  column.strTxt = text;
  column.strTip = u"stored tip"_s;
  column.nWidth = width;
  column.bCanMove = 1;
  column.bCanDel = 1;
  column.nItemTxtFormat = 0x25;
  return column;
}

TEST(ColumnSetTest, FirstStartShowsTheCatalogueEdgeToEdge) {
  SelfStkColumnSet set;
  ComPtr<IBaseArray> empty;
  ASSERT_TRUE(BaseData::CreateArray(empty.Put()));
  // An empty array and a null one are both refused and leave the set without columns, so the
  // caller has to fall back to ShowCatalogue.
  EXPECT_FALSE(set.LoadColInfo(empty.get()));
  EXPECT_FALSE(set.LoadColInfo(nullptr));
  EXPECT_EQ(set.GetColumnCount(), 0);
  set.ShowCatalogue();
  set.LayoutColumns(CRect(0, 0, 400, 80));
  EXPECT_EQ(Captions(set), QStringList({u"简  称"_s, u"现  价"_s, u"涨  幅"_s, u"换  手"_s, u"量  比"_s, u"均  价"_s}));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(set.GetColumnRect(i), CRect(73 * i, 0, 73 * i + 73, 32)) << i;
  EXPECT_EQ(set.Shown()[0].nItemTxtFormat, 0x8024u);
  EXPECT_EQ(set.Shown()[1].nItemTxtFormat, 0x8026u);
  EXPECT_FALSE(set.Shown()[1].bCanDel);
  EXPECT_TRUE(set.Shown()[2].bCanMove);

  EXPECT_EQ(set.HitTestColumn(0, 0), 0);
  // x = 73 is the right edge of column 0 and already belongs to column 1, whereas y = 32, the
  // bottom edge, still counts as a hit.
  EXPECT_EQ(set.HitTestColumn(73, 32), 1);
  EXPECT_EQ(set.HitTestColumn(73, 33), -1);  // the index strip below the captions
  EXPECT_EQ(set.HitTestColumn(438, 5), -1);
  // 438 pixels of columns in 400: the last column sticks out.
  EXPECT_TRUE(set.IsColumnVisible(4));
  // Column 5 spans 365 to 438 and is cut at 400; a partly shown column counts as not visible.
  EXPECT_FALSE(set.IsColumnVisible(5));
  EXPECT_TRUE(set.HasOverflow());
  EXPECT_EQ(set.GetOverflowWidth(), 38);
}

TEST(ColumnSetTest, OutsideTheListIsTheDefaultRecord) {
  SelfStkColumnSet set;
  set.ShowCatalogue();
  for (const int index : {-1, 6}) {
    // Starts as true so that the false below can only come from GetColumn.
    bool shown = true;
    const tagSelfStkColInfo column = set.GetColumn(index, &shown);
    EXPECT_FALSE(shown);
    EXPECT_EQ(column.bCanMove, 1);
    EXPECT_EQ(column.bCanDel, 0);
    EXPECT_EQ(column.wColKey, 0);
    EXPECT_EQ(column.nWidth, 0);
    EXPECT_EQ(column.nItemTxtFormat, 0x8024u);
  }
  EXPECT_EQ(set.GetColumnRect(6), CRect());
}

TEST(ColumnSetTest, StoredSetKeepsItsOrderAndTakesTheCataloguesTexts) {
  // Key 2 is in the catalogue, so its caption and its width of 10 give way to the catalogue's; key
  // 5 is not, so that column keeps its own.
  tagSelfStkColInfo change = Column(2, u"old caption"_s, 10);
  change.bSort = 1;
  const auto stored = Stored({Column(1, u"x"_s, 5), change, Column(5, u"unknown"_s, 40), Column(0, u"y"_s, 9)});
  SelfStkColumnSet set;
  ASSERT_TRUE(set.LoadColInfo(stored.get()));
  EXPECT_EQ(Captions(set), QStringList({u"现  价"_s, u"涨  幅"_s, u"unknown"_s, u"简  称"_s}));
  const tagSelfStkColInfo merged = set.GetColumn(1);
  EXPECT_EQ(merged.nWidth, 73);
  EXPECT_EQ(merged.strTip, u"和昨天的收盘价相比，涨跌的比例"_s);
  EXPECT_EQ(merged.nItemTxtFormat, 0x25u);  // formats and flags stay as stored
  EXPECT_EQ(set.GetSortColumn(), 1);
  const tagSelfStkColInfo unknown = set.GetColumn(2);
  EXPECT_EQ(unknown.nWidth, 40);
  EXPECT_EQ(unknown.strTip, u"stored tip"_s);

  // What is saved reads back the same.
  ComPtr<IBaseArray> again;
  ASSERT_TRUE(BaseData::CreateArray(again.Put()));
  ASSERT_TRUE(set.SaveColInfo(again.get()));
  SelfStkColumnSet reread;
  ASSERT_TRUE(reread.LoadColInfo(again.get()));
  EXPECT_EQ(Captions(reread), Captions(set));
  EXPECT_EQ(reread.GetSortColumn(), 1);
}

TEST(ColumnSetTest, ALongStoredSetKeepsItsFirst32Columns) {
  std::vector<tagSelfStkColInfo> columns;
  // Keys from 100 up match nothing in the catalogue, so captions and widths survive the load and
  // show which columns were kept.
  for (int i = 0; i < 40; ++i) columns.push_back(Column(static_cast<WORD>(100 + i), QString::number(i), 10));
  SelfStkColumnSet set;
  ASSERT_TRUE(set.LoadColInfo(Stored(columns).get()));
  ASSERT_EQ(set.GetColumnCount(), 32);
  EXPECT_EQ(set.GetColumn(31).strTxt, u"31"_s);
  set.LayoutColumns(CRect(0, 0, 100, 80));
  EXPECT_EQ(set.GetColumnRect(31), CRect(310, 0, 320, 32));
  // The catalogue column's key is not among the 32 shown, so the refusal cannot be for a
  // duplicate.
  EXPECT_FALSE(set.AddColumn(set.Catalogue()[2]));  // no room for a 33rd
}

TEST(ColumnSetTest, MovingColumns) {
  struct Case {
    int from, to;
    QStringList keys;
  };
  const Case cases[] = {
      {2, 2, {u"0"_s, u"1"_s, u"2"_s, u"4"_s, u"7"_s}},  {0, 5, {u"0"_s, u"1"_s, u"2"_s, u"4"_s, u"7"_s}},
      {-1, 2, {u"0"_s, u"1"_s, u"2"_s, u"4"_s, u"7"_s}}, {1, 3, {u"0"_s, u"2"_s, u"4"_s, u"1"_s, u"7"_s}},
      {4, 1, {u"0"_s, u"7"_s, u"1"_s, u"2"_s, u"4"_s}},
  };
  // Removing the last column leaves indexes 0 to 4, which puts target 5 out of range. The target
  // is the index the column has after the move: 1 to 3 turns 0 1 2 4 7 into 0 2 4 1 7.
  for (const Case& c : cases) {
    SelfStkColumnSet set;
    set.ShowCatalogue();
    ASSERT_TRUE(set.RemoveColumn(5));
    set.MoveColumn(c.from, c.to);
    QStringList keys;
    for (const auto& column : set.Shown()) keys << QString::number(column.wColKey);
    EXPECT_EQ(keys, c.keys) << c.from << "->" << c.to;
  }
}

TEST(ColumnSetTest, AColumnShownAgainReturnsAfterItsCataloguePredecessors) {
  SelfStkColumnSet set;
  set.ShowCatalogue();
  set.MoveColumn(4, 2);  // 量比 before 涨幅
  // Looked up by key because positions no longer follow the catalogue after the move.
  ASSERT_TRUE(set.RemoveColumn(SelfStkColumnSet::FindColumnByKey(set.Shown(), 4)));
  EXPECT_FALSE(set.RemoveColumn(5));
  EXPECT_FALSE(set.AddColumn(set.Catalogue()[2]));  // already shown
  // 换手 has three catalogue predecessors on show and returns at index 3. That is a count, not a
  // place behind the last of them: 涨幅, moved to the right earlier, ends up after it.
  ASSERT_TRUE(set.AddColumn(set.Catalogue()[3]));
  EXPECT_EQ(Captions(set), QStringList({u"简  称"_s, u"现  价"_s, u"量  比"_s, u"换  手"_s, u"涨  幅"_s, u"均  价"_s}));
}

TEST(ColumnSetTest, SortColumnIsAtMostOne) {
  SelfStkColumnSet set;
  set.ShowCatalogue();
  EXPECT_EQ(set.GetSortColumn(), -1);
  set.SetSortColumn(3);
  set.SetSortColumn(2);
  EXPECT_EQ(set.GetSortColumn(), 2);
  // An index of -1 clears the sort mark.
  set.SetSortColumn(-1);
  EXPECT_EQ(set.GetSortColumn(), -1);
}

}  // namespace
