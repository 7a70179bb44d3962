/*
 * Exercises two dialog bases through small subclasses that set their template size before Create,
 * so the expected positions follow from known numbers. Real windows are created, then driven with
 * window messages, or OnCtlColor is called directly, and the answers, child positions and painted
 * pixels are compared.
 */
#include <gtest/gtest.h>

#include "dialogs_support.h"
#include "lookkit/common_dlg.h"

using namespace Qt::StringLiterals;
using dialogs_test::at;

namespace {

// Counts the calls that reach the virtual CloseDialog and can hold back the base version, which
// tells "the button called the hook" apart from "the base destroyed the window".
class ClosingDialog : public CCommonDlg {
 public:
  ClosingDialog() : CCommonDlg(200) { m_templateSize = CSize(400, 300); }
  int closes = 0;
  bool overrideClose = false;

 protected:
  void CloseDialog() override {
    ++closes;
    if (!overrideClose) CCommonDlg::CloseDialog();
  }
};

TEST(CommonDlg, MovesFromEveryPointAndNeverResizes) {
  ClosingDialog dialog;
  ASSERT_TRUE(dialog.Create(200));
  // In a 400 x 300 dialog the first three points lie within two pixels of an edge, where a
  // resizable frame would answer with a sizing code.
  for (const CPoint client : {CPoint(200, 298), CPoint(398, 150), CPoint(1, 1), CPoint(200, 150)}) {
    CPoint screen = client;
    dialog.ClientToScreen(&screen);
    EXPECT_EQ(dialog.SendMessage(WM_NCHITTEST, 0, at(screen.x, screen.y)), HTCAPTION) << client.x << "," << client.y;
  }
}

TEST(CommonDlg, OnlyMinimizeAndCloseButtons) {
  ClosingDialog dialog;
  ASSERT_TRUE(dialog.Create(200));
  EXPECT_EQ(dialog.GetDlgItem(3306), nullptr);
  ASSERT_NE(dialog.GetDlgItem(3307), nullptr);
  CRect min;
  dialog.GetDlgItem(3307)->GetWindowRect(&min);
  dialog.ScreenToClient(&min);
  // The close button starts at 351 and this one is 32 wide: 351 - 32 = 319.
  EXPECT_EQ(min.TopLeft(), CPoint(319, 1));
  EXPECT_TRUE(dialog.m_strBitmapPath.endsWith(u"dialog/"_s));
}

TEST(CommonDlg, CloseButtonRunsCloseDialog) {
  ClosingDialog kept;
  kept.overrideClose = true;
  ASSERT_TRUE(kept.Create(200));
  kept.m_btnClose.SendMessage(BM_CLICK);
  EXPECT_EQ(kept.closes, 1);
  EXPECT_NE(kept.m_hWnd, nullptr);

  ClosingDialog destroyed;
  ASSERT_TRUE(destroyed.Create(200));
  // The click destroys the window but not the C++ object on the stack, so its counter and handle
  // can still be read.
  destroyed.m_btnClose.SendMessage(BM_CLICK);
  EXPECT_EQ(destroyed.closes, 1);
  EXPECT_EQ(destroyed.m_hWnd, nullptr);
}

class ColourDialog : public CCorlorDlg {
 public:
  ColourDialog() : CCorlorDlg(300) { m_templateSize = CSize(120, 80); }
};

class NamedWindow : public CWnd {
 public:
  NamedWindow(CWnd* parent, const QString& className) {
    CreateEx(0, className, {}, WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, parent, 5);
  }
};

TEST(CorlorDlg, StaticTextsOnTheDialogBrushEditsOnTheDefault) {
  ColourDialog dialog;
  ASSERT_TRUE(dialog.Create(300));
  NamedWindow edit(&dialog, u"Edit"_s);
  NamedWindow label(&dialog, u"Static"_s);
  QImage scratch(4, 4, QImage::Format_ARGB32_Premultiplied);
  CDC dc(&scratch);
  // Both controls are asked with CTLCOLOR_STATIC, so the window class decides the brush. The text
  // colour and background mode are set on the DC even when no brush is returned.
  EXPECT_EQ(dialog.OnCtlColor(&dc, &edit, CTLCOLOR_STATIC), nullptr);
  EXPECT_EQ(dc.GetTextColor(), RGB(72, 93, 122));
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
  EXPECT_EQ(dialog.OnCtlColor(&dc, &label, CTLCOLOR_STATIC), &dialog.m_hBrush);
  EXPECT_EQ(dialog.OnCtlColor(&dc, &label, CTLCOLOR_BTN), nullptr);
  EXPECT_EQ(dialogs_test::pixelAt(dialogs_test::grabOf(dialog), 60, 40), RGB(240, 250, 252));
}

}  // namespace
