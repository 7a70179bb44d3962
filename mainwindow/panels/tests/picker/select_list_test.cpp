/*
 * Exercises CGroupSelectList on its own, in both of its roles: the source list on the left of the
 * picker and the list of chosen people on the right. ListFixture creates the list inside a
 * RecordingParent; mouse, wheel and key input goes in as window messages, and the effect is read
 * from the list's public fields and from the messages the parent recorded. Clicks are aimed
 * through the layout, so the tests depend on row positions being current. The last tests render
 * the widget and look at its pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "picker/group_select_list.h"
#include "picker_fakes.h"
#include "port/ui/commctrl.h"

using namespace Qt::StringLiterals;
using namespace picker_test;

namespace {

// The member order matters: list is built from state and created inside parent, so it is declared
// last and destroyed first.
struct ListFixture {
  explicit ListFixture(bool source = true) : list(std::make_shared<FakePickerServices>(state)) {
    // The role is set before Create, so the list has it from its first message on.
    list.m_sourceList = source ? 1 : 0;
    EXPECT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 200, 300), &parent, 10018));
  }

  // Folder 1 "好友" expanded with five people, folder 2 "同事" expanded with two.
  void fill() {
    list.AddFolder(u"好友"_s, 1, 0, 1, 1);
    list.AddFolder(u"同事"_s, 2, 0, 1, 1);
    for (DWORD uin : {20001u, 20002u, 20003u, 20004u, 20005u})
      list.AddItem(1, u"人"_s + QString::number(uin), -1, 3, 0, FALSE, uin);
    for (DWORD uin : {30001u, 30002u}) list.AddItem(2, u"人"_s + QString::number(uin), -1, 3, 0, FALSE, uin);
  }

  // The client point that hits the row (the list looks 4 pixels lower than the point).
  POINT at(int folder, int item) {
    // Folding, adding or removing rows moves the rectangles, so they are recomputed before one is
    // used.
    list.Layout();
    const CRect rect = item < 0 ? list.m_folders[folder].headerRect : list.m_folders[folder].items[item].rowRect;
    // Rectangles are in content coordinates, hence the scroll offset is taken off: for a 20 pixel
    // row at offset 40 the result is top + 10 - 4 - 40.
    return {50, rect.top + rect.Height() / 2 - 4 - list.m_scrollOffset};
  }
  // Sends only the press. A release on a header would fold the folder, so a header can be selected
  // here without that side effect.
  void click(int folder, int item, WPARAM keys = 0) {
    const POINT p = at(folder, item);
    list.SendMessage(WM_LBUTTONDOWN, keys | MK_LBUTTON, MAKELPARAM(WORD(p.x), WORD(p.y)));
  }
  void key(UINT code) { list.SendMessage(CGroupSelectList::kForwardedKey, code, 0); }
  // Gives the braces a type, since EXPECT_EQ cannot deduce one from a bare list. The parameter
  // hides the member list.
  std::vector<std::pair<int, int>> pairs(std::initializer_list<std::pair<int, int>> list) { return list; }

  std::shared_ptr<PickerState> state = std::make_shared<PickerState>();
  RecordingParent parent;
  CGroupSelectList list;
};

TEST(SelectListTest, ItemsGoToTheirFolderAndSortOwnEntryOnlineThenNames) {
  ListFixture f;
  // 20004 is left out on purpose: with no answer from the service its status is stored as 255.
  f.state->statuses = {{20001, 0}, {20002, 1}, {20003, 0}, {kSelf, 0}};
  EXPECT_EQ(f.list.AddFolder(u"好友"_s, 1, 1, 1, 1), 0);
  // An unknown folder id is refused with -1, and nothing is stored.
  EXPECT_EQ(f.list.AddItem(99, u"无"_s, -1, 3, 0, TRUE, 20001), -1);
  EXPECT_EQ(f.list.AddItem(1, u"b"_s, -1, 3, 0, FALSE, 20001), 0);
  EXPECT_EQ(f.list.AddItem(1, u"c"_s, -1, 3, 0, FALSE, 20002), 1);
  EXPECT_EQ(f.list.AddItem(1, u"a"_s, -1, 3, 0, FALSE, 20003), 2);
  EXPECT_EQ(f.list.AddItem(1, u"z"_s, 7, 3, 8, FALSE, 20004), 3);  // status unknown: 255
  EXPECT_EQ(f.list.AddItem(1, u"y"_s, -1, 3, 0, TRUE, kSelf), 4);  // index before sorting

  std::vector<DWORD> order;
  for (const tagSelectItem& item : f.list.m_folders[0].items) order.push_back(item.uin);
  // The user comes first despite status 0 and the text "y". Then come 20002 (status 1) and 20004
  // (255), and last the people with status 0 by text: "a" is 20003, "b" is 20001.
  EXPECT_EQ(order, (std::vector<DWORD>{kSelf, 20002, 20004, 20003, 20001}));
  const tagSelectItem& stored = f.list.m_folders[0].items[2];
  EXPECT_EQ(stored.status, 255);
  EXPECT_EQ(stored.ownerValue1, 7);
  EXPECT_EQ(stored.ownerValue2, 8);
  EXPECT_EQ(stored.sourceId, 1);
}

TEST(SelectListTest, ShiftAddsTheRangeAndCtrlNeverRemoves) {
  ListFixture f;
  f.fill();
  f.click(0, 0);
  f.click(0, 2, MK_CONTROL);
  f.click(0, 2, MK_CONTROL);
  // The second Ctrl click on item 2 neither removes it nor enters it twice.
  EXPECT_EQ(f.list.m_selection, f.pairs({{0, 0}, {0, 2}}));
  f.click(0, 5 - 1, MK_SHIFT);  // from item 2 (the anchor) to the fifth item
  EXPECT_EQ(f.list.m_selection, f.pairs({{0, 0}, {0, 2}, {0, 3}, {0, 4}}));

  // Shift backwards from the anchor, and Shift into another folder starts over.
  f.click(0, 1, MK_SHIFT);
  // Pairs stay in the order in which they were added, not in row order, so {0, 1} comes last; rows
  // of the range that are already selected are not repeated.
  EXPECT_EQ(f.list.m_selection, f.pairs({{0, 0}, {0, 2}, {0, 3}, {0, 4}, {0, 1}}));
  f.click(1, 0, MK_SHIFT);
  EXPECT_EQ(f.list.m_selection, f.pairs({{1, 0}}));

  // Ctrl on another folder's header while the anchor is an item clears first.
  f.click(0, 3, MK_CONTROL);
  f.click(1, -1, MK_CONTROL);
  EXPECT_EQ(f.list.m_selection, f.pairs({{1, -1}}));
  // Shift between headers adds the headers.
  f.click(0, -1);
  f.click(1, -1, MK_SHIFT);
  EXPECT_EQ(f.list.m_selection, f.pairs({{0, -1}, {1, -1}}));

  // A click on nothing empties the selection.
  f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 290));
  EXPECT_TRUE(f.list.m_selection.empty());
}

TEST(SelectListTest, SourceListSendsTheSelectedUinsWithHeadersStandingForTheirFolder) {
  ListFixture f;
  f.fill();
  f.click(1, 1);
  f.click(0, -1);
  f.click(1, 1, MK_CONTROL);
  // The selection is now three pairs, {0, -1}, {1, 1} and {0, 0}, but 20001 is already covered by
  // the header. The fourth message therefore repeats the six Uins of the third.
  f.click(0, 0, MK_CONTROL);  // already among the header's people: once
  ASSERT_EQ(f.parent.messages.size(), 4u);
  for (const auto& message : f.parent.messages) EXPECT_EQ(message.id, CGroupSelectList::kSourceSelected);
  EXPECT_EQ(f.parent.messages[0].uins, std::vector<DWORD>{30002});
  EXPECT_EQ(f.parent.messages[1].uins, (std::vector<DWORD>{20001, 20002, 20003, 20004, 20005}));
  EXPECT_EQ(f.parent.messages[3].uins, (std::vector<DWORD>{20001, 20002, 20003, 20004, 20005, 30002}));

  std::vector<tagSelectItem> items;
  f.list.GetSelectedItems(items);
  // Five people from the header and one from folder 2: the same merging as in the message.
  EXPECT_EQ(items.size(), 6u);
}

TEST(SelectListTest, ChosenListReportsOnlySelectionsWithNewcomers) {
  ListFixture f(false);
  f.list.AddFolder(QString(), 0, 0, 0, 0);
  for (DWORD uin : {kSelf, 20001u, 20002u}) f.list.AddItem(0, QString::number(uin), -1, 0, 0, FALSE, uin);
  // These two count as present from the start, which makes 20002 the only newcomer.
  f.list.SetInitialUins({kSelf, 20001});

  f.click(0, 0);
  f.click(0, 1, MK_CONTROL);
  // Two rows are selected, but both are initial members, so the parent hears nothing.
  EXPECT_TRUE(f.parent.messages.empty());
  f.click(0, 2, MK_CONTROL);
  f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 290));
  ASSERT_EQ(f.parent.messages.size(), 2u);
  EXPECT_EQ(f.parent.messages[0].id, CGroupSelectList::kChosenSelected);
  // Once a newcomer is among them, the whole selection is counted, initial members included: 3 and
  // not 1.
  EXPECT_EQ(f.parent.messages[0].wParam, 3u);
  // Emptying the selection is reported as well, with 0; the dialog disables its Remove button on
  // that value.
  EXPECT_EQ(f.parent.messages[1].wParam, 0u);
}

TEST(SelectListTest, RemoveSelectedKeepsKeptEntriesAndAddingToTheFirstFolderSkipsPresentPeople) {
  ListFixture f(false);
  f.list.AddFolder(QString(), 0, 0, 0, 0);
  // The fourth argument marks the entry as kept, which is what protects it from RemoveSelected
  // below.
  f.list.AddItem(0, u"me"_s, -1, CGroupSelectList::kKeptEntry, 0, FALSE, kSelf);
  f.list.AddItem(0, u"a"_s, -1, 3, 0, FALSE, 20001);

  tagSelectItem a;
  a.uin = 20001;
  tagSelectItem b;
  b.uin = 20002;
  b.text = u"b"_s;
  f.list.AddItemsToFirstFolder({a, b});
  // 20001 is already there and is skipped, so two entries grow to three and not four.
  ASSERT_EQ(f.list.m_folders[0].items.size(), 3u);
  EXPECT_EQ(f.list.m_folders[0].items[2].text, u"b"_s);

  f.click(0, 0);
  f.click(0, 1, MK_CONTROL);
  f.list.RemoveSelected();
  std::vector<DWORD> left;
  for (const tagSelectItem& item : f.list.m_folders[0].items) left.push_back(item.uin);
  EXPECT_EQ(left, (std::vector<DWORD>{kSelf, 20002}));
  // The pairs are indexes into the rows, so they would point at the wrong people after a removal.
  EXPECT_TRUE(f.list.m_selection.empty());
}

TEST(SelectListTest, KeysMoveTheSelectionWithinLimitsAndActOnTheFirstPair) {
  ListFixture f;
  f.fill();
  f.click(0, -1);
  f.key(VK_UP);  // nothing above the first header
  EXPECT_EQ(f.list.m_selection, f.pairs({{0, -1}}));
  f.key(VK_DOWN);
  EXPECT_EQ(f.list.m_selection, f.pairs({{0, 0}}));
  // Item 4 is the last of folder 0: Down crosses to the next header, and Up comes back to the same
  // item.
  f.click(0, 4);
  f.key(VK_DOWN);
  EXPECT_EQ(f.list.m_selection, f.pairs({{1, -1}}));
  f.key(VK_UP);
  EXPECT_EQ(f.list.m_selection, f.pairs({{0, 4}}));
  f.click(1, 1);
  f.key(VK_DOWN);  // nothing after the last item
  EXPECT_EQ(f.list.m_selection, f.pairs({{1, 1}}));

  f.key(VK_RETURN);
  // Return on an item activates it, whereas on a header it folds the folder, as the next steps
  // show.
  EXPECT_EQ(f.list.m_activated, 1);
  f.click(1, -1);
  f.key(VK_RETURN);
  EXPECT_EQ(f.list.m_folders[1].collapsed, 1);
  f.key(VK_UP);  // the previous folder is expanded: its last item
  EXPECT_EQ(f.list.m_selection, f.pairs({{0, 4}}));

  // In the chosen list Up stops at the first item.
  ListFixture chosen(false);
  chosen.list.AddFolder(QString(), 0, 0, 0, 0);
  chosen.list.AddItem(0, u"a"_s, -1, 0, 0, FALSE, 20001);
  chosen.list.AddItem(0, u"b"_s, -1, 0, 0, FALSE, 20002);
  chosen.click(0, 1);
  // The first Up goes from item 1 to item 0; the second has nowhere to go, since the selection
  // does not move to the header here.
  chosen.key(VK_UP);
  chosen.key(VK_UP);
  EXPECT_EQ(chosen.list.m_selection, chosen.pairs({{0, 0}}));
}

TEST(SelectListTest, DoubleClickActivatesAndReleaseOnAHeaderFolds) {
  ListFixture f;
  f.fill();
  const POINT item = f.at(0, 2);
  f.list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(WORD(item.x), WORD(item.y)));
  EXPECT_EQ(f.list.m_activated, 1);
  EXPECT_EQ(f.list.m_selection, f.pairs({{0, 2}}));
  ASSERT_FALSE(f.parent.messages.empty());
  // Looks at the last message, because the double click also changes the selection.
  EXPECT_EQ(f.parent.messages.back().id, CGroupSelectList::kSourceActivated);

  const POINT header = f.at(0, -1);
  // The release alone is enough to fold; no press has to come before it.
  f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(WORD(header.x), WORD(header.y)));
  EXPECT_EQ(f.list.m_folders[0].collapsed, 1);
  f.list.Layout();
  EXPECT_EQ(f.list.HitTest(f.at(1, 0)), std::make_pair(1, 0));  // the next folder moved up
  // Folding moves only what lies below the header, so the same point still hits it and unfolds the
  // folder.
  f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(WORD(header.x), WORD(header.y)));
  EXPECT_EQ(f.list.m_folders[0].collapsed, 0);

  // Right button: the selection becomes the item under the pointer, no message.
  const std::size_t sent = f.parent.messages.size();
  const POINT other = f.at(1, 1);
  f.list.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(WORD(other.x), WORD(other.y)));
  EXPECT_EQ(f.list.m_selection, f.pairs({{1, 1}}));
  EXPECT_EQ(f.parent.messages.size(), sent);
}

TEST(SelectListTest, ScrollsByRowsWithinTheContent) {
  ListFixture f;
  f.list.AddFolder(u"好友"_s, 1, 0, 1, 1);
  for (DWORD uin = 20001; uin < 20031; ++uin) f.list.AddItem(1, QString::number(uin), -1, 3, 0, FALSE, uin);
  f.list.Layout();
  // A header of 27 pixels and thirty rows of 20 make 627, more than the 300 pixel list can show.
  ASSERT_EQ(f.list.m_contentHeight, 27 + 30 * 20);
  // The wheel delta is signed and sits in the high word, so -120 goes through SHORT and WORD to
  // keep its bits. One notch down moves one row of 20.
  f.list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-120))), 0);
  EXPECT_EQ(f.list.m_scrollOffset, 20);
  f.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  // Page down also moves by a single row here, from 20 to 40.
  EXPECT_EQ(f.list.m_scrollOffset, 40);
  f.list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  f.list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  // Two notches already lead from 40 back to 0; the third would give -20 and is held at 0.
  f.list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(f.list.m_scrollOffset, 0);
  f.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5000), 0);
  // 5000 lies beyond the content, so the offset stops where the last row meets the lower edge.
  EXPECT_EQ(f.list.m_scrollOffset, f.list.m_contentHeight - f.list.ClientHeight());

  // A hit lands on the row under the point at that offset, and Down keeps the row in view.
  f.click(0, 29);
  EXPECT_EQ(f.list.m_selection, f.pairs({{0, 29}}));
  // Scrolls back to the top without touching the selection, so row 28 is far out of view when Up
  // selects it and the list has to scroll by itself.
  f.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
  f.key(VK_UP);
  EXPECT_EQ(f.list.m_selection, f.pairs({{0, 28}}));
  EXPECT_LE(f.list.m_scrollOffset, f.list.m_folders[0].items[28].rowRect.top);
  EXPECT_GE(f.list.m_scrollOffset + f.list.ClientHeight(), f.list.m_folders[0].items[28].rowRect.bottom);
}

TEST(SelectListTest, PaintsTheFrameAndTheSelectedRow) {
  ListFixture f;
  f.fill();
  f.click(0, 1);
  // The list is not scrolled, so the row rectangles can be used directly as image coordinates.
  const QImage image = f.list.Widget()->grab().toImage();
  const CRect row = f.list.m_folders[0].items[1].rowRect;
  // The mask drops the alpha byte, so only the colour is compared.
  EXPECT_EQ(image.pixelColor(0, 0).rgb() & 0xFFFFFF, QColor(0x96, 0xA5, 0xB2).rgb() & 0xFFFFFF);
  // The gradient runs from 0xD6A460 (top) to 0xC69450: blue-ish, never white.
  const QColor selected = image.pixelColor(5, row.top + 2);
  // The values in the comment above are in COLORREF order, blue first: 0xD6A460 has blue 0xD6 and
  // red 0x60.
  EXPECT_GT(selected.blue(), selected.red());
  EXPECT_NE(selected.rgb() & 0xFFFFFF, 0xFFFFFFu);
  // Item 3 is not selected, and x = 5 lies left of its text, so this is plain background.
  const QColor plain = image.pixelColor(5, f.list.m_folders[0].items[3].rowRect.top + 2);
  EXPECT_EQ(plain.rgb() & 0xFFFFFF, 0xFFFFFFu);
}

// Whether any pixel of the rectangle satisfies the test.
template <typename Test>
bool anyPixel(const QImage& image, const CRect& rect, Test test) {
  // Right and bottom are excluded, as usual for a CRect; an empty rectangle gives false.
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x)
      if (test(image.pixelColor(x, y))) return true;
  return false;
}

TEST(SelectListTest, MarksNewcomersWithAStarAndDrawsTheMarkedUinInRed) {
  ListFixture f(false);
  f.list.AddFolder(QString(), 0, 0, 0, 0);
  f.list.AddItem(0, u"MMMM"_s, -1, 0, 0, FALSE, 20001);
  f.list.AddItem(0, u"MMMM"_s, -1, 0, 0, FALSE, 20002);
  f.list.AddItem(0, u"MMMM"_s, -1, 0, 0, FALSE, CGroupSelectList::kMarkedUin);
  // Only 20001 is an initial member, so row 0 has no star and row 1 has one.
  f.list.SetInitialUins({20001});
  const QImage image = f.list.Widget()->grab().toImage();
  const auto& items = f.list.m_folders[0].items;
  const auto dark = [](const QColor& c) { return c.lightness() < 160; };
  // A narrow strip, x from 6 to 15, left of where the text is sampled, so that dark letters are
  // not taken for a star.
  const auto star = [&](int i) { return CRect(6, items[i].rowRect.top, 16, items[i].rowRect.bottom); };
  EXPECT_FALSE(anyPixel(image, star(0), dark));
  EXPECT_TRUE(anyPixel(image, star(1), dark));

  // Starts at x = 37, clear of the star. All three rows have the same text, so a difference in
  // colour must come from the Uin.
  const auto text = [&](int i) { return CRect(37, items[i].rowRect.top + 2, 120, items[i].rowRect.bottom); };
  const auto red = [](const QColor& c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; };
  EXPECT_FALSE(anyPixel(image, text(1), red));
  EXPECT_TRUE(anyPixel(image, text(2), red));
}

}  // namespace
