/*
 * Tests a warning dialog made by an opener, which also switches it between modes. The mode decides
 * which controls show, and mode 0 reveals the link and the list for good. OK copies the check
 * boxes and edit fields into a record that the tests read, while the reset message empties those
 * fields. The controls are reached by their dialog ids.
 */
#include <gtest/gtest.h>

#include "panel/precaution_opener.h"
#include "panel/stock_precaution_dlg.h"

using namespace Qt::StringLiterals;

namespace {

// Reads the control's own visible bit, which is set even while the dialog itself is hidden, as it
// is in the mode test. A missing control counts as not shown.
bool shown(CWnd* dialog, UINT id) {
  CWnd* child = dialog->GetDlgItem(int(id));
  return child && (child->GetStyle() & WS_VISIBLE);
}

class StockPrecautionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CWnd* made = opener.New();
    ASSERT_NE(made, nullptr);
    dialog = static_cast<CStockPrecautionDlg*>(made);
  }
  // The check boxes have consecutive ids, so condition i sits at the first id plus i; the edit
  // fields follow the same scheme.
  CButton& check(int i) {
    return *static_cast<CButton*>(dialog->GetDlgItem(int(CStockPrecautionDlg::kFirstCheckId) + i));
  }
  CWnd& edit(int i) { return *dialog->GetDlgItem(int(CStockPrecautionDlg::kFirstEditId) + i); }

  homedeck::stock::PrecautionOpener opener;
  CStockPrecautionDlg* dialog = nullptr;
};

TEST_F(StockPrecautionTest, ModeZeroShowsTheLinkAndTheListAndLaterModesKeepThem) {
  CRect place;
  dialog->GetWindowRect(&place);
  EXPECT_EQ(place.Size(), CSize(400, 300));
  EXPECT_FALSE(shown(dialog, CStockPrecautionDlg::kResetLinkId));
  EXPECT_FALSE(shown(dialog, CStockPrecautionDlg::kComboId));

  opener.SetMode(dialog, 1);
  EXPECT_EQ(dialog->Mode(), 1);
  // Mode 1 on its own does not reveal the link; it stays visible in mode 2 below because mode 0
  // came in between.
  EXPECT_FALSE(shown(dialog, CStockPrecautionDlg::kResetLinkId));
  opener.SetMode(dialog, 0);
  EXPECT_TRUE(shown(dialog, CStockPrecautionDlg::kResetLinkId));
  EXPECT_TRUE(shown(dialog, CStockPrecautionDlg::kComboId));
  EXPECT_FALSE(shown(dialog, CStockPrecautionDlg::kTextId));
  opener.SetMode(dialog, 2);
  EXPECT_TRUE(shown(dialog, CStockPrecautionDlg::kResetLinkId));
  EXPECT_TRUE(shown(dialog, CStockPrecautionDlg::kComboId));

  // A window the opener did not make is left alone.
  CStockPrecautionDlg stranger;
  opener.SetMode(&stranger, 0);
  EXPECT_EQ(stranger.Mode(), 0);
}

TEST_F(StockPrecautionTest, OkReadsTheFormAndTheResetLinkClearsOnlyTheConditions) {
  // Odd conditions are checked and each field gets its own number, so a mixed-up index would show:
  // condition 4 holds 4.5 and is unchecked.
  for (int i = 0; i < CStockPrecautionDlg::kConditions; ++i) {
    check(i).SetCheck(i % 2 ? BST_CHECKED : BST_UNCHECKED);
    edit(i).SetWindowText(u"%1.5"_s.arg(i));
  }
  dialog->GetDlgItem(int(CStockPrecautionDlg::kSecondTextId))->SetWindowText(u"说明"_s);
  dialog->ShowWindow(SW_SHOW);
  ASSERT_TRUE(dialog->IsWindowVisible());
  dialog->SendMessage(WM_COMMAND, CStockPrecautionDlg::kOkId, 0);
  EXPECT_TRUE(dialog->IsWindowVisible()) << "OK keeps the dialog open";
  EXPECT_TRUE(dialog->LastRead().checked[1]);
  EXPECT_FALSE(dialog->LastRead().checked[2]);
  EXPECT_EQ(dialog->LastRead().values[4], u"4.5"_s);

  dialog->SendMessage(CStockPrecautionDlg::kMsgReset, CStockPrecautionDlg::kResetLinkId, 0);
  for (int i = 0; i < CStockPrecautionDlg::kConditions; ++i) {
    EXPECT_EQ(check(i).GetCheck(), BST_UNCHECKED);
    EXPECT_TRUE(edit(i).GetWindowText().isEmpty());
  }
  // The second text is no condition, so the reset must leave it as it was.
  EXPECT_EQ(dialog->GetDlgItem(int(CStockPrecautionDlg::kSecondTextId))->GetWindowText(), u"说明"_s);
  EXPECT_EQ(dialog->Mode(), 0);
}

}  // namespace
