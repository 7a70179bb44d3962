// The module's small parts: the flat list header and the number text.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "module/my_header_ctrl.h"
#include "module/talkpane_util.h"
#include "testing/ui/recording_window.h"

using namespace Qt::StringLiterals;

namespace {

// COLORREF keeps red in its lowest byte while QRgb keeps blue there, so the channels are moved one
// by one. Pure red 0x0000FF becomes 0xFFFF0000, with the full alpha that an opaque ARGB32 pixel
// has.
QRgb rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

class HeaderTest : public ::testing::Test {
 protected:
  // Three columns of 100 pixels fill the 300 pixel strip, which puts the first divider at x = 100.
  void SetUp() override {
    ASSERT_TRUE(header.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 20}, &parent, 7));
    for (const QString& text : {u"Code"_s, u"Name"_s, u"Change"_s}) {
      HDITEMW item;
      item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
      item.fmt = HDF_LEFT | HDF_STRING;
      item.cxy = 100;
      item.pszText = reinterpret_cast<LPWSTR>(const_cast<ushort*>(text.utf16()));
      ASSERT_GE(header.InsertItem(header.GetItemCount(), &item), 0);
    }
  }

  // Declared before the header so that it is destroyed after its child.
  testing_ui::RecordingWindow parent{{WM_NOTIFY}};
  CMyHeaderCtrl header;
};

TEST_F(HeaderTest, ShowsAPlainStripWhateverItemsItHolds) {
  const QImage image = header.Widget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(image.isNull());
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y) ASSERT_EQ(image.pixel(x, y), rgb(CMyHeaderCtrl::kFace)) << x << "," << y;
}

TEST_F(HeaderTest, ClicksAndDividerDragsChangeNothing) {
  // A press on the first divider and a drag to the right.
  QTest::mousePress(header.Widget(), Qt::LeftButton, {}, QPoint(100, 10));
  // In a header that can be resized, this move of 60 pixels would widen the first column from 100
  // to 160.
  QTest::mouseMove(header.Widget(), QPoint(160, 10));
  QTest::mouseRelease(header.Widget(), Qt::LeftButton, {}, QPoint(160, 10));
  QTest::mouseClick(header.Widget(), Qt::LeftButton, {}, QPoint(50, 10));
  HDITEMW item;
  item.mask = HDI_WIDTH;
  ASSERT_TRUE(header.GetItem(0, &item));
  EXPECT_EQ(item.cxy, 100);
  EXPECT_TRUE(parent.messages.empty());
}

TEST(TalkpaneHelpers, NumbersAreUnsignedText) {
  // The last two values do not fit a signed 32-bit number: read as signed they would print as
  // -2147483648 and -1.
  const std::pair<DWORD, QString> rows[] = {
      {0, u"0"_s}, {2147483647u, u"2147483647"_s}, {2147483648u, u"2147483648"_s}, {4294967295u, u"4294967295"_s}};
  for (const auto& [value, text] : rows) EXPECT_EQ(talkpane::NumberText(value), text);
}

}  // namespace
