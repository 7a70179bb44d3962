#include <gtest/gtest.h>

#include <QComboBox>

#include "port/ui/combo_box.h"

namespace {

class Recorder : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) codes.push_back(HIWORD(DWORD(wParam)));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<WORD> codes;
};

}  // namespace

TEST(ComboBox, ItemsSelectionAndNotifications) {
  Recorder parent;
  ASSERT_TRUE(parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP, RECT{0, 0, 200, 100}, nullptr, 0));
  parent.ShowWindow(SW_SHOWNA);
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{0, 0, 120, 22}, &parent, 5));
  EXPECT_EQ(combo.AddString(QStringLiteral("a")), 0);
  EXPECT_EQ(combo.AddString(QStringLiteral("c")), 1);
  EXPECT_EQ(combo.InsertString(1, QStringLiteral("b")), 1);
  EXPECT_EQ(combo.InsertString(9, QStringLiteral("x")), CB_ERR);
  EXPECT_EQ(combo.GetCount(), 3);
  EXPECT_EQ(combo.GetLBText(2), QStringLiteral("c"));
  EXPECT_EQ(combo.SetItemData(2, 42), 0);
  EXPECT_EQ(combo.GetItemData(2), 42u);

  EXPECT_EQ(combo.SetCurSel(1), 1);
  EXPECT_EQ(combo.GetCurrentText(), QStringLiteral("b"));
  EXPECT_EQ(combo.SetCurSel(7), CB_ERR);
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_TRUE(parent.codes.empty());  // selecting in code tells nobody

  combo.GetComboBox()->activated(2);  // as a user choice
  combo.ShowDropDown(TRUE);
  EXPECT_EQ(combo.SendMessage(CB_GETDROPPEDSTATE), TRUE);
  combo.ShowDropDown(FALSE);
  EXPECT_EQ(parent.codes, (std::vector<WORD>{CBN_SELCHANGE, CBN_DROPDOWN, CBN_CLOSEUP}));

  EXPECT_EQ(combo.DeleteString(0), 2);
  EXPECT_EQ(combo.DeleteString(5), CB_ERR);
  combo.ResetContent();
  EXPECT_EQ(combo.GetCount(), 0);
  // The inner box follows the window's size.
  combo.MoveWindow(0, 0, 150, combo.FieldHeight());
  EXPECT_EQ(combo.GetComboBox()->size(), QSize(150, combo.FieldHeight()));
}

// A drop-down box is as tall as its selection field: the taller rectangle a caller passes (the
// room of the list) must not stretch the field into a tall empty box.
TEST(ComboBox, ADropDownBoxKeepsTheHeightOfItsField) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP, RECT{0, 0, 300, 300}, nullptr, 0));
  parent.ShowWindow(SW_SHOWNA);
  for (const DWORD kind : {CBS_DROPDOWNLIST, CBS_DROPDOWN}) {
    SCOPED_TRACE(kind);
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | kind, RECT{10, 20, 130, 200}, &parent, 5));
    const int field = combo.FieldHeight();
    EXPECT_GT(field, 12);
    EXPECT_LT(field, 40);
    CRect placed;
    combo.GetWindowRect(&placed);
    parent.ScreenToClient(&placed);
    EXPECT_EQ(placed, CRect(10, 20, 130, 20 + field));
    EXPECT_EQ(combo.GetComboBox()->size(), QSize(120, field));

    // Moving keeps the rule; a rectangle lower than the field stays as given.
    combo.MoveWindow(0, 0, 150, 300);
    EXPECT_EQ(combo.GetComboBox()->size(), QSize(150, field));
    combo.MoveWindow(0, 0, 150, field - 4);
    EXPECT_EQ(combo.GetComboBox()->size(), QSize(150, field - 4));
  }
}
