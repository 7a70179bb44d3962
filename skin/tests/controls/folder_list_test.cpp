/*
 * Exercises a folder list control through synthetic mouse input and rendered pixels. The fixture
 * builds a list with one folder and three items under a message-recording parent and renders it
 * once before each test, since the tests click by position and read item rectangles. Results are
 * then read back from item state, from the parent's callback and from grabbed images.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "controls_support.h"
#include "lookkit/folder_list.h"

using namespace controls_test;

namespace {

class FolderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(list.Create({}, WS_CHILD | WS_VISIBLE, RECT{0, 0, 120, 200}, &parent, 31));
    const int folder = list.AddFolder(QStringLiteral("pages"), 0);
    for (const char* name : {"a", "b", "c"}) list.AddItem(QString::fromLatin1(name), folder, QString());
    list.SetItemData(2, 0xC0FFEE);
    grab(list);  // lays the items out
  }
  // x = 30 lies inside the items' span of 2 to 116, so y alone picks the item: 60 falls in 52..78,
  // which is item 2.
  void click(int y) { QTest::mouseClick(list.Widget(), Qt::LeftButton, {}, QPoint(30, y)); }

  RecordingParent parent;
  CFolderList list;
};

TEST_F(FolderFixture, ItemsLieFromTheTopAndAClickSelectsBeforeTheParentHears) {
  EXPECT_EQ(CRect(list.GetItem(0)->rect), CRect(2, 0, 116, 26));
  EXPECT_EQ(CRect(list.GetItem(2)->rect), CRect(2, 52, 116, 78));
  // Neither an index nor the -1 used for no selection, so the later check fails if no BN_CLICKED
  // arrives.
  int selectedWhenClicked = -2;
  parent.onMessage = [&](UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && HIWORD(DWORD(wParam)) == BN_CLICKED) selectedWhenClicked = list.GetCurSel();
  };
  click(60);
  EXPECT_EQ(list.GetCurSel(), 2);
  EXPECT_EQ(selectedWhenClicked, 2);
  EXPECT_EQ(list.GetItemData(list.GetCurSel()), 0xC0FFEEu);
  EXPECT_EQ(pixel(list, 60, 60), rgb(RGB(69, 164, 212)));

  click(60);  // the selected item stays selected
  EXPECT_TRUE(list.GetItem(2)->bSelected);

  // Passing -1 drops the item's highlight but GetCurSel still answers 2, so the flag and the index
  // can disagree.
  list.SetCurSel(-1);
  EXPECT_FALSE(list.GetItem(2)->bSelected);
  EXPECT_EQ(list.GetCurSel(), 2);
  list.SetCurSel(0);
  EXPECT_TRUE(list.GetItem(0)->bSelected);
  EXPECT_EQ(list.GetCurSel(), 0);
}

TEST_F(FolderFixture, ColoursHoverAndClearing) {
  list.SetCorlor(RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(90, 0, 0));
  list.SetCurSel(1);
  const QImage image = grab(list);
  // y = 30 falls in the selected item 1 (26..52) and shows the fourth colour; y = 190 is below the
  // last item's end at 78 and shows the first.
  EXPECT_EQ(image.pixel(100, 30), rgb(RGB(90, 0, 0)));
  EXPECT_EQ(image.pixel(100, 190), rgb(RGB(1, 1, 1)));
  QTest::mouseMove(list.Widget(), QPoint(30, 5));
  EXPECT_TRUE(list.GetItem(0)->bHover);
  EXPECT_FALSE(list.GetItem(1)->bHover);

  list.ClearAll();
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(list.AddItem(QStringLiteral("x"), 0, QString()), -1);  // no folder any more
  grab(list);                                                      // draws with the default font again
}

}  // namespace
