// The orders of the contact list: items within a row by list mode, and the rows themselves.
#pragma once

#include <vector>

#include "port/types.h"
#include "port/visibility.h"

struct tagListItem;
struct tagListFolder;

namespace homedeck::list {

// 0 online, 1 busy, 2 away, 3 every other status (offline, invisible, unknown, ...).
int StatusRank(int status);
// Contact and group modes: the own entry first, then status rank, then names in the
// locale-aware order (an empty name after the named ones), equal names by id. Recent mode:
// the larger sort key first. A strict weak ordering.
ZV_TEST_API bool ItemLess(const tagListItem& a, const tagListItem& b, int listMode, DWORD selfUin);
// Folder 1 first, rows hosting a window in slot 3 last, the rest by name (code units).
bool FolderLess(const tagListFolder& a, const tagListFolder& b);
ZV_TEST_API void SortItems(std::vector<tagListItem>& items, int listMode, DWORD selfUin);
// Inserts into sorted items after every item it does not sort before, as a stable sort of the
// items with it appended would place it.
void InsertSorted(std::vector<tagListItem>& items, tagListItem&& item, int listMode, DWORD selfUin);
void SortFolders(std::vector<tagListFolder>& rows);

}  // namespace homedeck::list
