// The list box: items measured as they are added, a click selecting the item under it, a
// double click told to the parent, clicks below the last item selecting nothing.
#include <gtest/gtest.h>

#include <QTest>

#include "port/ui/list_box.h"

namespace {

class CommandWnd : public CWnd {
 public:
  std::vector<WPARAM> commands;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Items as tall as their text is long, in tens of pixels.
class TallList : public CListBox {
 public:
  std::vector<UINT> drawn;
  void MeasureItem(MEASUREITEMSTRUCT* item) override { item->itemHeight = UINT(10 * (item->itemID + 1)); }
  void DrawItem(DRAWITEMSTRUCT* item) override { drawn.push_back(item->itemID); }
};

TEST(ListBoxTest, ClicksSelectTheItemUnderThePointAndDoubleClicksAreTold) {
  CommandWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, QStringLiteral("Test"), QStringLiteral("test"), WS_POPUP | WS_VISIBLE,
                              RECT{10, 10, 210, 210}, nullptr, 0));
  TallList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, &parent, 77));
  for (const char* text : {"a", "b", "c"}) (void)list.SetItemData(list.AddString(QString::fromLatin1(text)), 5);
  EXPECT_EQ(list.GetItemHeight(2), 30);
  RECT rect{};
  ASSERT_EQ(list.GetItemRect(2, &rect), 0);
  EXPECT_EQ(rect.top, 30);  // below items of 10 and 20

  QTest::mouseClick(list.Widget(), Qt::LeftButton, {}, QPoint(5, 35));
  EXPECT_EQ(list.GetCurSel(), 2);
  QTest::mouseDClick(list.Widget(), Qt::LeftButton, {}, QPoint(5, 15));
  EXPECT_EQ(list.GetCurSel(), 1);
  ASSERT_FALSE(parent.commands.empty());
  EXPECT_EQ(parent.commands.back(), MAKEWPARAM(77, LBN_DBLCLK));

  // Below the last item: nothing changes.
  parent.commands.clear();
  QTest::mouseClick(list.Widget(), Qt::LeftButton, {}, QPoint(5, 90));
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_TRUE(parent.commands.empty());

  EXPECT_EQ(list.DeleteString(0), 2);
  EXPECT_EQ(list.GetCurSel(), 0);
  EXPECT_EQ(list.SetCurSel(5), LB_ERR);
  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
