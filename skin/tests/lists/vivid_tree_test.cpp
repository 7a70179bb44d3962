/*
 * Drives a VividTree with mouse events and checks both its item states and the pixels it paints.
 * Each test builds its own tree under the fixture's host window, asks GetItemRect where an item's
 * text lies, and derives the click and sample points from that rectangle. Colours are compared
 * exactly against two constants, so a change of the tree's palette must be made here too.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "lookkit/vivid_tree.h"

namespace {

constexpr QRgb kBand = qRgb(69, 164, 212);
constexpr QRgb kBackground = qRgb(240, 250, 252);

class TreeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
  }
  // Samples 10 pixels right of the text at half its height, clear of the letters, so a match means
  // that the band runs on past the text. The rectangle must be the text's own and still current,
  // because expanding or collapsing moves the rows below.
  bool bandIn(const QImage& image, const RECT& text) {
    return image.pixel(text.right + 10, (text.top + text.bottom) / 2) == kBand;
  }
  CWnd parent;
};

TEST_F(TreeFixture, ExpandSelectAndTheSelectionBand) {
  VividTree tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, RECT{0, 0, 280, 180}, &parent, 3));
  const HTREEITEM group = tree.InsertItem(QStringLiteral("Group"));
  const HTREEITEM leaf = tree.InsertItem(QStringLiteral("Leaf"), group);
  const HTREEITEM lone = tree.InsertItem(QStringLiteral("Lone"));
  EXPECT_FALSE(tree.ItemIsVisible(leaf));
  ASSERT_TRUE(tree.Expand(group, TVE_EXPAND));
  EXPECT_TRUE(tree.ItemIsVisible(leaf));
  // After the last visible child comes the next item one level up.
  EXPECT_EQ(tree.GetNextVisibleItem(leaf), lone);

  RECT text;
  ASSERT_TRUE(tree.GetItemRect(leaf, &text, TRUE));
  QTest::mouseClick(tree.Widget(), Qt::LeftButton, {}, QPoint(text.left + 2, (text.top + text.bottom) / 2));
  EXPECT_EQ(tree.GetSelectedItem(), leaf);

  // Without focus the band shows only with TVS_SHOWSELALWAYS.
  tree.Widget()->clearFocus();
  // ModifyStyle takes the bits to remove first and the bits to add second; the call below swaps
  // them to take the style off again.
  tree.ModifyStyle(0, TVS_SHOWSELALWAYS);
  EXPECT_TRUE(bandIn(tree.Widget()->grab().toImage(), text));
  tree.ModifyStyle(TVS_SHOWSELALWAYS, 0);
  EXPECT_FALSE(bandIn(tree.Widget()->grab().toImage(), text));
  EXPECT_EQ(tree.Widget()->grab().toImage().pixel(270, 170), kBackground);

  // A double click collapses the group again.
  RECT groupText;
  tree.GetItemRect(group, &groupText, TRUE);
  QTest::mouseDClick(tree.Widget(), Qt::LeftButton, {},
                     QPoint(groupText.left + 2, (groupText.top + groupText.bottom) / 2));
  EXPECT_FALSE(tree.GetItemState(group, TVIS_EXPANDED));
}

TEST_F(TreeFixture, LeafWithoutImageListHasNoIcon) {
  VividTree tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_LINESATROOT, RECT{0, 0, 280, 180}, &parent, 3));
  const HTREEITEM group = tree.InsertItem(QStringLiteral("Group"));
  const HTREEITEM leaf = tree.InsertItem(QStringLiteral("Leaf"), group);
  tree.Expand(group, TVE_EXPAND);
  EXPECT_EQ(tree.GetItemIcon(leaf), nullptr);
  RECT text;
  tree.GetItemRect(leaf, &text, TRUE);
  const QImage image = tree.Widget()->grab().toImage();
  // Scans one line of pixels, 8 below the row's top, over the 16 columns from text.left - 29 to
  // text.left - 14. The lower bound stops at 0 because the image has no pixels left of its edge.
  for (int x = std::max<int>(0, text.left - 29); x < text.left - 13; ++x)
    EXPECT_EQ(image.pixel(x, text.top + 8), kBackground);
}

}  // namespace

namespace {

// The group pictures lie inside the tree (without an image list too) and one click on a
// picture opens or closes its group.
TEST_F(TreeFixture, GroupPicturesSitInsideTheTreeAndOneClickTogglesThem) {
  VividTree tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, RECT{0, 0, 280, 180}, &parent, 3));
  const HTREEITEM group = tree.InsertItem(QStringLiteral("Group"));
  tree.InsertItem(QStringLiteral("Leaf"), group);
  RECT text;
  ASSERT_TRUE(tree.GetItemRect(group, &text, TRUE));
  const QPoint picture(text.left - 29 + 4, text.top + 3 + 4);  // the middle of the 9 x 9 picture
  // The picture starts 29 pixels left of the text. A negative value would put part of it outside
  // the tree, where it could not be seen or clicked.
  EXPECT_GE(text.left - 29, 0);
  // The same point serves for both clicks: the leaf opens below the group, so the group's own row
  // does not move.
  QTest::mouseClick(tree.Widget(), Qt::LeftButton, {}, picture);
  EXPECT_TRUE(tree.GetItemState(group, TVIS_EXPANDED));
  QTest::mouseClick(tree.Widget(), Qt::LeftButton, {}, QPoint(270, 170));  // elsewhere: no double click
  QTest::mouseClick(tree.Widget(), Qt::LeftButton, {}, picture);
  EXPECT_FALSE(tree.GetItemState(group, TVIS_EXPANDED));
}

}  // namespace
