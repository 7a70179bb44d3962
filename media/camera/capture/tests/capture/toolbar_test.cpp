// The toolbar's tools and the drawing-options panel: toggling, colours, the font-size list.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "capture/capture_toolbar.h"
#include "capture/picture_file.h"
#include "capture/text_entry_edit.h"
#include "capture_fixture.h"

using namespace camera;
using namespace Qt::StringLiterals;

namespace {

// A size counts only once its comma is read, so "8,9,10" yields 8 and 9 and drops the unfinished
// 10, and "12" alone yields nothing.
TEST(FontSizes, EachSizeEndsWithAComma) {
  struct Case {
    QString text;
    QStringList sizes;
  };
  const Case cases[] = {
      {u"8,9,10,"_s, {u"8"_s, u"9"_s, u"10"_s}}, {u"8,9,10"_s, {u"8"_s, u"9"_s}}, {u"12"_s, {}}, {QString(), {}}};
  for (const Case& c : cases) EXPECT_EQ(ParseFontSizes(c.text), c.sizes) << c.text.toStdString();
}

TEST(TextBox, KeptInsideTheSelection) {
  const CRect bounds(10, 10, 110, 60);
  struct Case {
    CRect box, expected;
  };
  // The box is shifted, never shrunk: {100, 50, 140, 70} overshoots the right edge by 30 and the
  // bottom by 10, so it moves to {70, 40, 110, 60} and stays 40 x 20.
  const Case cases[] = {
      {{20, 20, 60, 40}, {20, 20, 60, 40}},     // inside: unchanged
      {{100, 50, 140, 70}, {70, 40, 110, 60}},  // against the lower-right corner
      {{0, 0, 40, 20}, {10, 10, 50, 30}},       // past the top-left
      {{0, 0, 150, 90}, {-40, -30, 110, 60}},   // larger: right and bottom edges win
  };
  for (const Case& c : cases) EXPECT_EQ(KeptInside(c.box, bounds), c.expected);
  // Empty bounds leave the box where it was, even at negative coordinates.
  EXPECT_EQ(KeptInside(CRect(-5, -5, 5, 5), CRect()), CRect(-5, -5, 5, 5));
}

// Extensions match in any letter case, and an unknown or empty one falls back to BMP.
TEST(PictureFile, FormatsAndFolders) {
  EXPECT_EQ(FormatForExtension(u"JPEG"_s), PictureFormat::kJpeg);
  EXPECT_EQ(FormatForExtension(u"gIf"_s), PictureFormat::kGif);
  EXPECT_EQ(FormatForExtension(u"bmp"_s), PictureFormat::kBmp);
  EXPECT_EQ(FormatForExtension(u"tiff"_s), PictureFormat::kBmp);
  EXPECT_EQ(FormatForExtension(QString()), PictureFormat::kBmp);
  QTemporaryDir folder;
  QFile file(folder.filePath(u"plain"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // "Documents" is never created here: the answer rests on the part before the last separator,
  // slash or backslash, which must be an existing directory. A plain file in that place fails, and
  // so does a bare name without a parent.
  EXPECT_TRUE(FolderExists(folder.filePath(u"Documents"_s)));
  EXPECT_TRUE(FolderExists(folder.path() + u"\\Documents"_s));
  EXPECT_FALSE(FolderExists(folder.filePath(u"missing/Documents"_s)));
  EXPECT_FALSE(FolderExists(folder.filePath(u"plain/Documents"_s)));
  EXPECT_FALSE(FolderExists(u"Documents"_s));
}

// The desktop member installs itself when constructed and puts the previous one back when
// destroyed, so the replacement covers the whole test, SetUp included.
class ToolbarTest : public ::testing::Test {
 protected:
  void SetUp() override { camera_testing::SetCaptureTexts(); }
  camera_testing::FakeDesktop desktop;
};

TEST_F(ToolbarTest, ToolsToggleAndSetTheirColours) {
  camera_testing::RunCapture(camera_testing::KnownScreen(), [](CCaptureDlg& capture) {
    camera_testing::Drag(capture, QPoint(100, 40), QPoint(300, 90));
    CCaptureToolBarDlg& toolbar = capture.Toolbar();
    CDrawOptionsDlg& panel = toolbar.Panel();
    toolbar.OnToolCommand(kToolRectangle);
    EXPECT_EQ(capture.DrawingTool(), kRectangleTool);
    EXPECT_EQ(toolbar.GetCurrentColour(), RGB(255, 0, 0));
    // Choosing the active tool again switches it off: the current tool becomes -1, the capture
    // stops drawing and the panel hides.
    toolbar.OnToolCommand(kToolRectangle);
    EXPECT_EQ(toolbar.CurrentTool(), -1);
    EXPECT_EQ(capture.DrawingTool(), kNoTool);
    EXPECT_FALSE(panel.IsWindowVisible());

    // Text starts in black although the rectangle used red, and the arrow below is red again, so
    // the colour changes with the tool. The panel's width follows too, wider or plain.
    toolbar.OnToolCommand(kToolText);
    EXPECT_EQ(capture.DrawingTool(), kTextTool);
    EXPECT_EQ(toolbar.GetCurrentColour(), RGB(0, 0, 0));
    EXPECT_EQ(panel.GetFontHeight(), -12);
    EXPECT_EQ(panel.GetTextBoxSize(), CSize(44, 20));
    CRect rect;
    panel.GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), CDrawOptionsDlg::kTextWidth);
    toolbar.OnToolCommand(kToolArrow);
    EXPECT_EQ(capture.DrawingTool(), kArrowTool);
    EXPECT_EQ(toolbar.GetCurrentColour(), RGB(255, 0, 0));
    panel.GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), CDrawOptionsDlg::kPlainWidth);

    // Index 16 is refused and must leave the red in place; 13 is accepted, and the toolbar reports
    // the panel's new colour at once.
    EXPECT_FALSE(panel.SelectColour(16));
    EXPECT_EQ(toolbar.GetCurrentColour(), RGB(255, 0, 0));
    EXPECT_TRUE(panel.SelectColour(13));
    EXPECT_EQ(toolbar.GetCurrentColour(), RGB(0, 0, 255));
  });
}

TEST_F(ToolbarTest, ClickOnACellPicksItsColour) {
  camera_testing::RunCapture(camera_testing::KnownScreen(), [](CCaptureDlg& capture) {
    camera_testing::Drag(capture, QPoint(100, 40), QPoint(300, 90));
    capture.Toolbar().OnToolCommand(kToolEllipse);
    CDrawOptionsDlg& panel = capture.Toolbar().Panel();
    // The cell's position is asked of the panel in its own coordinates, so the test does not
    // depend on the layout; three pixels in from the corner lands inside the cell.
    const CRect cell = panel.CellRect(4);
    QTest::mouseClick(panel.Widget(), Qt::LeftButton, {}, QPoint(cell.left + 3, cell.top + 3));
    EXPECT_EQ(panel.LastPicked(), 4);
    EXPECT_EQ(capture.Toolbar().GetCurrentColour(), RGB(0, 128, 0));
  });
}

TEST_F(ToolbarTest, APanelNearTheBottomOpensAboveTheToolbar) {
  camera_testing::RunCapture(camera_testing::KnownScreen(), [](CCaptureDlg& capture) {
    // The toolbar fits below (bottom 90 + 37 < 299) but the panel would not.
    camera_testing::Drag(capture, QPoint(100, 200), QPoint(300, 240));
    CCaptureToolBarDlg& toolbar = capture.Toolbar();
    CRect bar;
    toolbar.GetWindowRect(&bar);
    // With no panel open the toolbar sits 5 pixels under the selection's lower edge, 240 + 5 =
    // 245.
    EXPECT_EQ(bar.TopLeft(), CPoint(119, 245));
    toolbar.OnToolCommand(kToolRectangle);
    EXPECT_TRUE(toolbar.PlacedAbove());
    toolbar.GetWindowRect(&bar);
    // Opening the panel moves the toolbar as well: its top goes to 200 - 33 = 167, over the
    // selection's upper edge, and the panel stacks above it at 167 - 34 = 133. The left edge stays
    // at 119.
    EXPECT_EQ(bar.TopLeft(), CPoint(119, 200 - 33));
    CRect panel;
    toolbar.Panel().GetWindowRect(&panel);
    EXPECT_EQ(panel.TopLeft(), CPoint(119, 200 - 33 - 34));
  });
}

}  // namespace
