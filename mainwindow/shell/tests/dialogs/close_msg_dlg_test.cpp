#include <gtest/gtest.h>

#include "dialog_fakes.h"
#include "dialogs/close_msg_dlg.h"
#include "port/ui/button.h"
#include "port/ui/gdi.h"

using namespace Qt::StringLiterals;
namespace dlg = homedeck::dialogs;
using dialogs_test::Click;
using dialogs_test::RunWith;

namespace {

CButton& Button(CDialog& dialog, int id) { return *static_cast<CButton*>(dialog.GetDlgItem(id)); }

TEST(CloseMsgDlgTest, OpensWithHideSelectedRememberClearAndTheControlsInPlace) {
  CCloseMsgDlg dialog;
  ASSERT_TRUE(dialog.Create(6232, nullptr));
  EXPECT_EQ(dialog.GetWindowText(), u"关闭提示"_s);
  EXPECT_EQ(Button(dialog, dlg::kIdHideRadio).GetCheck(), BST_CHECKED);
  // The offscreen desktop has no tray: the window goes to the task bar instead.
  EXPECT_EQ(Button(dialog, dlg::kIdHideRadio).GetWindowText(), u"最小化到任务栏，不退出程序"_s);
  EXPECT_EQ(Button(dialog, dlg::kIdQuitRadio).GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(Button(dialog, dlg::kIdRememberBox).GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(dialog.m_nChoice, dlg::kChoiceNone);
  EXPECT_EQ(dialog.m_nRemember, 0);

  CRect client;
  dialog.GetClientRect(&client);
  const LONG b = client.bottom;
  const std::pair<int, CRect> places[] = {
      {dlg::kIdExitPicture, CRect(23, 44, 63, 85)},
      {dlg::kIdRememberBox, CRect(10, b - 27, 76, b - 15)},
      {IDOK, CRect(180, b - 29, 251, b - 5)},
      {IDCANCEL, CRect(256, b - 29, 327, b - 5)},
  };
  for (const auto& [id, expected] : places) {
    CRect rect;
    dialog.GetDlgItem(id)->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    EXPECT_EQ(rect, expected) << id;
  }
  // The two choices: at least as wide as their place, and wide enough for their whole text.
  for (const auto& [id, top] : {std::pair{dlg::kIdHideRadio, 66}, std::pair{dlg::kIdQuitRadio, 86}}) {
    CRect rect;
    dialog.GetDlgItem(id)->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    EXPECT_EQ(rect.TopLeft(), CPoint(85, top)) << id;
    EXPECT_EQ(rect.Height(), 12) << id;
    EXPECT_GE(rect.right, 275) << id;
    EXPECT_LE(rect.right, client.right) << id;
    EXPECT_GE(rect.Width(), Button(dialog, id).GetIdealSize().cx) << "cut: " << id;
  }
  // The corners are cut off the window's shape; the edges' middles stay.
  const QRegion& shape = dialog.GetWindowRegion();
  EXPECT_FALSE(shape.contains(QPoint(0, 0)));
  EXPECT_FALSE(shape.contains(QPoint(client.right - 1, client.bottom - 1)));
  EXPECT_TRUE(shape.contains(QPoint(client.Width() / 2, 0)));
  EXPECT_TRUE(shape.contains(QPoint(0, client.Height() / 2)));
}

// In a font that draws the task-bar choice wider than its first place (190 pixels), the choice
// grows to its whole text, still inside the dialog.
TEST(CloseMsgDlgTest, AChoiceGrowsToItsWholeTextInAWiderFont) {
  CCloseMsgDlg dialog;
  ASSERT_TRUE(dialog.Create(6232, nullptr));
  CFont wide;
  ASSERT_TRUE(wide.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"_s));
  dialog.SetFont(&wide);
  // A new size of the shown dialog lays it out again.
  dialog.ShowWindow(SW_SHOW);
  CRect place;
  dialog.GetWindowRect(&place);
  dialog.MoveWindow(place.left, place.top, place.Width(), place.Height() + 1);
  CButton& choice = Button(dialog, dlg::kIdHideRadio);
  ASSERT_GT(choice.GetIdealSize().cx, 190) << "the font needs no more than the first place";
  CRect rect;
  choice.GetWindowRect(&rect);
  dialog.ScreenToClient(&rect);
  CRect client;
  dialog.GetClientRect(&client);
  EXPECT_GE(rect.Width(), choice.GetIdealSize().cx) << "cut";
  EXPECT_LE(rect.right, client.right);
}

TEST(CloseMsgDlgTest, OkReportsTheChoiceAndTheRememberBox) {
  struct Case {
    int radio;  // 0: leave the default
    bool remember;
    int choice;
  };
  const Case cases[] = {
      {0, false, dlg::kChoiceHide},
      {dlg::kIdQuitRadio, false, dlg::kChoiceQuit},
      {dlg::kIdQuitRadio, true, dlg::kChoiceQuit},
      {dlg::kIdHideRadio, true, dlg::kChoiceHide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio * 10 + c.remember);
    CCloseMsgDlg dialog;
    const INT_PTR result = RunWith(dialog, [&c](CDialog& d) {
      if (c.radio) Button(d, c.radio).SendMessage(BM_CLICK);
      if (c.remember) Button(d, dlg::kIdRememberBox).SendMessage(BM_CLICK);
      Click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_nChoice, c.choice);
    EXPECT_EQ(dialog.m_nRemember, c.remember ? 1 : 0);
  }
}

TEST(CloseMsgDlgTest, CancelLeavesNoAnswer) {
  CCloseMsgDlg dialog;
  EXPECT_EQ(RunWith(dialog, [](CDialog& d) { Click(d, IDCANCEL); }), IDCANCEL);
  EXPECT_EQ(dialog.m_nChoice, dlg::kChoiceNone);
  EXPECT_EQ(dialog.m_nRemember, 0);
}

}  // namespace
