#include "group/group_panel.h"

#include <algorithm>

#include "group/group_actions.h"
#include "group/group_card.h"
#include "group/group_core.h"
#include "interfaces/contact_status.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "port/main_thread.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

using BaseData::ReadByte;
using BaseData::ReadDword;
using BaseData::ReadStr;

using homedeck::group::GroupCard;
using homedeck::group::GroupCore;

CGroupPanel::CGroupPanel(std::shared_ptr<GroupCore> core, std::unique_ptr<GroupCard> card)
    : m_core(std::move(core)), m_card(std::move(card)) {
  m_listMode = kGroupMode;
}

CGroupPanel::~CGroupPanel() {
  if (GetSafeHwnd()) {
    for (UINT_PTR id : {kPointerTimer, kFlashTimer, kCardShowTimer, kCardHideTimer}) KillTimer(id);
  }
}

// --- Loading --------------------------------------------------------------------------------

void CGroupPanel::LoadGroups() {
  if (const auto groups = m_core->Service<IGroupMgr>()) {
    ComPtr<IBaseArray> channels;
    UINT count = 0;
    m_channels.clear();
    if (SUCCEEDED(groups->GetChannelList(channels.put())) && channels && SUCCEEDED(channels->GetCount(&count))) {
      for (UINT i = 0; i < count; ++i) {
        ComPtr<IBaseData> record;
        if (FAILED(channels->GetData(i, record.put())) || !record) continue;
        ChannelEntry entry;
        entry.number = ReadDword(record.get(), u"dwChnlUin");
        entry.name = ReadStr(record.get(), u"strChnlName");
        entry.type = ReadByte(record.get(), u"cChnlType");
        entry.sequence = ReadDword(record.get(), u"dwChnlSeq");
        entry.priority = ReadDword(record.get(), u"dwChnlPriority");
        // A later channel of the same type replaces an earlier one.
        if (entry.type == 1) m_firstChannel = entry.number;
        if (entry.type == 2) m_secondChannel = entry.number;
        m_channels.push_back(std::move(entry));
      }
    }
    std::stable_sort(m_channels.begin(), m_channels.end(),
                     [](const ChannelEntry& a, const ChannelEntry& b) { return a.priority < b.priority; });
    for (const ChannelEntry& channel : m_channels) AddFolder(channel.name, int(channel.number), 0, 1);

    ComPtr<IBaseArray> numbers;
    if (SUCCEEDED(groups->GetGroupList(numbers.put())) && numbers) {
      DWORD number = 0;
      for (UINT i = 0; SUCCEEDED(numbers->GetDword(i, &number)); ++i) {
        ComPtr<IGroup> group;
        ComPtr<IBaseData> info;
        if (FAILED(groups->GetGroup(number, group.put())) || !group || FAILED(group->GetInfo(info.put())) || !info)
          continue;
        const QString name = ReadStr(info.get(), u"strGroupName");
        const BYTE member = ReadByte(info.get(), u"btGroupMemberFlg");
        const DWORD permission = ReadDword(info.get(), u"dwPermissionFlg");
        ComPtr<IBaseArray> memberships;
        UINT channelCount = 0;
        if (FAILED(info->GetArray(u"arrChnlAndPrio", memberships.put())) || !memberships ||
            FAILED(memberships->GetCount(&channelCount)))
          continue;
        for (UINT c = 0; c < channelCount; ++c) {
          ComPtr<IBaseData> membership;
          if (FAILED(memberships->GetData(c, membership.put())) || !membership) continue;
          AddGroupItem(int(ReadDword(membership.get(), u"dwChannelUin")), name, 0, number, kGroupItem, 0, member,
                       int(permission));
        }
      }
    }
  }
  SetTimer(kFlashTimer, kPanelTimerPeriod);
}

int CGroupPanel::AddItem(int folderId, const QString& text, int headIndex, DWORD id, int kind, DWORD sortKey,
                         BYTE memberFlag, int permission) {
  tagListItem entry;
  entry.id = id;
  entry.text = text;
  entry.headIndex = headIndex;
  entry.kind = kind;
  entry.sortKey = sortKey;
  entry.memberFlag = memberFlag;
  entry.permission = permission;
  entry.status = 255;
  if (const auto statuses = m_core->Service<IContactStatusMgr>()) {
    WORD status = 0;
    if (SUCCEEDED(statuses->GetStatus(id, &status))) entry.status = status;
  }

  port::AssertMainThread();
  if (isRemembered(folderId) && refreshListedItem(entry, folderId)) return -1;
  return appendItem(folderId, std::move(entry));
}

// --- Finding and changing items -------------------------------------------------------------

bool CGroupPanel::find(DWORD group, bool channelsOnly, Place& first, Place& second) const {
  first = second = Place{};
  for (int r = 0; r < int(m_folders.size()); ++r) {
    if (channelsOnly && !isRemembered(m_folders[r].folderId)) continue;
    const auto& items = m_folders[r].items;
    const auto found =
        std::find_if(items.begin(), items.end(), [group](const tagListItem& i) { return i.id == group; });
    if (found == items.end()) continue;
    Place& slot = first.folder == -1 ? first : second;
    slot = {r, int(found - items.begin())};
    if (&slot == &second) break;
  }
  return first.folder != -1;
}

bool CGroupPanel::FindInChannels(DWORD group, Place& first, Place& second) const {
  return find(group, true, first, second);
}

bool CGroupPanel::FindGroup(DWORD group, Place& first, Place& second) const {
  return find(group, false, first, second);
}

void CGroupPanel::RemoveGroup(DWORD group, DWORD memberUin) {
  Place first, second;
  if (FindInChannels(group, first, second)) RemoveAt(first.folder, first.item);
  if (memberUin == m_core->SelfUin()) ClearMemberFlag(group);
}

void CGroupPanel::setMemberFlag(DWORD group, BYTE flag) {
  for (tagListFolder& row : m_folders) {
    const auto found =
        std::find_if(row.items.begin(), row.items.end(), [group](const tagListItem& i) { return i.id == group; });
    if (found != row.items.end()) found->memberFlag = flag;
  }
}

void CGroupPanel::StopFlash(DWORD group) {
  int folder = -1, item = -1;
  if (FindItem(group, folder, item)) StopItemFlash(folder, item);
}

void CGroupPanel::SelectGroup(DWORD group) {
  int folder = -1, item = -1;
  if (!FindItem(group, folder, item)) return;
  m_selection = {{folder, item}};
  m_pointerFolder = folder;
  m_pointerItem = item;
  if (GetSafeHwnd()) Invalidate();
}

// --- Timers -----------------------------------------------------------------------------------

LRESULT CGroupPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam >= kPointerTimer && wParam <= kCardHideTimer) {
        onTimer(wParam);
        return 0;
      }
      break;
    case kMsgCreateGroup:
      m_core->GotoCreateGroup();
      return 0;
    case kMsgSearchGroup:
      if (m_actions) (void)m_actions->FindGroup();
      return 0;
    default:
      break;
  }
  return CContactListCtrl::WindowProc(message, wParam, lParam);
}

void CGroupPanel::onTimer(UINT_PTR id) {
  switch (id) {
    case kPointerTimer: {
      CRect window;
      GetWindowRect(&window);
      POINT cursor{};
      GetCursorPos(&cursor);
      if (!window.PtInRect(cursor)) armCardHide();
      KillTimer(kPointerTimer);
      break;
    }
    case kFlashTimer:
      redrawFlashing();
      break;
    case kCardShowTimer:
      showCardBesideTarget();
      KillTimer(kCardShowTimer);
      break;
    case kCardHideTimer:
      KillTimer(kCardHideTimer);
      if (!m_card->PointerOver()) m_card->Hide();
      break;
    default:
      break;
  }
}

// --- Hover card -------------------------------------------------------------------------------

void CGroupPanel::armCardHide() {
  if (m_card->IsVisible()) {
    setCardPending(false);
    SetTimer(kCardHideTimer, kPanelTimerPeriod);
  }
  m_hoveredItem = -1;
  m_hoveredGroup = kNoGroup;
  KillTimer(kCardShowTimer);
  m_hoverFlag = false;
}

void CGroupPanel::setCardPending(bool pending) {
  m_cardPending = pending;
  m_card->SetPending(pending);
}

void CGroupPanel::showCardBesideTarget() {
  if (!IsValidItem(m_cardTarget.folder, m_cardTarget.item)) return;
  // The item's rectangle as it shows in the view, in screen coordinates; the card goes to
  // its top.
  CRect anchor = m_folders[m_cardTarget.folder].items[m_cardTarget.item].rowRect;
  anchor.OffsetRect(0, -m_scrollOffset);
  ClientToScreen(&anchor);
  m_card->ShowBeside(anchor.top, anchor);
}

void CGroupPanel::OnItemHover(int folder, int item, int x, int y) {
  m_cardTarget = {folder, item};
  if (!IsValidItem(folder, item)) return;
  const tagListItem& entry = m_folders[folder].items[item];
  if (!entry.rowRect.PtInRect(CPoint(x, y + m_scrollOffset))) {
    armCardHide();
    return;
  }
  const DWORD group = entry.id;
  if (item == m_hoveredItem && group == m_hoveredGroup) return;
  if (!m_card->Exists()) m_card->Create();
  if (m_card->IsVisible()) {
    if (m_cardGroup == group) return;
    m_card->Hide();
  } else if (group == m_hoveredGroup) {
    return;
  }
  m_cardGroup = group;
  m_card->Refresh(group);
  KillTimer(kPointerTimer);
  SetTimer(kCardShowTimer, kPanelTimerPeriod);
  setCardPending(true);
  m_hoverFlag = true;
  m_hoveredGroup = group;
  m_hoveredItem = item;
}

void CGroupPanel::OnItemLeave(int, int, int x, int y) {
  int folder = -1, item = -1;
  bool onHead = false;
  HitTest(POINT{x, y}, folder, item, onHead);
  // Only the item index is compared, as the card follows the pointer row by row.
  if (item == m_hoveredItem && item != -1) return;
  armCardHide();
}

void CGroupPanel::OnPointerEnter() {
  m_hoveredGroup = kNoGroup;
  SetTimer(kPointerTimer, kPanelTimerPeriod);
}

void CGroupPanel::dropHover(bool forgetItem) {
  if (m_card->IsVisible()) m_card->Hide();
  if (forgetItem) {
    m_hoveredItem = -1;
    m_hoveredGroup = kNoGroup;
  }
  KillTimer(kCardShowTimer);
  m_hoverFlag = false;
}

// --- Clicks -----------------------------------------------------------------------------------

void CGroupPanel::OnItemDblClick(int folder, int item) {
  OpenOrJoin(item, folder);
  dropHover(false);
}

void CGroupPanel::OnItemClick(int, int, int, int) { dropHover(false); }

void CGroupPanel::OnItemRClick(int x, int y, int folder, int item) {
  dropHover(true);
  if (IsValidItem(folder, item)) ShowGroupMenu(m_folders[folder].items[item].id, folder, item, x, y);
}

void CGroupPanel::OnFolderRClick(int x, int y, int, int) { OnBlankRClick(x, y); }

void CGroupPanel::OnBlankRClick(int x, int y) {
  dropHover(true);
  showBlankMenu(x, y);
}
