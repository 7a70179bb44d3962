// The contact list's rows and items: adding, merging, renaming, removing, flashing, sorting.
#include "homedeck/contact_list_ctrl.h"

#include <algorithm>
#include <set>
#include <utility>

#include <QScrollBar>

#include "list/list_order.h"
#include "list/list_services.h"
#include "manager/homedeck_service.h"
#include "panels/font_flags.h"
#include "port/main_thread.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "port/ui/tooltip.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

CContactListCtrl::CContactListCtrl() : CContactListCtrl(homedeck::PlatformService) {}

CContactListCtrl::CContactListCtrl(ServiceSource services)
    : m_services(std::move(services)),
      m_font(std::make_unique<CFont>()),
      m_arrows(std::make_unique<CImageList>()),
      m_toolTip(std::make_unique<CToolTipCtrl>()) {
  m_font->CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, homedeck::fonts::kTrueTypeOnly, 0,
                     homedeck::fonts::kDraftQuality, homedeck::fonts::kModernFamily, u"宋体"_s);
}

// Hosted windows belong to their panels and stay.
CContactListCtrl::~CContactListCtrl() {
  if (m_hWnd) DestroyWindow();
}

int CContactListCtrl::AddFolder(const QString& name, int folderId, int collapsed, int hasHeader, CWnd* window3,
                                CWnd* window1, CWnd* window2) {
  port::AssertMainThread();
  tagListFolder row;
  row.window1 = window1;
  row.window2 = window2;
  row.window3 = window3;
  row.folderId = folderId;
  row.collapsed = folderId == 1 ? 0 : collapsed;
  row.name = name;
  row.hasHeader = hasHeader;
  m_folders.push_back(std::move(row));
  SortFolders();
  if (widget()) Invalidate();
  return int(m_folders.size()) - 1;
}

int CContactListCtrl::AddItem(int folderId, const QString& text, int headIndex, DWORD id, int kind, DWORD sortKey,
                              BYTE memberFlag, int permission) {
  port::AssertMainThread();
  tagListItem item;
  item.id = id;
  item.text = text;
  item.headIndex = headIndex;
  item.kind = kind;
  item.sortKey = sortKey;
  item.memberFlag = memberFlag;
  item.permission = permission;
  item.status = 255;
  if (const auto status = homedeck::list::ContactStatus(m_services, id)) item.status = *status;

  if (m_listMode != kGroupMode && refreshListedItem(item)) return -1;
  return appendItem(folderId, std::move(item));
}

bool CContactListCtrl::refreshListedItem(const tagListItem& item, std::optional<int> folderId) {
  if (!m_addedKeys.count(listedKey(item.id, item.kind))) return false;
  for (int r = 0; r < int(m_folders.size()); ++r) {
    if (folderId && DWORD(m_folders[r].folderId) != DWORD(*folderId)) continue;
    for (tagListItem& stored : m_folders[r].items) {
      if (stored.id != item.id || stored.kind != item.kind) continue;
      // A bare number never overwrites a proper name.
      if (!item.text.isEmpty() && (stored.text.isEmpty() || item.text != QString::number(item.id)))
        stored.text = item.text;
      stored.sortKey = item.sortKey;
      if (item.headIndex != -1) stored.headIndex = item.headIndex;
      SortFolder(r);
      if (widget()) Invalidate();
      return true;
    }
  }
  return false;
}

int CContactListCtrl::appendItem(int folderId, tagListItem item) {
  const int folder = FindFolder(folderId);
  if (folder < 0) return -1;
  auto& items = m_folders[folder].items;
  const int index = int(items.size());
  m_addedKeys.insert(listedKey(item.id, item.kind));
  const DWORD self = sortSelfUin();
  if (self != m_orderedSelf) {
    // The own entry sorts first: rows ordered for another own number may be out of order.
    for (const tagListFolder& row : m_folders) markUnordered(row.folderId);
    m_orderedSelf = self;
  }
  if (m_itemBatches > 0 || m_listMode == kDiscussMode || isUnordered(folderId)) {
    items.push_back(std::move(item));
    SortFolder(folder);
  } else {
    // The row is in order, so the place a search finds is where sorting again would put it.
    homedeck::list::InsertSorted(items, std::move(item), m_listMode, self);
  }
  if (!m_redrawSuspended && widget()) Invalidate();
  return index;
}

void CContactListCtrl::endItemBatch() {
  if (--m_itemBatches > 0) return;
  for (const int folderId : std::exchange(m_batchFolderIds, {})) SortFolder(FindFolder(folderId));
}

void CContactListCtrl::markUnordered(int folderId) {
  if (!isUnordered(folderId)) m_unorderedFolderIds.push_back(folderId);
}

bool CContactListCtrl::isUnordered(int folderId) const {
  return std::find(m_unorderedFolderIds.begin(), m_unorderedFolderIds.end(), folderId) != m_unorderedFolderIds.end();
}

DWORD CContactListCtrl::sortSelfUin() const { return m_listMode == kRecentMode ? 0 : homedeck::list::SelfUin(); }

void CContactListCtrl::SetHeadMode(int mode) {
  m_headMode = mode;
  m_headSize = mode == 2 ? 40 : 20;
  m_rowHeight = mode == 2 ? 48 : 25;
  if (widget()) Invalidate();
}

void CContactListCtrl::UpdateFolder(int folderId, const QString& name, int collapsed, BOOL keepCollapse) {
  port::AssertMainThread();
  for (int r = 0; r < int(m_folders.size()); ++r) {
    tagListFolder& row = m_folders[r];
    if (row.folderId != folderId) continue;
    row.name = name;
    if (!keepCollapse) row.collapsed = row.hasHeader ? collapsed : 0;
    InvalidateItem(-1, r, FALSE);
  }
}

void CContactListCtrl::RemoveAll(BOOL removeRows) {
  port::AssertMainThread();
  for (tagListFolder& row : m_folders) row.items.clear();
  if (removeRows) m_folders.clear();
  m_addedKeys.clear();
  m_unorderedFolderIds.clear();
  m_scrollOffset = 0;
  m_contentHeight = 0;
  m_pointerFolder = m_pointerItem = -1;
  if (widget()) Invalidate();
}

void CContactListCtrl::RemoveAt(int folder, int item) {
  if (!IsValidFolder(folder)) return;
  if (item == -1) {
    m_folders.erase(m_folders.begin() + folder);
  } else if (IsValidItem(folder, item)) {
    auto& items = m_folders[folder].items;
    items.erase(items.begin() + item);
  } else {
    return;
  }
  m_scrollOffset = std::max(0, m_scrollOffset - m_rowHeight);
  if (m_bar) m_bar->setValue(m_scrollOffset);
  m_pointerFolder = m_pointerItem = -1;
  m_hoverFolder = m_hoverItem = -1;
  if (widget()) Invalidate();
}

void CContactListCtrl::SetItemText(int folder, int item, const QString& text) {
  if (!IsValidItem(folder, item)) return;
  port::AssertMainThread();
  m_folders[folder].items[item].text = text;
  markUnordered(m_folders[folder].folderId);  // sorted again at the next addition to the row
  InvalidateItem(item, folder, FALSE);
}

DWORD CContactListCtrl::GetItemId(int item, int folder) const {
  if (item == -1) return IsValidFolder(folder) ? DWORD(m_folders[folder].folderId) : 0;
  return IsValidItem(folder, item) ? m_folders[folder].items[item].id : 0;
}

int CContactListCtrl::GetItemCount(int folder) const {
  return IsValidFolder(folder) ? int(m_folders[folder].items.size()) : 0;
}

bool CContactListCtrl::IsValidFolder(int folder) const { return folder >= 0 && folder < int(m_folders.size()); }

bool CContactListCtrl::IsValidItem(int folder, int item) const {
  return IsValidFolder(folder) && item >= 0 && item < int(m_folders[folder].items.size());
}

bool CContactListCtrl::HasWindow1(int folder) const { return IsValidFolder(folder) && m_folders[folder].window1; }
bool CContactListCtrl::HasWindow2(int folder) const { return IsValidFolder(folder) && m_folders[folder].window2; }
bool CContactListCtrl::HasWindow3(int folder) const { return IsValidFolder(folder) && m_folders[folder].window3; }

int CContactListCtrl::FindFolder(int folderId) const {
  for (int r = 0; r < int(m_folders.size()); ++r)
    if (m_folders[r].folderId == folderId) return r;
  return -1;
}

bool CContactListCtrl::FindItem(DWORD id, int& folder, int& item) const {
  for (int r = 0; r < int(m_folders.size()); ++r) {
    const auto& items = m_folders[r].items;
    for (int i = 0; i < int(items.size()); ++i) {
      if (items[i].id != id) continue;
      folder = r;
      item = i;
      return true;
    }
  }
  folder = item = -1;
  return false;
}

void CContactListCtrl::StartItemFlash(int item, int folder) {
  if (!IsValidItem(folder, item)) return;
  tagListItem& entry = m_folders[folder].items[item];
  entry.flashFlag = 1;
  entry.flashPhase = entry.prevFlashPhase = 0;
  m_folders[folder].flashMark = 1;
}

void CContactListCtrl::StopItemFlash(int folder, int item) {
  if (!IsValidItem(folder, item)) return;
  tagListFolder& row = m_folders[folder];
  row.items[item].flashFlag = 0;
  row.flashMark = std::any_of(row.items.begin(), row.items.end(), [](const tagListItem& i) { return i.flashFlag; });
}

void CContactListCtrl::SortFolder(int folder) {
  if (!IsValidFolder(folder) || m_listMode == kDiscussMode) return;
  const int id = m_folders[folder].folderId;
  if (m_itemBatches > 0) {
    if (std::find(m_batchFolderIds.begin(), m_batchFolderIds.end(), id) == m_batchFolderIds.end())
      m_batchFolderIds.push_back(id);
    return;
  }
  homedeck::list::SortItems(m_folders[folder].items, m_listMode, sortSelfUin());
  std::erase(m_unorderedFolderIds, id);
}

void CContactListCtrl::SortFolders() {
  if (m_listMode != kContactMode) return;
  homedeck::list::SortFolders(m_folders);
}

void CContactListCtrl::ResetAllStatus() {
  for (tagListFolder& row : m_folders)
    for (tagListItem& item : row.items) item.status = 0;
  for (int r = 0; r < int(m_folders.size()); ++r) SortFolder(r);
  if (widget()) Invalidate();
}

void CContactListCtrl::ClearMiniBlogMarks(IBaseArray* ids) {
  if (!ids) return;
  std::set<DWORD> read;
  UINT count = 0;
  if (FAILED(ids->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i) {
    DWORD id = 0;
    if (SUCCEEDED(ids->GetDword(i, &id))) read.insert(id);
  }
  if (!homedeck::list::HasMiniBlogService(m_services)) return;
  for (tagListFolder& row : m_folders) {
    for (tagListItem& item : row.items) {
      if (!read.count(item.id)) continue;
      if (item.miniBlogMark == 1 && m_miniBlogMarks > 0 && --m_miniBlogMarks == 0) KillTimer(kMiniBlogTimer);
      item.miniBlogIconRect = CRect();
      item.miniBlogTextRect = CRect();
      item.miniBlogHover = item.miniBlogMark = item.miniBlogTicks = 0;
    }
  }
}

void CContactListCtrl::CollapseAll() {
  for (tagListFolder& row : m_folders) row.collapsed = 1;
}
