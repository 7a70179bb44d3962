/*
 * Checks the data side of the contact list: how rows and items are ordered, when an added item
 * merges into a stored one, and which text a row header shows. ItemLess and FolderHeaderText are
 * called directly on hand-built values, while the other tests fill a CContactListCtrl through
 * AddFolder and AddItem and read the outcome from m_folders. The list mode has to be set before
 * filling, because sorting and merging depend on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "homedeck/contact_list_ctrl.h"
#include "list/header_text.h"
#include "list/list_order.h"
#include "list_support.h"
#include "testing/login/login_fakes.h"
#include "testing/ui/ui_core.h"

using namespace Qt::StringLiterals;
using list_test::kSelf;

namespace {

tagListItem person(DWORD id, const QString& text, int status, DWORD sortKey = 0) {
  tagListItem item;
  item.id = id;
  item.text = text;
  item.status = status;
  item.sortKey = sortKey;
  return item;
}

// The ids of a row in display order.
std::vector<DWORD> ids(const tagListFolder& row) {
  std::vector<DWORD> result;
  for (const tagListItem& item : row.items) result.push_back(item.id);
  return result;
}

class ListModel : public ::testing::Test {
 protected:
  testing_ui::UiCore core{kSelf};
  CContactListCtrl list;
};

// Several cases let a later key argue against an earlier one, so a pass shows which key decided:
// Zed online comes before Amy busy although both name and Uin favour Amy.
TEST(ListOrder, ItemsFollowOwnEntryThenStatusRankThenNameThenUin) {
  struct Case {
    const char* what;
    tagListItem a;
    tagListItem b;
    bool aFirst;
  };
  // 0x10001 cut to 16 bits is 1, which is online and precedes 2. 0x80000000 is 2147483648 when
  // unsigned and follows 7, whereas read as signed it would be negative and come first.
  const Case cases[] = {
      {"own entry before an online one even offline", person(kSelf, u"Zed"_s, 0), person(5, u"Amy"_s, 1), true},
      {"someone else never before the own entry", person(5, u"Amy"_s, 1), person(kSelf, u"Zed"_s, 0), false},
      {"online before busy", person(7, u"Zed"_s, 1), person(5, u"Amy"_s, 2), true},
      {"busy before away", person(7, u"Zed"_s, 2), person(5, u"Amy"_s, 3), true},
      {"away before offline", person(7, u"Zed"_s, 3), person(5, u"Amy"_s, 0), true},
      {"invisible ranks with offline: names decide", person(7, u"Bob"_s, 5), person(5, u"Amy"_s, 0), false},
      {"unknown ranks with offline: names decide", person(7, u"Amy"_s, 255), person(5, u"Bob"_s, 0), true},
      {"status compared as 16 bits", person(7, u"Zed"_s, 0x10001), person(5, u"Amy"_s, 2), true},
      {"same rank: name order", person(7, u"Amy"_s, 1), person(5, u"Bob"_s, 1), true},
      {"same name: smaller Uin first", person(5, u"Amy"_s, 0), person(7, u"Amy"_s, 0), true},
      {"same name: Uin compared unsigned", person(0x80000000u, u"Amy"_s, 0), person(7, u"Amy"_s, 0), false},
      {"empty name after a named one", person(5, QString(), 1), person(7, u"Zed"_s, 1), false},
      {"named before an empty one", person(7, u"Zed"_s, 1), person(5, QString(), 1), true},
      {"two empty names: by Uin", person(5, QString(), 1), person(7, QString(), 1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(homedeck::list::ItemLess(c.a, c.b, CContactListCtrl::kContactMode, kSelf), c.aFirst);
    EXPECT_EQ(homedeck::list::ItemLess(c.a, c.b, CContactListCtrl::kGroupMode, kSelf), c.aFirst);
  }
}

// 0xFFFFFFF0 would be -16 if read as signed and would lose to 7. The item with key 7 is the own
// entry, so it gets no precedence in this mode.
TEST(ListOrder, RecentModeOrdersByLargerUnsignedSortKey) {
  const auto a = person(5, u"Amy"_s, 1, 0xFFFFFFF0u);
  const auto b = person(kSelf, u"Bob"_s, 1, 7);
  EXPECT_TRUE(homedeck::list::ItemLess(a, b, CContactListCtrl::kRecentMode, kSelf));
  EXPECT_FALSE(homedeck::list::ItemLess(b, a, CContactListCtrl::kRecentMode, kSelf));
  EXPECT_FALSE(homedeck::list::ItemLess(a, a, CContactListCtrl::kRecentMode, kSelf));
}

TEST(ListOrder, ChineseNamesFollowTheLocaleOrder) {
  // 张 (zhang) sorts after 李 (li) in the Chinese collation, though its code unit is smaller.
  const auto zhang = person(5, u"张三"_s, 1);
  const auto li = person(7, u"李四"_s, 1);
  ASSERT_LT(zhang.text, li.text);
  EXPECT_TRUE(homedeck::list::ItemLess(li, zhang, CContactListCtrl::kContactMode, kSelf));
}

// AddFolder returns the number of rows present before the call, not the final place: "B" returns 2
// and ends at index 1. A row hosting a window goes last and folder 1 goes first, whatever their
// names.
TEST_F(ListModel, RowsSortWithDefaultFolderFirstAndHostingRowsLast) {
  CWnd hosted;
  EXPECT_EQ(list.AddFolder(u"b"_s, 20, 0, 1), 0);
  EXPECT_EQ(list.AddFolder(u"Recent"_s, 30, 0, 1, &hosted), 1);
  EXPECT_EQ(list.AddFolder(u"B"_s, 21, 0, 1), 2);
  EXPECT_EQ(list.AddFolder(u"zzz"_s, 1, 1, 1), 3);  // the default folder stays expanded
  std::vector<int> order;
  for (const auto& row : list.m_folders) order.push_back(row.folderId);
  EXPECT_EQ(order, (std::vector<int>{1, 21, 20, 30}));  // names by code unit: "B" < "b"
  EXPECT_EQ(list.m_folders[0].collapsed, 0);

  CContactListCtrl groups;
  groups.m_listMode = CContactListCtrl::kGroupMode;
  groups.AddFolder(u"b"_s, 2, 0, 1);
  groups.AddFolder(u"a"_s, 1, 0, 1);
  EXPECT_EQ(groups.m_folders[0].folderId, 2);  // outside contact mode rows keep their order
}

// A second AddItem with a known id and kind updates the stored item where it is and returns -1,
// even when it names another row. The sort key is taken over, while a head index of -1 keeps the
// old head.
TEST_F(ListModel, AddingMergesTheSameIdAndKindOutsideGroupMode) {
  struct Case {
    const char* what;
    int mode;
    QString storedText;
    QString newText;
    int newHead;
    QString expectedText;
    int expectedHead;
  };
  // The id is 123, so the text 123 is a bare number: it does not replace the stored Amy, yet the
  // new head 3 is taken. Where the stored name is empty, the number fills it.
  const Case cases[] = {
      {"a new name replaces", 0, u"Amy"_s, u"Bob"_s, 3, u"Bob"_s, 3},
      {"a bare number keeps a name", 0, u"Amy"_s, u"123"_s, 3, u"Amy"_s, 3},
      {"a bare number fills an empty name", 0, QString(), u"123"_s, -1, u"123"_s, 7},
      {"an empty text changes nothing", 0, u"Amy"_s, QString(), -1, u"Amy"_s, 7},
      {"recent mode merges too", 2, u"Amy"_s, u"Bob"_s, -1, u"Bob"_s, 7},
      {"discussion mode merges too", 3, u"Amy"_s, u"Bob"_s, 4, u"Bob"_s, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CContactListCtrl l;
    l.m_listMode = c.mode;
    l.AddFolder(u"A"_s, 10, 0, 1);
    l.AddFolder(u"B"_s, 11, 0, 1);
    ASSERT_EQ(l.AddItem(10, c.storedText, 7, 123, 1, 5, 0, 0), 0);
    EXPECT_EQ(l.AddItem(11, c.newText, c.newHead, 123, 1, 9, 0, 0), -1);
    ASSERT_EQ(l.GetItemCount(0), 1);
    EXPECT_EQ(l.GetItemCount(1), 0);
    const tagListItem& item = l.m_folders[0].items[0];
    EXPECT_EQ(item.text, c.expectedText);
    EXPECT_EQ(item.headIndex, c.expectedHead);
    EXPECT_EQ(item.sortKey, 9u);
  }
}

TEST_F(ListModel, BareNumberTestUsesTheUnsignedId) {
  list.AddFolder(u"A"_s, 10, 0, 1);
  // This lies above 2147483647; read as signed it becomes 3000000000 - 4294967296 = -1294967296.
  // Only the unsigned text counts as the bare number that leaves a stored name alone.
  const DWORD id = 3000000000u;
  list.AddItem(10, u"Amy"_s, -1, id, 1, 0, 0, 0);
  list.AddItem(10, u"3000000000"_s, -1, id, 1, 0, 0, 0);
  EXPECT_EQ(list.m_folders[0].items[0].text, u"Amy"_s);
  list.AddItem(10, u"-1294967296"_s, -1, id, 1, 0, 0, 0);  // the signed form is a name
  EXPECT_EQ(list.m_folders[0].items[0].text, u"-1294967296"_s);
}

// Id 55 with kinds 1 and 2 gives two items, while the unknown folder 99 gives -1. In group mode
// one id may stand in several rows, so 77 is stored twice.
TEST_F(ListModel, DifferentKindsGroupModeAndMissingRowsAddSeparately) {
  list.AddFolder(u"A"_s, 10, 0, 1);
  EXPECT_EQ(list.AddItem(10, u"x"_s, -1, 55, 1, 0, 0, 0), 0);
  EXPECT_EQ(list.AddItem(10, u"y"_s, -1, 55, 2, 0, 0, 0), 1);
  EXPECT_EQ(list.AddItem(99, u"z"_s, -1, 56, 1, 0, 0, 0), -1);
  EXPECT_EQ(list.GetItemCount(0), 2);

  CContactListCtrl groups;
  groups.m_listMode = CContactListCtrl::kGroupMode;
  groups.AddFolder(u"first"_s, 1, 0, 1);
  groups.AddFolder(u"second"_s, 2, 0, 1);
  EXPECT_EQ(groups.AddItem(1, u"g"_s, -1, 77, 2, 0, 4, 9), 0);
  EXPECT_EQ(groups.AddItem(2, u"g"_s, -1, 77, 2, 0, 4, 9), 0);
  EXPECT_EQ(groups.GetItemCount(0), 1);
  EXPECT_EQ(groups.GetItemCount(1), 1);
  EXPECT_EQ(groups.m_folders[1].items[0].memberFlag, 4);
  EXPECT_EQ(groups.m_folders[1].items[0].permission, 9);
}

TEST_F(ListModel, AddedItemsAreSortedWithTheStatusTheServiceGives) {
  list.AddFolder(u"Friends"_s, 1, 0, 1);
  list.AddItem(1, u"Bob"_s, -1, 7, 1, 0, 0, 0);
  list.AddItem(1, u"Amy"_s, -1, 9, 1, 0, 0, 0);
  list.AddItem(1, u"Zed"_s, -1, kSelf, 1, 0, 0, 0);
  // Bob and Amy get 255, which ranks with offline, so their names decide; the own entry leads
  // although it is called Zed and was added last.
  EXPECT_EQ(ids(list.m_folders[0]), (std::vector<DWORD>{kSelf, 9, 7}));
  EXPECT_EQ(list.m_folders[0].items[1].status, 255);  // the service knows only the own status

  // Writing the field does not reorder the row, so SortFolder is called by hand. Index 2 is Bob
  // (7), who passes Amy (9) once online.
  list.m_folders[0].items[2].status = 1;
  list.SortFolder(0);
  EXPECT_EQ(ids(list.m_folders[0]), (std::vector<DWORD>{kSelf, 7, 9}));
  list.ResetAllStatus();
  EXPECT_EQ(ids(list.m_folders[0]), (std::vector<DWORD>{kSelf, 9, 7}));
  EXPECT_EQ(list.m_folders[0].items[1].status, 0);

  CContactListCtrl discussions;
  discussions.m_listMode = CContactListCtrl::kDiscussMode;
  discussions.AddFolder(u"d"_s, 0, 0, 1);
  discussions.AddItem(0, u"b"_s, 0, 2, 3, 0, 0, 0);
  discussions.AddItem(0, u"a"_s, 0, 1, 3, 0, 0, 0);
  EXPECT_EQ(ids(discussions.m_folders[0]), (std::vector<DWORD>{2, 1}));  // insertion order
}

// Items added one at a time, in a loading batch, or after a rename end in the order a full
// stable sort of the row gives: Chinese names with repeats, mixed statuses, the own entry
// among them, repeated sort keys in recent mode.
TEST_F(ListModel, AddedItemsEndInTheOrderOfAFullSort) {
  const QString names[] = {u"张伟"_s, u"李娜"_s, u"王芳"_s, u"刘强"_s, u"陈静"_s, u"杨洋"_s, u"赵敏"_s, QString()};
  constexpr WORD kStatuses[] = {1, 2, 3, 0, 255, 5};
  struct Added {
    DWORD id;
    QString text;
    DWORD sortKey;
  };
  std::vector<Added> added;
  for (int i = 0; i < 60; ++i) {
    // 61 is prime, so i * 37 modulo 61 differs for each i here and the ids are distinct within 500
    // to 560. Repeated ids would merge outside group mode and shorten the row.
    const DWORD id = i == 31 ? kSelf : DWORD(500 + (i * 37) % 61);
    // AddItem takes the status from the service, so it has to be in place before the first
    // addition.
    if (id != kSelf) testing_login::StatusState().status->others[id] = kStatuses[i % 6];
    // The sort keys run only from 0 to 6, so 60 items leave many ties in recent mode, where the
    // stability of the sort fixes the order.
    added.push_back({id, names[(i * 5) % 8], DWORD(i % 7)});
  }
  auto fullSort = [](std::vector<tagListItem> items, int mode) {
    homedeck::list::SortItems(items, mode, mode == CContactListCtrl::kRecentMode ? 0 : kSelf);
    std::vector<DWORD> order;
    for (const tagListItem& item : items) order.push_back(item.id);
    return order;
  };
  // The row's items in the order they were first added (the ids are distinct).
  auto byAddition = [&](const std::vector<tagListItem>& items) {
    // A stable sort keeps ties in their incoming order, so the reference sort must start from the
    // order of addition, not from the already sorted row.
    std::vector<tagListItem> ordered;
    for (const Added& a : added)
      for (const tagListItem& item : items)
        if (item.id == a.id) ordered.push_back(item);
    return ordered;
  };
  auto addAll = [&](CContactListCtrl& l, const Added* from, const Added* to) {
    for (; from != to; ++from) l.AddItem(1, from->text, -1, from->id, 1, from->sortKey, 0, 0);
  };

  struct Case {
    const char* what;
    int mode;
    bool batch;
  };
  const Case cases[] = {
      {"contact mode, one at a time", CContactListCtrl::kContactMode, false},
      {"contact mode, in a batch", CContactListCtrl::kContactMode, true},
      {"group mode", CContactListCtrl::kGroupMode, false},
      {"recent mode", CContactListCtrl::kRecentMode, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CContactListCtrl l;
    l.m_listMode = c.mode;
    l.AddFolder(u"A"_s, 1, 0, 1);
    {
      // The enclosing block ends the batch before the order of the row is read.
      std::optional<CContactListCtrl::ItemBatch> batch;
      if (c.batch) batch.emplace(l);
      addAll(l, added.data(), added.data() + 50);
    }
    EXPECT_EQ(ids(l.m_folders[0]), fullSort(byAddition(l.m_folders[0].items), c.mode));

    // A renamed item moves when the next addition sorts its row.
    l.SetItemText(0, int(l.m_folders[0].items.size()) - 1, u"阿"_s);
    // Later ties are settled by the order the row has at this moment, so the expected list starts
    // from this copy and the new items follow in order of addition.
    std::vector<tagListItem> expected = l.m_folders[0].items;
    addAll(l, added.data() + 50, added.data() + 60);
    for (const tagListItem& item : byAddition(l.m_folders[0].items))
      if (std::none_of(expected.begin(), expected.end(), [&](const tagListItem& i) { return i.id == item.id; }))
        expected.push_back(item);
    EXPECT_EQ(ids(l.m_folders[0]), fullSort(expected, c.mode));
  }
}

TEST_F(ListModel, LookupsAndRemovalsCheckTheirIndexes) {
  list.AddFolder(u"A"_s, 10, 0, 1);
  list.AddItem(10, u"a"_s, -1, 5, 1, 0, 0, 0);
  // GetItemId takes the item first and the folder second; item -1 asks for the id of the row
  // itself, and an index out of range gives 0.
  EXPECT_EQ(list.GetItemId(-1, 0), 10u);
  EXPECT_EQ(list.GetItemId(0, 0), 5u);
  EXPECT_EQ(list.GetItemId(1, 0), 0u);
  EXPECT_EQ(list.GetItemId(0, 1), 0u);
  EXPECT_EQ(list.GetItemCount(-1), 0);
  EXPECT_FALSE(list.HasWindow3(4));
  int folder = 0, item = 0;
  EXPECT_TRUE(list.FindItem(5, folder, item));
  EXPECT_EQ(std::pair(folder, item), std::pair(0, 0));
  EXPECT_FALSE(list.FindItem(6, folder, item));
  EXPECT_EQ(std::pair(folder, item), std::pair(-1, -1));

  // RemoveAt takes the folder first. An index past the end changes nothing, and item -1 removes
  // the whole row.
  list.RemoveAt(5, 0);
  list.RemoveAt(0, 3);
  EXPECT_EQ(list.GetItemCount(0), 1);
  list.RemoveAt(0, 0);
  ASSERT_EQ(list.m_folders.size(), 1u);  // the empty row stays
  list.RemoveAt(0, -1);
  EXPECT_TRUE(list.m_folders.empty());
}

// Both rows have id 10, and UpdateFolder renames both. With FALSE as last argument the passed flag
// is written; with TRUE the stored one stays, so row 0 keeps 1 although 0 is passed.
TEST_F(ListModel, RenamingSetsCollapseFlagsUnlessKept) {
  list.AddFolder(u"A"_s, 10, 0, 1);
  list.AddFolder(u"B"_s, 10, 1, 0);
  list.UpdateFolder(10, u"C"_s, 1, FALSE);
  EXPECT_EQ(list.m_folders[0].name, u"C"_s);
  EXPECT_EQ(list.m_folders[1].name, u"C"_s);
  EXPECT_EQ(list.m_folders[0].collapsed, 1);
  EXPECT_EQ(list.m_folders[1].collapsed, 0);  // a row without header never stays collapsed
  list.UpdateFolder(10, u"D"_s, 0, TRUE);
  EXPECT_EQ(list.m_folders[0].collapsed, 1);
}

// Mind the argument order: StartItemFlash takes item then folder, StopItemFlash folder then item,
// so (1, 0) and (0, 1) mean the same item here.
TEST_F(ListModel, StoppingOneFlashKeepsTheRowMarkWhileOthersStillFlash) {
  list.AddFolder(u"A"_s, 10, 1, 1);
  list.AddItem(10, u"a"_s, -1, 5, 1, 0, 0, 0);
  list.AddItem(10, u"b"_s, -1, 6, 1, 0, 0, 0);
  list.StartItemFlash(0, 0);
  list.StartItemFlash(1, 0);
  EXPECT_EQ(list.m_folders[0].flashMark, 1);
  list.StopItemFlash(0, 0);
  EXPECT_EQ(list.m_folders[0].items[0].flashFlag, 0);
  EXPECT_EQ(list.m_folders[0].flashMark, 1);
  list.StopItemFlash(0, 1);
  EXPECT_EQ(list.m_folders[0].flashMark, 0);
}

TEST(HeaderText, CountsFollowTheListMode) {
  CWnd hosted;
  tagListFolder friends;
  friends.folderId = 1;
  friends.name = u"Friends"_s;
  // Statuses 1, 2 and 3 count as online, 0 and 255 do not: four of six. Folder 1 leaves the own
  // entry out of both numbers, giving 3/5 where folder 7 shows 4/6.
  for (int status : {1 /* own entry */, 1, 2, 3, 0, 255}) {
    tagListItem item;
    item.status = status;
    friends.items.push_back(item);
  }
  tagListFolder other = friends;
  other.folderId = 7;
  tagListFolder slot1 = other;
  slot1.window1 = &hosted;
  tagListFolder slot3 = other;
  slot3.window3 = &hosted;

  struct Case {
    const tagListFolder* row;
    int mode;
    QString text;
  };
  // Outside contact mode the total alone is shown. A window in slot 3 drops the count in contact
  // mode but not in discussion mode.
  const Case cases[] = {
      {&friends, CContactListCtrl::kContactMode, u"Friends(3/5)"_s},
      {&other, CContactListCtrl::kContactMode, u"Friends(4/6)"_s},
      {&slot1, CContactListCtrl::kContactMode, u"Friends(5/5)"_s},
      {&slot3, CContactListCtrl::kContactMode, u"Friends"_s},
      {&friends, CContactListCtrl::kGroupMode, u"Friends(6)"_s},
      {&friends, CContactListCtrl::kRecentMode, u"Friends(6)"_s},
      {&slot3, CContactListCtrl::kDiscussMode, u"Friends(6)"_s},
  };
  for (const Case& c : cases) EXPECT_EQ(homedeck::list::FolderHeaderText(*c.row, c.mode), c.text);
}

}  // namespace
