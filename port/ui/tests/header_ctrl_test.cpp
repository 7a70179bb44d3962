// The header control's press and divider drag stay with their item while items are added or
// removed under the pointer: the dragged item takes the width, the pressed one the click.
#include <gtest/gtest.h>

#include <vector>

#include "port/ui/header_ctrl.h"

namespace {

class HeaderParent : public CWnd {
 public:
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override {
    const auto* nm = reinterpret_cast<const NMHEADERW*>(lParam);
    if (nm->hdr.code == HDN_ITEMCLICKW) clicked.push_back(nm->iItem);
    return FALSE;
  }
  std::vector<int> clicked;
};

class HeaderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
    ASSERT_TRUE(header.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 20}, &parent, 4));
    for (const char* text : {"a", "b", "c"}) insert(header.GetItemCount(), text);
  }
  void insert(int at, const char* text) {
    QString copy = QString::fromLatin1(text);
    HDITEMW item;
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.cxy = 50;
    item.pszText = const_cast<LPWSTR>(reinterpret_cast<const char16_t*>(copy.utf16()));
    ASSERT_GE(header.InsertItem(at, &item), 0);
  }
  int widthOf(const char* text) {
    for (int i = 0; i < header.GetItemCount(); ++i) {
      if (header.ItemText(i) != QString::fromLatin1(text)) continue;
      HDITEMW item;
      item.mask = HDI_WIDTH;
      return header.GetItem(i, &item) ? item.cxy : -1;
    }
    return -1;
  }
  void press(UINT message, int x) { header.SendMessage(message, 0, MAKELPARAM(WORD(x), WORD(5))); }

  HeaderParent parent;
  CHeaderCtrl header;
};

struct ChangeDuringDrag {
  const char* name;
  bool insert;  // insert an item "n", or delete one
  int at;
  std::vector<int> widths;  // of a, b and c after b's divider is dragged to x = 130; -1 for gone
};

class HeaderDragTest : public HeaderFixture, public ::testing::WithParamInterface<ChangeDuringDrag> {};

TEST_P(HeaderDragTest, TheDraggedItemTakesTheWidth) {
  const ChangeDuringDrag change = GetParam();
  press(WM_LBUTTONDOWN, 100);  // b's divider
  if (change.insert)
    insert(change.at, "n");
  else
    ASSERT_TRUE(header.DeleteItem(change.at));
  press(WM_MOUSEMOVE, 130);
  press(WM_LBUTTONUP, 130);
  EXPECT_EQ((std::vector<int>{widthOf("a"), widthOf("b"), widthOf("c")}), change.widths);
}

INSTANTIATE_TEST_SUITE_P(ItemsChange, HeaderDragTest,
                         ::testing::Values(ChangeDuringDrag{"DeletedBefore", false, 0, {-1, 130, 50}},
                                           ChangeDuringDrag{"DeletedAfter", false, 2, {50, 80, -1}},
                                           ChangeDuringDrag{"InsertedBefore", true, 0, {50, 30, 50}},
                                           ChangeDuringDrag{"DraggedItemDeleted", false, 1, {50, -1, 50}}),
                         [](const ::testing::TestParamInfo<ChangeDuringDrag>& info) { return info.param.name; });

TEST_F(HeaderFixture, AClickGoesToThePressedItemWhereverItMoved) {
  press(WM_LBUTTONDOWN, 75);  // b
  ASSERT_TRUE(header.DeleteItem(0));
  press(WM_LBUTTONUP, 25);  // b, now first
  EXPECT_EQ(parent.clicked, std::vector<int>{0});

  parent.clicked.clear();
  press(WM_LBUTTONDOWN, 25);  // b
  ASSERT_TRUE(header.DeleteItem(0));
  press(WM_LBUTTONUP, 25);  // c took its place: no click
  EXPECT_TRUE(parent.clicked.empty());
}

}  // namespace
