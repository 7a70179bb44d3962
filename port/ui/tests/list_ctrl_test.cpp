// The report list's label editor stays with the row it was opened on while rows are added or
// removed around it: the text lands on that row and the parent is told that row's place.
#include <gtest/gtest.h>

#include <vector>

#include <QLineEdit>
#include <QTest>

#include "port/ui/edit.h"
#include "port/ui/list_ctrl.h"

namespace {

// Accepts every label edit and keeps the item each end of editing named.
class EditParent : public CWnd {
 public:
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(lParam);
    if (info->hdr.code != LVN_ENDLABELEDITW) return FALSE;
    endedItems.push_back(info->item.iItem);
    *result = TRUE;
    return TRUE;
  }
  std::vector<int> endedItems;
};

struct RowChange {
  const char* name;
  int edited;       // the row the editor opens on
  bool insert;      // insert a row, or delete one
  int at;           // where
  int editedAfter;  // the edited row's place after the change
};

class ListLabelEditTest : public ::testing::TestWithParam<RowChange> {};

TEST_P(ListLabelEditTest, TheEditedRowGetsTheText) {
  const RowChange change = GetParam();
  EditParent parent;
  ASSERT_TRUE(parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, RECT{0, 0, 280, 180}, &parent, 3));
  list.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 100);
  for (const char* text : {"a", "b", "c", "d"}) list.InsertItem(list.GetItemCount(), QString::fromLatin1(text));

  CEdit* edit = list.EditLabel(change.edited);
  ASSERT_NE(edit, nullptr);
  if (change.insert)
    list.InsertItem(change.at, QStringLiteral("new"));
  else
    ASSERT_TRUE(list.DeleteItem(change.at));
  edit->SetWindowText(QStringLiteral("renamed"));
  QTest::keyClick(edit->lineEdit(), Qt::Key_Return);

  ASSERT_EQ(parent.endedItems, std::vector<int>{change.editedAfter});
  EXPECT_EQ(list.GetItemText(change.editedAfter, 0), u"renamed"_qs);
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (row == change.editedAfter) continue;
    EXPECT_NE(list.GetItemText(row, 0), u"renamed"_qs) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(RowsAroundTheEditor, ListLabelEditTest,
                         ::testing::Values(RowChange{"DeletedAbove", 2, false, 0, 1},
                                           RowChange{"DeletedBelow", 1, false, 3, 1},
                                           RowChange{"InsertedAbove", 1, true, 0, 2},
                                           RowChange{"InsertedAtTheEditedRow", 1, true, 1, 2},
                                           RowChange{"InsertedBelow", 1, true, 3, 1}),
                         [](const ::testing::TestParamInfo<RowChange>& info) { return info.param.name; });

}  // namespace
