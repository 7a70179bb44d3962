/*
 * Covers what the list shows around its rows: the tip over a truncated label, the delayed
 * application tip, the scroll bar, the background picture and item images. Tests move the mouse or
 * send window messages, then check tip windows, scroll positions and grabbed pixels. The fixture
 * provides an active host window and fills lists so that only the first cell of row 1 is too long
 * for its column. Scrolling is tested both ways, from the bar to the list and from the list to the
 * bar.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "lists_support.h"
#include "lookkit/list_ctrl_ex.h"
#include "lookkit/list_tip_window.h"
#include "port/ui/gdi.h"
#include "port/ui/header_ctrl.h"
#include "port/ui/image_list.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"

using lists_test::rgbOf;

namespace {

// Gives every sub-item an application tip.
class TipList : public CListCtrlEx {
 public:
  // Puts the item and sub-item into the text, so a test can tell which cell the list asked about.
  QString GetToolTip(int item, int subItem, UINT, BOOL&) override {
    return QStringLiteral("tip %1,%2").arg(item).arg(subItem);
  }
};

class ListTipsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
    parent.Widget()->activateWindow();
    // Window activation arrives through the event loop, so the tests wait until it has happened.
    ASSERT_TRUE(testing_support::runUntil([] { return QApplication::activeWindow() != nullptr; }));
  }
  void fill(CListCtrlEx& list, int rows) {
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 380, 280}, &parent, 5));
    list.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 60);
    list.InsertColumn(1, QStringLiteral("Note"), LVCFMT_LEFT, 200);
    for (int i = 0; i < rows; ++i) {
      // Row 1 gets a name that cannot fit the 60 pixel column. The other names, and "short" in the
      // 200 pixel column, do fit.
      list.InsertItem(i, i == 1 ? QStringLiteral("a name far too long for its column") : QStringLiteral("n%1").arg(i));
      list.SetItemText(i, 1, QStringLiteral("short"));
    }
  }
  // Returns a point 10 pixels inside the label and halfway down, in list coordinates. It uses
  // EXPECT because ASSERT works only in functions that return void.
  QPoint labelPoint(CListCtrlEx& list, int item, int subItem, RECT* label = nullptr) {
    RECT r;
    EXPECT_TRUE(list.GetSubItemRect(item, subItem, LVIR_LABEL, r));
    if (label) *label = r;
    return QPoint(r.left + 10, (r.top + r.bottom) / 2);
  }
  CWnd parent;
};

TEST_F(ListTipsFixture, LabelTipCoversATruncatedCellOnly) {
  CListCtrlEx list;
  fill(list, 3);
  list.SetExtendedStyle(LVS_EX_LABELTIP);
  lookkit::ListTipWindow* tip = list.LabelTip();
  ASSERT_NE(tip, nullptr);
  RECT label;
  // Label tips need no delay: the tip must be visible right after the move.
  QTest::mouseMove(list.Widget(), labelPoint(list, 1, 0, &label));
  ASSERT_TRUE(tip->IsWindowVisible());
  EXPECT_EQ(tip->Text(), u"a name far too long for its column"_qs);
  RECT placed;
  tip->GetWindowRect(&placed);
  // GetWindowRect gave screen coordinates, so the label is converted before the two are compared.
  list.ClientToScreen(&label);
  EXPECT_EQ(placed.left, label.left);
  EXPECT_EQ(placed.top, label.top);
  // The tip starts exactly on the label and runs past its right edge, which is where the cut-off
  // text becomes readable.
  EXPECT_GT(placed.right, label.right);
  // A text that fits shows none; leaving the list drops it too.
  QTest::mouseMove(list.Widget(), labelPoint(list, 1, 1));
  EXPECT_FALSE(tip->IsWindowVisible());
  QTest::mouseMove(list.Widget(), labelPoint(list, 1, 0));
  EXPECT_TRUE(tip->IsWindowVisible());
  list.SendMessage(WM_MOUSELEAVE);
  EXPECT_FALSE(tip->IsWindowVisible());
  EXPECT_EQ(list.TipItem(), -1);
}

TEST_F(ListTipsFixture, ApplicationTipWaitsForTheDelayAndPops) {
  // Declared before the list so that the list and its tips are destroyed while the manual clock
  // still exists.
  testing_support::ScopedManualClock timers;
  TipList list;
  fill(list, 3);
  list.SetExtendedStyle(LVS_EX_INFOTIP);
  // Sub-item 1 is the cell the mouse visits below.
  list.EnableSubItemTips(1);
  lookkit::ListTipWindow* tip = list.ApplicationTip();
  ASSERT_NE(tip, nullptr);
  QTest::mouseMove(list.Widget(), labelPoint(list, 2, 1));
  EXPECT_FALSE(tip->IsWindowVisible());
  // One step before the delay ends nothing may show; the next step of 1 completes it.
  timers->advance(lookkit::ListTipWindow::kInitialDelay - 1);
  EXPECT_FALSE(tip->IsWindowVisible());
  timers->advance(1);
  ASSERT_TRUE(tip->IsWindowVisible());
  EXPECT_EQ(tip->Text(), u"tip 2,1"_qs);
  // The application tip must not share the screen with the label tip.
  EXPECT_EQ(list.LabelTip()->IsWindowVisible(), FALSE);
  // The mouse has not moved, so it is the display time alone that takes the tip away.
  timers->advance(lookkit::ListTipWindow::kAutoPop);
  EXPECT_FALSE(tip->IsWindowVisible());
  // Another sub-item starts over with its own text; a sort forgets the tip.
  QTest::mouseMove(list.Widget(), labelPoint(list, 0, 1));
  timers->advance(lookkit::ListTipWindow::kInitialDelay);
  EXPECT_EQ(tip->Text(), u"tip 0,1"_qs);
  // The comparison calls every pair equal, so it asks for no reordering; the call to sort is
  // enough to drop the tip.
  list.SortItems([](LPARAM, LPARAM, LPARAM) { return 0; }, 0);
  EXPECT_FALSE(tip->IsWindowVisible());
  EXPECT_EQ(list.TipItem(), -1);
}

TEST_F(ListTipsFixture, ScrollBarAppearsWithOverflowAndScrollsTheRows) {
  CListCtrlEx list;
  fill(list, 4);
  QScrollBar* bar = list.GetVerticalScrollBar();
  ASSERT_NE(bar, nullptr);
  // Four rows fit into the height of 280, so the bar exists but stays hidden.
  EXPECT_TRUE(bar->isHidden());
  for (int i = 4; i < 40; ++i) list.InsertItem(i, QStringLiteral("n%1").arg(i));
  ASSERT_FALSE(bar->isHidden());
  EXPECT_EQ(bar->width(), 14);
  // QRect::right() is left + width - 1, so a bar flush with the edge of the 380 wide list gives
  // 379.
  EXPECT_EQ(bar->geometry().right(), 379);
  // The header ends where the bar begins.
  RECT header;
  list.GetHeaderCtrl()->GetWindowRect(&header);
  list.ScreenToClient(&header);
  // RECT.right lies one past the last pixel, so the header ends at 366, exactly where the 14 wide
  // bar starts.
  EXPECT_EQ(header.right, 380 - 14);
  const int page = list.GetCountPerPage();
  // The last scroll position puts row 39 at the bottom of the page, so the top index can go no
  // further than 40 - page.
  EXPECT_EQ(bar->maximum(), 40 - page);

  // The down arrow, the track below the thumb, and the bar following the wheel.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(7, bar->height() - 3));
  // The click 3 pixels above the bar's lower end hits the arrow and moves one row.
  EXPECT_EQ(list.GetTopIndex(), 1);
  EXPECT_EQ(bar->value(), 1);
  // 30 pixels above the end lies the track below the thumb; a click there adds a whole page to the
  // current top index of 1.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(7, bar->height() - 30));
  EXPECT_EQ(list.GetTopIndex(), 1 + page);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(list.GetTopIndex(), 40 - page);
  // Now the list is scrolled by message, and the bar has to follow.
  list.SendMessage(WM_VSCROLL, SB_TOP);
  EXPECT_EQ(bar->value(), 0);

  // Without overflow the bar goes and the rows come back to the top.
  list.SendMessage(WM_VSCROLL, SB_BOTTOM);
  while (list.GetItemCount() > 3) list.DeleteItem(list.GetItemCount() - 1);
  // The list was scrolled to the bottom before the rows went, so it must also reset its top index
  // and not just hide the bar.
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(list.GetTopIndex(), 0);
}

TEST_F(ListTipsFixture, BackgroundPictureShowsThroughAndGivesTheColourBack) {
  QTemporaryDir dir;
  QImage picture(40, 40, QImage::Format_RGB32);
  picture.fill(QColor(10, 120, 30));
  const QString file = dir.filePath(QStringLiteral("back.png"));
  ASSERT_TRUE(picture.save(file));
  CListCtrlEx list;
  fill(list, 3);
  list.SetBkColor(RGB(240, 240, 200));
  // Must stay alive and unchanged until the message has been handled, because pszImage points into
  // this string's buffer.
  QString path = file;
  LVBKIMAGEW image;
  image.ulFlags = LVBKIF_SOURCE_URL | LVBKIF_STYLE_TILE;
  image.pszImage = const_cast<LPWSTR>(reinterpret_cast<const char16_t*>(path.utf16()));
  ASSERT_EQ(list.SendMessage(LVM_SETBKIMAGEW, 0, reinterpret_cast<LPARAM>(&image)), 1);
  // Under a picture the list reports no colour of its own, although one was set before.
  EXPECT_EQ(list.GetBkColor(), CLR_NONE);
  RECT cell;
  ASSERT_TRUE(list.GetSubItemRect(0, 1, LVIR_BOUNDS, cell));
  QImage shown = list.Widget()->grab().toImage();
  // Near the right edge of a 200 wide cell that holds only "short", so no text covers the picture
  // here.
  EXPECT_EQ(shown.pixel(cell.right - 3, cell.top + 1), qRgb(10, 120, 30));
  // The columns end at x 260 and three rows end well above y 250, so this point tests the empty
  // area of the list.
  EXPECT_EQ(shown.pixel(300, 250), qRgb(10, 120, 30));
  // A colour given under the picture waits for the picture to go.
  list.SetBkColor(RGB(200, 220, 250));
  EXPECT_EQ(list.GetBkColor(), CLR_NONE);
  LVBKIMAGEW none;
  EXPECT_EQ(list.SendMessage(LVM_SETBKIMAGEW, 0, reinterpret_cast<LPARAM>(&none)), 0);
  // The colour given while the picture was shown takes effect now, not the one set before the
  // picture.
  EXPECT_EQ(list.GetBkColor(), RGB(200, 220, 250));
  shown = list.Widget()->grab().toImage();
  EXPECT_EQ(shown.pixel(300, 250), rgbOf(RGB(200, 220, 250)));
  // A picture that cannot be read changes nothing.
  QString missing = dir.filePath(QStringLiteral("missing.png"));
  image.pszImage = const_cast<LPWSTR>(reinterpret_cast<const char16_t*>(missing.utf16()));
  // Removing a picture returned 0 as well, so 0 alone does not tell a failed load from a removal;
  // the colour check completes the test.
  EXPECT_EQ(list.SendMessage(LVM_SETBKIMAGEW, 0, reinterpret_cast<LPARAM>(&image)), 0);
  EXPECT_EQ(list.GetBkColor(), RGB(200, 220, 250));
}

TEST_F(ListTipsFixture, IconAreaIsRedrawnAfterEachCellWithImageZero) {
  CImageList images;
  images.Create(16, 16, ILC_COLOR24, 1, 0);
  CBitmap square;
  square.CreateBitmap(16, 16, RGB(200, 30, 30));
  images.Add(&square, CLR_NONE);
  // Declared after the image list it uses, so it is destroyed first.
  CListCtrlEx list;
  fill(list, 2);
  list.SetImageList(&images, LVSIL_SMALL);
  LVITEMW item;
  // Only the image is marked as valid, so the item's text is left alone.
  item.mask = LVIF_IMAGE;
  item.iItem = 0;
  item.iImage = 0;
  ASSERT_TRUE(list.SetItem(&item));
  RECT icon;
  ASSERT_TRUE(list.GetItemRect(0, &icon, LVIR_ICON));
  const QImage shown = list.Widget()->grab().toImage();
  // The icon is 16 wide, so 8 pixels from its left edge, at half height, is the middle of the red
  // square.
  EXPECT_EQ(shown.pixel(icon.left + 8, (icon.top + icon.bottom) / 2), qRgb(200, 30, 30));
  // Detaches the local image list before the test ends.
  list.SetImageList(nullptr, LVSIL_SMALL);
}

}  // namespace
