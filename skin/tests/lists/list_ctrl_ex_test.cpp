/*
 * Tests the extended list control: hidden columns, sorting, saved layout, label editing, hot rows
 * and the sort column tint. The fixture creates a host that records notifications, and fill gives
 * a list three columns and three rows of known data. Columns have a logical index, which counts
 * hidden ones, and a physical index in the header, and several tests check that the two are
 * translated correctly. Saved state goes to a registry store in a temporary folder.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "lookkit/list_ctrl_ex.h"
#include "port/registry.h"
#include "port/ui/edit.h"
#include "port/ui/header_ctrl.h"
#include "testing/manual_clock.h"

namespace {

// Records the notifications the list sends and answers label edits with `acceptEdits`.
class NotificationRecorder : public CWnd {
 public:
  // NMHDR is the first member of the larger notification structures, so the code can be read
  // before the cast to the specific type. Returning TRUE makes *result the answer to the list;
  // FALSE leaves the notification unhandled.
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code == LVN_COLUMNCLICK) clicks.push_back(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
    if (header->code == LVN_ENDLABELEDITW) {
      ++endEdits;
      *result = acceptEdits;
      return TRUE;
    }
    return FALSE;
  }
  std::vector<int> clicks;
  int endEdits = 0;
  // TRUE lets the list take the edited text, FALSE makes it keep the old one.
  LRESULT acceptEdits = TRUE;
};

class ListExFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before any list saves or restores, so that tests neither read nor change the usual
    // store.
    port::registry::SetStorePathForTesting(dir.filePath(QStringLiteral("registry.json")));
    ASSERT_TRUE(
        parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
  }
  // Runs before the fixture's members are destroyed, so the path is replaced while the folder
  // still exists.
  void TearDown() override { port::registry::SetStorePathForTesting({}); }
  void fill(CListCtrlEx& list, DWORD style = 0) {
    // A failing ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | style, RECT{0, 0, 380, 280}, &parent, 5));
    list.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 100);
    list.InsertColumn(1, QStringLiteral("Size"), LVCFMT_LEFT, 60);
    list.InsertColumn(2, QStringLiteral("Kind"), LVCFMT_LEFT, 70);
    const char16_t* rows[][3] = {{u"b", u"2", u"x"}, {u"a", u"1", u"y"}, {u"c", u"3", u"z"}};
    for (int i = 0; i < 3; ++i) {
      list.InsertItem(i, QString::fromUtf16(rows[i][0]));
      // Item data 100, 101 and 102 belongs to the names b, a and c, so sorting by data and sorting
      // by name give different orders.
      list.SetItemData(i, DWORD_PTR{100} + static_cast<DWORD_PTR>(i));
      list.SetItemText(i, 1, QString::fromUtf16(rows[i][1]));
      list.SetItemText(i, 2, QString::fromUtf16(rows[i][2]));
    }
  }
  QTemporaryDir dir;
  NotificationRecorder parent;
};

// Item data stays between 100 and 102, so the difference fits an int. A non-zero third argument
// reverses the order.
int byData(LPARAM a, LPARAM b, LPARAM descending) { return descending ? int(b - a) : int(a - b); }

TEST_F(ListExFixture, HiddenColumnKeepsTextsAndComesBackInPlace) {
  CListCtrlEx list;
  fill(list);
  list.EnableColumnHiding(1, true);
  ASSERT_TRUE(list.ShowColumn(1, false));
  // Hiding really removes the column from the header, which shifts Kind from physical index 2 to
  // 1.
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
  EXPECT_EQ(list.GetItemText(0, 1), u"2"_qs);  // from the record
  EXPECT_EQ(list.GetItemText(0, 2), u"x"_qs);  // logical index, physical 1
  EXPECT_EQ(list.GetColumnWidth(1), 0);
  // Written while the column is hidden, this text has to reach the record and appear once the
  // column is back.
  list.SetItemText(0, 1, QStringLiteral("22"));
  ASSERT_TRUE(list.ShowColumn(1, true));
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 3);
  EXPECT_EQ(list.GetHeaderCtrl()->ItemText(1), u"Size"_qs);
  EXPECT_EQ(list.GetColumnWidth(1), 60);
  EXPECT_EQ(list.GetItemText(0, 1), u"22"_qs);
}

TEST_F(ListExFixture, SortColumnFollowsInsertsAndDeletes) {
  CListCtrlEx list;
  fill(list);
  list.SetSortColumn(2);
  // A column inserted before the sort column pushes it from 2 to 3.
  list.InsertColumn(1, QStringLiteral("New"), LVCFMT_LEFT, 30);
  EXPECT_EQ(list.GetSortColumn(), 3);
  list.InsertColumn(3, QStringLiteral("AtSort"), LVCFMT_LEFT, 30);
  // Inserting exactly at the sort column does not push it: index 3 now means the new column
  // AtSort.
  EXPECT_EQ(list.GetSortColumn(), 3);
  list.DeleteColumn(0);
  // Deleting a column in front moves the sort column back from 3 to 2.
  EXPECT_EQ(list.GetSortColumn(), 2);
  list.DeleteColumn(2);
  // Deleting the sort column itself resets the index to 0.
  EXPECT_EQ(list.GetSortColumn(), 0);
}

TEST_F(ListExFixture, SortsWithApplicationDataAndFindsIt) {
  CListCtrlEx list;
  fill(list);
  // Descending by item data gives 102, 101, 100, so c comes first and the row with 100 ends at
  // index 2.
  list.SortItems(&byData, 1);
  EXPECT_EQ(list.GetItemText(0, 0), u"c"_qs);
  EXPECT_EQ(list.GetItemData(0), 102u);
  LVFINDINFOW find;
  find.flags = LVFI_PARAM;
  find.lParam = 100;
  EXPECT_EQ(list.FindItem(&find), 2);
}

TEST_F(ListExFixture, ColumnClickReportsLogicalColumnAndArrow) {
  CListCtrlEx list;
  fill(list, LVS_OWNERDRAWFIXED);
  list.EnableColumnHiding(0, true);
  list.EnableSortIcon(true, 0);
  list.ShowColumn(0, false);
  // Physical column 1 is logical column 2.
  QTest::mouseClick(list.GetHeaderCtrl()->Widget(), Qt::LeftButton, {}, QPoint(80, 10));
  // With Name hidden, Size covers x 0 to 59 and Kind 60 to 129, so the click at 80 hits Kind,
  // logical column 2.
  ASSERT_EQ(parent.clicks, std::vector<int>{2});
  EXPECT_EQ(list.GetSortColumn(), 2);
  EXPECT_EQ(list.Header().GetSortColumn(), 2);
  HDITEMW item;
  item.mask = HDI_FORMAT;
  // The header itself is addressed by physical index, hence 1 here and not 2.
  list.GetHeaderCtrl()->GetItem(1, &item);
  EXPECT_TRUE(item.fmt & (HDF_SORTUP | HDF_SORTDOWN));
}

TEST_F(ListExFixture, StateSurvivesARestartAndChecksItsInput) {
  {
    CListCtrlEx list;
    fill(list);
    list.EnableColumnHiding(2, true);
    list.ShowColumn(2, false);
    list.SetColumnWidth(1, 90);
    list.SetSortColumn(1);
    const QByteArray state = list.GetState();
    EXPECT_EQ(state.size(), 35);
    // A state one byte short still returns 1; the value 0 is seen further down for a bad sort
    // column.
    EXPECT_EQ(list.SetState(state.left(34)), 1);
    EXPECT_EQ(list.SaveState(QStringLiteral("Lists"), QStringLiteral("Files")), 1);
  }
  CListCtrlEx list;
  fill(list);
  // The new list gets hiding enabled for column 2 before the restore, as the first list did before
  // it hid the column.
  list.EnableColumnHiding(2, true);
  ASSERT_EQ(list.RestoreState(QStringLiteral("Lists"), QStringLiteral("Files")), 1);
  EXPECT_FALSE(list.IsColumnShown(2));
  EXPECT_EQ(list.GetColumnWidth(1), 90);
  EXPECT_EQ(list.GetSortColumn(), 1);
  EXPECT_EQ(list.GetSortType(), 0);
  // The same state again flips the direction of the same sort column.
  ASSERT_EQ(list.RestoreState(QStringLiteral("Lists"), QStringLiteral("Files")), 1);
  EXPECT_EQ(list.GetSortType(), 1);
  // A sort column beyond the columns stops it.
  QByteArray bad = list.GetState();
  // Byte 4 carries the sort column; 9 is out of range for three columns.
  bad[4] = 9;
  EXPECT_EQ(list.SetState(bad), 0);
}

TEST_F(ListExFixture, LabelEditCommitsAndCancels) {
  CListCtrlEx list;
  fill(list, LVS_EDITLABELS);
  CEdit* edit = list.EditLabel(1);
  ASSERT_NE(edit, nullptr);
  edit->SetWindowText(QStringLiteral("renamed"));
  // Return ends the edit, the parent is notified once and its TRUE lets the new text in.
  QTest::keyClick(edit->GetLineEdit(), Qt::Key_Return);
  EXPECT_EQ(parent.endEdits, 1);
  EXPECT_EQ(list.GetItemText(1, 0), u"renamed"_qs);

  // Each edit starts with a fresh pointer from EditLabel; the one from a finished edit is not used
  // again.
  edit = list.EditLabel(1);
  ASSERT_NE(edit, nullptr);
  edit->SetWindowText(QStringLiteral("dropped"));
  QTest::keyClick(edit->GetLineEdit(), Qt::Key_Escape);
  EXPECT_EQ(list.GetItemText(1, 0), u"renamed"_qs);

  // From here the parent refuses, so even Return must leave the label as it was.
  parent.acceptEdits = FALSE;
  edit = list.EditLabel(1);
  edit->SetWindowText(QStringLiteral("refused"));
  QTest::keyClick(edit->GetLineEdit(), Qt::Key_Return);
  EXPECT_EQ(list.GetItemText(1, 0), u"renamed"_qs);
}

TEST_F(ListExFixture, HotTrackingFollowsTheMouseAndLeaves) {
  testing_support::ScopedManualClock timers;
  CListCtrlEx list;
  fill(list, LVS_OWNERDRAWFIXED);
  list.SetExtendedStyle(LVS_EX_UNDERLINEHOT | LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT);
  RECT row;
  ASSERT_TRUE(list.GetItemRect(1, &row, LVIR_BOUNDS));
  QTest::mouseMove(list.Widget(), QPoint(30, (row.top + row.bottom) / 2));
  EXPECT_EQ(list.HotItem(), 1);
  // Three rows do not reach down to y 250, so the pointer is over empty space and no row is hot.
  QTest::mouseMove(list.Widget(), QPoint(30, 250));
  EXPECT_EQ(list.HotItem(), -1);
  // Hovers the row again so that the leave message has something to clear.
  QTest::mouseMove(list.Widget(), QPoint(30, (row.top + row.bottom) / 2));
  list.SendMessage(WM_MOUSELEAVE);
  EXPECT_EQ(list.HotItem(), -1);
}

TEST(SortColour, TintsFromTheBackground) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0));
  struct Case {
    COLORREF background;
    COLORREF tint;
  };
  // White cannot get lighter, so each channel drops by 8 to 247. The darker colour gains a tenth
  // per channel: 100 to 110, 150 to 165, 200 to 220.
  for (const Case& c : {Case{RGB(255, 255, 255), RGB(247, 247, 247)}, Case{RGB(100, 150, 200), RGB(110, 165, 220)}}) {
    CListCtrlEx list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, RECT{0, 0, 90, 90}, &host, 1));
    list.InsertColumn(0, QStringLiteral("A"), LVCFMT_LEFT, 40);
    list.SetBkColor(c.background);
    list.ColorSortColumn(true, 0);
    EXPECT_EQ(list.SortColour(), c.tint);
  }
}

}  // namespace
