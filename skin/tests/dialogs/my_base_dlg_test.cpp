/*
 * Checks the bitmap dialog base through a subclass that only fixes the window size. The tests
 * create the dialog and query its buttons, hit zones and key handling, or give it a background
 * picture from a temporary folder and look at the resulting size and window shape. The shape
 * appears with the first paint, so those tests grab the window before they read its region.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "dialogs_support.h"
#include "lookkit/my_base_dlg.h"

using namespace Qt::StringLiterals;
using dialogs_test::at;
using dialogs_test::placeOf;

namespace {

class BitmapDialog : public CMyBaseDlg {
 public:
  // The size has to be known before Create; the positions expected below are based on 300 x 200.
  BitmapDialog(int width = 300, int height = 200) : CMyBaseDlg(400) { m_templateSize = CSize(width, height); }
};

TEST(MyBaseDlg, ButtonsAtTheTopRight) {
  BitmapDialog dialog;
  ASSERT_TRUE(dialog.Create(400));
  EXPECT_EQ(placeOf(dialog, kIdMyBaseClose).TopLeft(), CPoint(261, 2));
  // The minimize button starts 34 pixels left of the close button: 261 - 34 = 227.
  EXPECT_EQ(placeOf(dialog, kIdMyBaseMin).TopLeft(), CPoint(227, 2));
  dialog.HideButtons();
  EXPECT_TRUE(dialog.m_btnClose.Widget()->isHidden());
  EXPECT_TRUE(dialog.m_btnMin.Widget()->isHidden());
}

TEST(MyBaseDlg, DraggedByTheCaptionBandOnly) {
  BitmapDialog dialog;
  ASSERT_TRUE(dialog.Create(400));
  CRect window;
  dialog.GetWindowRect(&window);
  // WM_NCHITTEST carries screen coordinates, hence the offset from the window's corner. Rows 0 to
  // 24 drag the dialog, and row 25 is the first client row.
  EXPECT_EQ(dialog.SendMessage(WM_NCHITTEST, 0, at(window.left + 100, window.top + 24)), HTCAPTION);
  EXPECT_EQ(dialog.SendMessage(WM_NCHITTEST, 0, at(window.left + 100, window.top + 25)), HTCLIENT);
}

TEST(MyBaseDlg, EscapeDoesNotCloseTheDialog) {
  BitmapDialog dialog;
  ASSERT_TRUE(dialog.Create(400));
  dialog.ShowWindow(SW_SHOW);
  MSG escape{dialog.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  // False means the message is not swallowed here; the key sent through Qt below then checks that
  // nothing further along closes the dialog.
  EXPECT_FALSE(dialog.PreTranslateMessage(&escape));
  QTest::keyClick(dialog.Widget(), Qt::Key_Escape);
  EXPECT_TRUE(dialog.IsWindowVisible());
}

TEST(MyBaseDlg, KeyColourPixelsLeaveTheWindowShape) {
  QTemporaryDir dir;
  QImage background(60, 40, QImage::Format_RGB32);
  background.fill(QColor(220, 230, 240));
  // Two opposite corners get the key colour. Their neighbours keep the fill, so the region must
  // lose exactly these pixels and not a whole corner.
  background.setPixel(0, 0, qRgb(255, 0, 228));
  background.setPixel(59, 39, qRgb(255, 0, 228));
  const QString path = dir.path() + u"/back.bmp"_s;
  ASSERT_TRUE(background.save(path, "BMP"));
  BitmapDialog dialog;
  ASSERT_TRUE(dialog.Create(400));
  dialog.SetWindowSize(path, TRUE);
  CRect window;
  dialog.GetWindowRect(&window);
  EXPECT_EQ(window.Size(), CSize(60, 40));
  // A picture loaded from a file sets the id to -1; after a failed load it stays 1, as the next
  // test shows.
  EXPECT_EQ(dialog.m_nBkBmpID, -1);
  const QImage picture = dialogs_test::grabOf(dialog);  // the first paint shapes the window
  EXPECT_EQ(dialogs_test::pixelAt(picture, 30, 30), RGB(220, 230, 240));
  const QRegion& region = dialog.GetWindowRegion();
  EXPECT_FALSE(region.contains(QPoint(0, 0)));
  EXPECT_FALSE(region.contains(QPoint(59, 39)));
  EXPECT_TRUE(region.contains(QPoint(1, 0)));
  // The paint clears the flag once the region has been built.
  EXPECT_FALSE(dialog.m_bNeedRgn);
}

TEST(MyBaseDlg, MissingBackgroundLeavesSizeAndShape) {
  QTemporaryDir dir;
  BitmapDialog dialog;
  ASSERT_TRUE(dialog.Create(400));
  dialog.SetWindowSize(dir.path() + u"/missing.bmp"_s, TRUE);
  EXPECT_TRUE(dialog.m_hBkBmp.IsNull());
  EXPECT_EQ(dialog.m_nBkBmpID, 1);
  CRect window;
  dialog.GetWindowRect(&window);
  EXPECT_EQ(window.Size(), CSize(300, 200));
  EXPECT_FALSE(dialogs_test::grabOf(dialog).isNull());
  // An empty region means that no shape was set, not that the window has no visible pixels.
  EXPECT_TRUE(dialog.GetWindowRegion().isEmpty());
}

TEST(MyBaseDlg, VerificationCodeIsSixRandomDigits) {
  QSet<QString> seen;
  for (int i = 0; i < 20; ++i) {
    const QString code = CMyBaseDlg::CodeBuilder();
    ASSERT_EQ(code.size(), 6);
    for (const QChar c : code) EXPECT_TRUE(c >= u'0' && c <= u'9') << code.toStdString();
    seen.insert(code);
  }
  // Codes drawn within the same second differ (a time-seeded generator repeats them).
  EXPECT_GT(seen.size(), 1);
}

TEST(MyBaseDlg, LoadButtonSetsNoTip) {
  BitmapDialog dialog;
  ASSERT_TRUE(dialog.Create(400));
  CButtonEx button;
  const int ids[3] = {1, 2, 3};
  EXPECT_TRUE(dialog.LoadButton(&button, ids, 900, u"tip"_s));
  EXPECT_EQ(dialog.GetDlgItem(900), &button);
  // The tip text is accepted, but no tool is registered for it.
  EXPECT_EQ(button.GetToolTipCtrl().GetToolCount(), 0);
}

}  // namespace
