/*
 * Compares and sorts list items and folder rows. SortItems and InsertSorted share ItemLess, so
 * inserting into sorted items keeps them sorted, provided the mode and own uin are the same as
 * before. The sorts are stable, so entries that compare equal keep their places.
 */
#include "list/list_order.h"

#include <algorithm>

#include "homedeck/contact_list_ctrl.h"
#include "kernel/contacts/contact_order.h"

namespace homedeck::list {

int StatusRank(int status) {
  switch (WORD(status)) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
      return 2;
    default:
      return 3;
  }
}

bool ItemLess(const tagListItem& a, const tagListItem& b, int listMode, DWORD selfUin) {
  // The comparison is strict: equal keys must yield false both ways for the sort to be valid.
  if (listMode == CContactListCtrl::kRecentMode) return a.sortKey > b.sortKey;
  const bool aSelf = a.id == selfUin;
  const bool bSelf = b.id == selfUin;
  if (aSelf != bSelf) return aSelf;
  const int aRank = StatusRank(a.status);
  const int bRank = StatusRank(b.status);
  if (aRank != bRank) return aRank < bRank;
  return ContactUtil::NameLess(a.text, a.id, b.text, b.id);
}

bool FolderLess(const tagListFolder& a, const tagListFolder& b) {
  const bool aDefault = a.folderId == 1;
  const bool bDefault = b.folderId == 1;
  // Two rows with id 1 compare equal here, as a strict order demands.
  if (aDefault || bDefault) return aDefault && !bDefault;
  const bool aLast = a.window3 != nullptr;
  const bool bLast = b.window3 != nullptr;
  if (aLast != bLast) return bLast;
  // Both rows host a slot 3 window; they count as equal whatever their names.
  if (aLast) return false;
  return a.name < b.name;
}

void SortItems(std::vector<tagListItem>& items, int listMode, DWORD selfUin) {
  if (listMode == CContactListCtrl::kDiscussMode) return;
  std::stable_sort(items.begin(), items.end(),
                   [&](const tagListItem& a, const tagListItem& b) { return ItemLess(a, b, listMode, selfUin); });
}

void InsertSorted(std::vector<tagListItem>& items, tagListItem&& item, int listMode, DWORD selfUin) {
  const auto at = std::upper_bound(items.begin(), items.end(), item, [&](const tagListItem& a, const tagListItem& b) {
    return ItemLess(a, b, listMode, selfUin);
  });
  items.insert(at, std::move(item));
}

void SortFolders(std::vector<tagListFolder>& rows) { std::stable_sort(rows.begin(), rows.end(), FolderLess); }

}  // namespace homedeck::list
