/*
 * Checks how a list cell's text is matched against the typed text and how the row is then drawn.
 * The matching is a plain function tested by a table. The drawing tests go through drawRow, which
 * rebuilds a one-row list, calls DrawItem on an image and returns the first cell for its pixels to
 * be counted. The last test hands a header notification straight to OnNotify.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "fixture.h"
#include "port/ui/commctrl.h"
#include "port/ui/gdi.h"
#include "widgetry/search_list_ctrl.h"

using namespace widgetry_test;

namespace {

TEST(SpaceTolerantMatchTest, Table) {
  struct Case {
    const char16_t* text;
    const char16_t* pattern;
    // The stretch of the text that matched, with the spaces inside it; empty when nothing matched.
    const char16_t* piece;
  };
  // Spaces in the text are skipped while comparing but kept in the piece: "6 00 000" against "600"
  // gives "6 00". Other characters in between break the match, as in "6x0", and a text that ends
  // before the pattern does gives nothing.
  const Case cases[] = {
      {u"6 00 000", u"600", u"6 00"}, {u"600000", u"000", u"000"}, {u"000001", u"PA", u""},
      {u"6 0", u"60", u"6 0"},        {u"abc", u"", u""},          {u"a  b", u"ab", u"a  b"},
      {u" 6 0", u"60", u" 6 0"},      {u"6x0", u"60", u""},        {u"60", u"600", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(widgetry::SpaceTolerantMatch(QString::fromUtf16(c.text), QString::fromUtf16(c.pattern)),
              QString::fromUtf16(c.piece))
        << QString::fromUtf16(c.text).toStdString() << " / " << QString::fromUtf16(c.pattern).toStdString();
}

// Counts pixels close to the colour.
int countColour(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Smoothed text has few pixels of the exact colour, hence the tolerance. For (228, 35, 35)
      // it also takes pure red, which is off by 27, 35 and 35, so a separator line would be
      // counted as well.
      if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
          std::abs(c.blue() - colour.blue()) < 40)
        ++count;
    }
  return count;
}

class SearchListCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, u"Host"_s, {}, WS_POPUP, CRect(0, 0, 260, 120), nullptr, 0));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_OWNERDRAWFIXED | LVS_SINGLESEL | LVS_REPORT,
                            CRect(1, 1, 259, 119), &parent, 34310));
    for (int i = 0; i < 3; ++i) (void)list.InsertColumn(i, u"列"_s, LVCFMT_CENTER, 80);
  }
  // The first cell of a one-row list drawn with the highlight.
  QImage drawRow(const QString& code, const QString& highlight, DWORD lastOwn = 0, bool selected = false) {
    list.DeleteAllItems();
    const int row = list.InsertItem(0, code);
    (void)list.SetItemData(row, 7);
    list.SetHighlithText(highlight);
    // The row's data is 7, so a lastOwn of 7 draws the separator under it, and the default 0 keeps
    // it out of the red counts.
    list.SetLastInSelf(lastOwn);
    RECT bounds{};
    (void)list.GetItemRect(0, &bounds, LVIR_BOUNDS);
    QImage image(300, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    CDC dc(&image);
    DRAWITEMSTRUCT item;
    item.itemID = 0;
    item.itemState = selected ? ODS_SELECTED : 0;
    item.hDC = &dc;
    item.rcItem = bounds;
    list.DrawItem(&item);
    // Cutting at the row's own corner makes pixel positions in the result relative to the row; 80
    // is the first column's width.
    return image.copy(bounds.left, bounds.top, 80, bounds.bottom - bounds.top);
  }

  CWnd parent;
  CSearchListCtrl list;
};

TEST_F(SearchListCtrlTest, TheMatchIsRedOnlyWhereTheTextMatches) {
  const QColor red(228, 35, 35);
  EXPECT_GT(countColour(drawRow(u"600000"_s, u"000"_s), red), 5);
  EXPECT_GT(countColour(drawRow(u"6 00 000"_s, u"600"_s), red), 5);
  EXPECT_EQ(countColour(drawRow(u"000001"_s, u"PA"_s), red), 0);
  EXPECT_EQ(countColour(drawRow(u"600000"_s, QString()), red), 0);
  // The own stocks' separator: a red line 3 pixels above the row's bottom.
  const QImage marked = drawRow(u"600000"_s, QString(), 7);
  EXPECT_EQ(marked.pixelColor(40, marked.height() - 3), QColor(255, 0, 0));
  EXPECT_NE(drawRow(u"600000"_s, QString(), 8).pixelColor(40, marked.height() - 3), QColor(255, 0, 0));
}

// The selected row lies on the skin's light row picture: its text is as dark as any other's,
// so a single hit, selected at once, can be read.
TEST_F(SearchListCtrlTest, TheSelectedRowsTextIsDark) {
  list.InitCtrl();
  const QColor plain(9, 22, 47);
  EXPECT_GT(countColour(drawRow(u"600036"_s, QString(), 0, true), plain), 5);
  // "ZSYH" does not occur in the code, so the text stays in the plain colour although a highlight
  // is set.
  EXPECT_GT(countColour(drawRow(u"600036"_s, u"ZSYH"_s, 0, true), plain), 5);
}

TEST_F(SearchListCtrlTest, HeaderDividersDoNotResize) {
  NMHDR header;
  header.code = HDN_BEGINTRACKW;
  LRESULT result = 0;
  // A nonzero result for this notification tells the header control not to start dragging the
  // divider.
  EXPECT_TRUE(list.OnNotify(0, reinterpret_cast<LPARAM>(&header), &result));
  EXPECT_EQ(result, 1);
}

}  // namespace
