/*
 * Checks what the contact list draws and how it lays itself out, by grabbing the widget into an
 * image and probing single pixels. Painting also computes the layout: row rectangles, content
 * height, scroll position and the place of hosted windows are read after a call to picture(),
 * which therefore has to follow a change before its effect can be checked. A plain red head
 * picture lets the tests find the head by colour.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWidget>

#include "list_support.h"
#include "port/ui/gdi.h"
#include "storage/file_view.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;
using namespace list_test;

namespace {

constexpr DWORD kPainted = 55;
constexpr int kItemTop = 29;  // first row: header 2..29, then the items
constexpr int kItemLeft = 8;  // indent 6 + margin 2

// Compares channel by channel because QRgb keeps red in the high byte and COLORREF in the low one:
// 0xFDE6AB is red 0xAB, green 0xE6, blue 0xFD, a light blue.
bool near(QRgb pixel, COLORREF colour, int tolerance = 12) {
  return std::abs(qRed(pixel) - int(GetRValue(colour))) <= tolerance &&
         std::abs(qGreen(pixel) - int(GetGValue(colour))) <= tolerance &&
         std::abs(qBlue(pixel) - int(GetBValue(colour))) <= tolerance;
}
// The limits leave room for JPEG, which does not keep pure red exactly.
bool reddish(QRgb pixel) { return qRed(pixel) > 180 && qGreen(pixel) < 80 && qBlue(pixel) < 80; }

int firstRedInRow(const QImage& image, int y) {
  for (int x = 0; x < image.width(); ++x)
    if (reddish(image.pixel(x, y))) return x;
  return -1;
}
int firstRedInColumn(const QImage& image, int x) {
  for (int y = 0; y < image.height(); ++y)
    if (reddish(image.pixel(x, y))) return y;
  return -1;
}

// A red 40 × 40 head picture as system head 3, in a picture folder of the test's own.
class PaintFixture : public ::testing::Test, public ListFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"Head"_s));
    QImage head(40, 40, QImage::Format_RGB32);
    head.fill(Qt::red);
    ASSERT_TRUE(head.save(folder.filePath(u"Head/3.jpg"_s), "JPG", 100));
    ASSERT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, folder.path(), u"platformsys:"_s, 1, 0));
    testing_ui::State().contacts[kPainted] = {u"Amy"_s, 3};
  }
  // The view is created through a static call and does not end with the fixture, so it is removed
  // here, before the temporary folder is deleted.
  void TearDown() override { (void)StorageBase::FileView::DeleteFileView(u"platformsys:"_s); }

  QTemporaryDir folder;
};

TEST_F(PaintFixture, FlashingHeadMovesThroughItsOffsetsOnBlinkSteps) {
  list.AddFolder(u"A"_s, 10, 0, 1);
  list.AddItem(10, u"Amy"_s, 3, kPainted, 1, 0, 0, 0);
  QImage image = picture();
  // Row 49 and column 34 cross the middle of the head, so the first red pixel in each marks its
  // left edge (14) and top edge (30).
  EXPECT_EQ(firstRedInRow(image, kItemTop + 20), kItemLeft + 6);  // at rest
  EXPECT_EQ(firstRedInColumn(image, kItemLeft + 26), kItemTop + 1);

  list.StartItemFlash(0, 0);
  // The horizontal offset repeats after four steps, and two rounds are run. Whenever it leaves 6,
  // the head also sits one pixel lower, at 2 instead of 1.
  const int xs[] = {6, 7, 6, 5, 6, 7, 6, 5};
  for (int step = 0; step < 8; ++step) {
    SCOPED_TRACE(step);
    tagListItem& item = list.m_folders[0].items[0];
    CDC* dc = list.SelfPaintDC();
    ASSERT_NE(dc, nullptr);
    list.DrawItem(item, dc, TRUE);
    // The blink step draws over the shown picture, and a later paint shows the same.
    const QImage stepped = list.SelfPaintDC()->GetCurrentBitmap()->GetImage();
    EXPECT_EQ(firstRedInRow(stepped, kItemTop + 20), kItemLeft + xs[step]);
    // This repaint must not advance the blink, or the next step would find the head one offset too
    // far.
    image = picture();
    EXPECT_EQ(firstRedInRow(image, kItemTop + 20), kItemLeft + xs[step]);
    EXPECT_EQ(firstRedInColumn(image, kItemLeft + 26), kItemTop + (xs[step] == 6 ? 1 : 2));
  }
}

TEST_F(PaintFixture, OfflineHeadsAreGreyAndOthersInColour) {
  list.AddFolder(u"A"_s, 10, 0, 1);
  list.AddItem(10, u"Amy"_s, 3, kPainted, 1, 0, 0, 0);
  // Only 0 is drawn grey; 5 and 255 stay in colour although the sort order ranks them with
  // offline.
  for (int status : {0, 1, 2, 5, 255}) {
    SCOPED_TRACE(status);
    list.m_folders[0].items[0].status = status;
    const QRgb centre = picture().pixel(kItemLeft + 26, kItemTop + 21);
    if (status == 0) {
      EXPECT_FALSE(reddish(centre));
      EXPECT_NEAR(qRed(centre), qGreen(centre), 12);
    } else {
      EXPECT_TRUE(reddish(centre));
    }
  }
}

TEST_F(PaintFixture, HoveredAndSelectedItemsAreFilledWithTheirGradients) {
  list.AddFolder(u"A"_s, 10, 0, 1);
  list.AddItem(10, u"a"_s, -1, 5, 1, 0, 0, 0);
  list.AddItem(10, u"b"_s, -1, 6, 1, 0, 0, 0);
  // Hover and selection are set directly, so no pointer input is needed. A selection entry is a
  // pair of folder and item.
  list.m_hoverFolder = 0;
  list.m_hoverItem = 0;
  list.m_selection = {{0, 1}};
  const QImage image = picture();
  // Big heads: the band runs from 3 above the row to 4 above its end, framed in white.
  const int first = kItemTop;
  const int second = kItemTop + 48;
  EXPECT_TRUE(near(image.pixel(150, first - 2), 0xFDE6AB));
  EXPECT_TRUE(near(image.pixel(150, first + 42), 0xFFD174));
  EXPECT_TRUE(near(image.pixel(150, first - 3), RGB(255, 255, 255), 0));
  EXPECT_TRUE(near(image.pixel(150, second - 2), 0xCDF5FF));
  EXPECT_TRUE(near(image.pixel(150, second + 42), 0x8CDAFE));
  EXPECT_TRUE(near(image.pixel(150, second + 45), RGB(255, 255, 255), 0));
}

TEST_F(PaintFixture, HitTestFindsHeadersItemsAndHeads) {
  list.AddFolder(u"A"_s, 10, 0, 1);
  list.AddFolder(u"B"_s, 11, 1, 1);
  list.AddItem(10, u"a"_s, -1, 5, 1, 0, 0, 0);
  list.AddItem(10, u"b"_s, -1, 6, 1, 0, 0, 0);
  list.AddItem(11, u"c"_s, -1, 7, 1, 0, 0, 0);
  (void)picture();
  // Points are moved down by 4 before the test; header A 2..29, items 29..77 and 77..125,
  // header B 125..152, its row collapsed.
  struct Case {
    int x, y;
    int folder, item;
    bool onHead;
  };
  // With the shift of 4, y 24 becomes 28 and is still header A, while 25 becomes 29, the first
  // item. The head reacts from x 10 to 49. At x 5 an item row is missed altogether, though a
  // header is hit even at x 0.
  const Case cases[] = {
      {100, 0, 0, -1, false}, {0, 10, 0, -1, false},    {100, 24, 0, -1, false},   {100, 25, 0, 0, false},
      {10, 40, 0, 0, true},   {49, 40, 0, 0, true},     {50, 40, 0, 0, false},     {9, 40, 0, 0, false},
      {100, 73, 0, 1, false}, {100, 125, 1, -1, false}, {100, 150, -1, -1, false}, {5, 40, -1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ',' << c.y);
    // Starting values that no case expects together show that HitTest writes its outputs even on a
    // miss.
    int folder = 9, item = 9;
    bool onHead = true;
    list.HitTest(POINT{c.x, c.y}, folder, item, onHead);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(item, c.item);
    EXPECT_EQ(onHead, c.onHead);
  }
}

TEST_F(PaintFixture, CollapsedFlashingHeaderBlinksInItsBand) {
  list.AddFolder(u"A"_s, 10, 1, 1);
  list.AddItem(10, u"a"_s, -1, 5, 1, 0, 0, 0);
  EXPECT_TRUE(near(picture().pixel(150, 10), RGB(255, 255, 255), 0));
  list.StartItemFlash(0, 0);
  EXPECT_TRUE(near(picture().pixel(150, 10), 0xF9F5E1, 0));
  tagListFolder& row = list.m_folders[0];
  // TRUE makes this draw a blink step, which flips blinkToggle; two steps bring it back to 0.
  list.DrawFolderHeader(row, list.SelfPaintDC(), 0, TRUE);
  EXPECT_EQ(row.blinkToggle, 1);
  list.DrawFolderHeader(row, list.SelfPaintDC(), 0, TRUE);
  EXPECT_EQ(row.blinkToggle, 0);
  list.StopItemFlash(0, 0);
  EXPECT_TRUE(near(picture().pixel(150, 10), RGB(255, 255, 255), 0));
}

TEST_F(PaintFixture, HostedWindowFollowsItsRowAndHidesWhenCollapsed) {
  CWnd hosted;
  ASSERT_TRUE(hosted.CreateEx(0, u"Hosted"_s, {}, WS_CHILD, CRect(0, 0, 50, 60), &list, 1));
  list.AddFolder(u"Recent"_s, 30, 0, 1, &hosted);
  (void)picture();
  EXPECT_FALSE(hosted.Widget()->isHidden());
  CRect where;
  hosted.GetWindowRect(&where);
  list.ScreenToClient(&where);
  // The window starts at 2 + 23 = 25 and keeps its height of 60, while its width is stretched from
  // 50 to that of the list.
  EXPECT_EQ(where, CRect(0, 25, kWidth, 85));  // below a 23-pixel header
  list.m_folders[0].collapsed = 1;
  (void)picture();
  EXPECT_TRUE(hosted.Widget()->isHidden());
  list.m_folders[0].collapsed = 0;
  (void)picture();
  EXPECT_FALSE(hosted.Widget()->isHidden());
  hosted.DestroyWindow();
}

TEST_F(PaintFixture, HiddenHeadersLetItemsStartAtTheTop) {
  list.AddFolder(u"A"_s, 10, 0, 1);
  list.AddItem(10, u"a"_s, -1, 5, 1, 0, 0, 0);
  list.m_showHeaders = 0;
  (void)picture();
  // Without headers the item takes the place where the first header would begin.
  EXPECT_EQ(list.m_folders[0].items[0].rowRect.top, 2);
  EXPECT_TRUE(list.m_folders[0].headerRect.IsRectEmpty());
}

TEST_F(PaintFixture, LongContentShowsTheBarAndScrollsIntoView) {
  list.AddFolder(u"A"_s, 10, 0, 1);
  for (DWORD id = 1; id <= 10; ++id) list.AddItem(10, QString::number(id), -1, id, 1, 0, 0, 0);
  (void)picture();
  EXPECT_EQ(list.m_contentHeight, 27 + 10 * 48);
  EXPECT_FALSE(list.GetScrollBar()->isHidden());
  EXPECT_EQ(list.ClientWidth(), kWidth - CContactListCtrl::kScrollBarWidth);
  // The request is a pair of folder and item and is used up by one paint. The content is 507 high,
  // so the offset stops at 507 - 300 = 207.
  list.m_scrollIntoView = {0, 9};
  (void)picture();
  EXPECT_EQ(list.m_scrollOffset, list.m_contentHeight - kHeight);  // limited to the last page
  EXPECT_EQ(list.GetScrollBar()->value(), list.m_scrollOffset);
  EXPECT_EQ(list.m_scrollIntoView, std::pair(-1, -1));
}

TEST_F(PaintFixture, BarShowsOnlyWhenContentExceedsThePageByMoreThanOnePixel) {
  CWnd hosted;
  ASSERT_TRUE(hosted.CreateEx(0, u"Hosted"_s, {}, WS_CHILD, CRect(0, 0, 50, 10), &list, 1));
  list.AddFolder(u"Recent"_s, 30, 0, 1, &hosted);
  struct Case {
    int windowHeight;  // content = 27 for the header + the window
    bool shown;
  };
  // 273 gives 27 + 273 = 300, exactly the page, and 274 exceeds it by the one tolerated pixel. 275
  // gives 302, so the bar appears with a maximum of 2.
  for (const Case c : {Case{200, false}, Case{273, false}, Case{274, false}, Case{275, true}, Case{400, true}}) {
    SCOPED_TRACE(c.windowHeight);
    hosted.MoveWindow(0, 0, 50, c.windowHeight);
    (void)picture();
    EXPECT_EQ(list.m_contentHeight, std::max(kHeight, 27 + c.windowHeight));
    EXPECT_EQ(!list.GetScrollBar()->isHidden(), c.shown);
    if (c.shown) {
      EXPECT_EQ(list.GetScrollBar()->maximum(), list.m_contentHeight - kHeight);
    }
  }
  // The window is still 400 high from the last case, so the mode alone hides the bar and holds the
  // content height at the page.
  list.m_listMode = CContactListCtrl::kRecentMode;  // the parent scrolls a recent list
  (void)picture();
  EXPECT_TRUE(list.GetScrollBar()->isHidden());
  EXPECT_EQ(list.m_contentHeight, kHeight);
  hosted.DestroyWindow();
}

}  // namespace
