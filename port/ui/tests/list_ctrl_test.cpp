// The report list's label editing stays with its row while rows are added or removed around
// it: an open editor's text lands on its row and the parent is told that row's place; a press
// on the current row's label opens the editor only when released over that same row.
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

class ListLabelEditTest : public ::testing::TestWithParam<RowChange> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, RECT{0, 0, 280, 180}, &parent, 3));
    list.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 100);
    for (const char* text : {"a", "b", "c", "d"}) list.InsertItem(list.GetItemCount(), QString::fromLatin1(text));
  }
  void changeRows(const RowChange& change) {
    if (change.insert)
      list.InsertItem(change.at, QStringLiteral("new"));
    else
      ASSERT_TRUE(list.DeleteItem(change.at));
  }

  EditParent parent;
  CListCtrl list;
};

TEST_P(ListLabelEditTest, TheEditedRowGetsTheText) {
  const RowChange change = GetParam();
  CEdit* edit = list.EditLabel(change.edited);
  ASSERT_NE(edit, nullptr);
  changeRows(change);
  edit->SetWindowText(QStringLiteral("renamed"));
  QTest::keyClick(edit->GetLineEdit(), Qt::Key_Return);

  ASSERT_EQ(parent.endedItems, std::vector<int>{change.editedAfter});
  EXPECT_EQ(list.GetItemText(change.editedAfter, 0), u"renamed"_qs);
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (row == change.editedAfter) continue;
    EXPECT_NE(list.GetItemText(row, 0), u"renamed"_qs) << "row " << row;
  }
}

TEST_P(ListLabelEditTest, APressOpensTheEditorOnlyOverTheSameRow) {
  const RowChange change = GetParam();
  ASSERT_TRUE(list.SetItemState(change.edited, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
  RECT label{};
  ASSERT_TRUE(list.GetItemRect(change.edited, &label, LVIR_LABEL));
  const LPARAM point = MAKELPARAM(WORD((label.left + label.right) / 2), WORD((label.top + label.bottom) / 2));
  list.SendMessage(WM_LBUTTONDOWN, 0, point);
  changeRows(change);
  list.SendMessage(WM_LBUTTONUP, 0, point);

  const bool sameRowUnder = change.editedAfter == change.edited;
  EXPECT_EQ(list.GetEditControl() != nullptr, sameRowUnder);
}

INSTANTIATE_TEST_SUITE_P(RowsAroundTheEditor, ListLabelEditTest,
                         ::testing::Values(RowChange{"DeletedAbove", 2, false, 0, 1},
                                           RowChange{"DeletedBelow", 1, false, 3, 1},
                                           RowChange{"InsertedAbove", 1, true, 0, 2},
                                           RowChange{"InsertedAtTheEditedRow", 1, true, 1, 2},
                                           RowChange{"InsertedBelow", 1, true, 3, 1}),
                         [](const ::testing::TestParamInfo<RowChange>& info) { return info.param.name; });

}  // namespace
