/*
 * Fills the class channels and their groups into the list, shows a hover card beside the row under
 * the pointer, and turns clicks and menu choices into calls on the actions object or the
 * platform's services. LoadGroups adds the folders first and then the items, which refer to
 * folders by channel number. The hover hooks only record a target and arm one-shot timers; OnTimer
 * later shows or hides the card from that shared state. Double-clicks and the send-message command
 * meet in OpenOrJoin, where the item's member flag picks between chat and Join. Without an actions
 * object, commands that need it do nothing.
 */
#include "group/group_panel.h"

#include <algorithm>
#include <optional>

#include "group/group_actions.h"
#include "group/group_card.h"
#include "group/group_core.h"
#include "interfaces/contact_status.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/sundrix.h"
#include "lookkit/menu_xp.h"
#include "port/bstr.h"
#include "port/main_thread.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

using BaseData::ReadByte;
using BaseData::ReadDword;
using BaseData::ReadStr;
using homedeck::group::GroupCard;
using homedeck::group::GroupCore;
using namespace Qt::StringLiterals;

// Both arguments must be non-null, since the methods use them without a check. The core may be
// shared with others, while the card belongs to this panel alone. The list mode is set in the body
// because an inherited member cannot stand in the initializer list.
CGroupPanel::CGroupPanel(std::shared_ptr<GroupCore> core, std::unique_ptr<GroupCard> card)
    : m_core(std::move(core)), m_card(std::move(card)) {
  m_listMode = kGroupMode;
}

CGroupPanel::~CGroupPanel() {
  // Timers belong to a window, so there is nothing to stop when the panel never had one or it is
  // already gone.
  if (GetSafeHwnd()) {
    for (UINT_PTR id : {kPointerTimer, kFlashTimer, kCardShowTimer, kCardHideTimer}) KillTimer(id);
  }
}

// --- Loading --------------------------------------------------------------------------------

void CGroupPanel::LoadGroups() {
  // Without the group manager no row is added, yet the flash timer at the end still starts. The
  // channel list is cleared before the fetch, so a failed fetch leaves it empty instead of keeping
  // old entries.
  if (const auto groups = m_core->Service<IGroupMgr>()) {
    ComPtr<IBaseArray> channels;
    UINT count = 0;
    m_channels.clear();
    if (SUCCEEDED(groups->GetChannelList(channels.Put())) && channels && SUCCEEDED(channels->GetCount(&count))) {
      // This loop must finish before any item is added: it sets m_firstChannel and
      // m_secondChannel, which AddItem reads through IsRemembered to decide between refreshing and
      // appending.
      for (UINT i = 0; i < count; ++i) {
        ComPtr<IBaseData> record;
        if (FAILED(channels->GetData(i, record.Put())) || !record) continue;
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
    // Lower priority values come first, and the stable sort keeps the fetched order among equals:
    // channels A, B and C with priorities 2, 1 and 1 become B, C, A. The channel number serves as
    // folder id, which is how items find their folder below.
    std::stable_sort(m_channels.begin(), m_channels.end(),
                     [](const ChannelEntry& a, const ChannelEntry& b) { return a.priority < b.priority; });
    for (const ChannelEntry& channel : m_channels) AddFolder(channel.name, int(channel.number), 0, 1);

    ComPtr<IBaseArray> numbers;
    if (SUCCEEDED(groups->GetGroupList(numbers.Put())) && numbers) {
      DWORD number = 0;
      // No count is asked for; the first index at which GetDword fails ends the list. A group
      // whose object, record or channel array cannot be read is skipped, and the loop goes on with
      // the next number.
      for (UINT i = 0; SUCCEEDED(numbers->GetDword(i, &number)); ++i) {
        ComPtr<IGroup> group;
        ComPtr<IBaseData> info;
        if (FAILED(groups->GetGroup(number, group.Put())) || !group || FAILED(group->GetInfo(info.Put())) || !info)
          continue;
        const QString name = ReadStr(info.get(), u"strGroupName");
        const BYTE member = ReadByte(info.get(), u"btGroupMemberFlg");
        const DWORD permission = ReadDword(info.get(), u"dwPermissionFlg");
        ComPtr<IBaseArray> memberships;
        UINT channelCount = 0;
        if (FAILED(info->GetArray(u"arrChnlAndPrio", memberships.Put())) || !memberships ||
            FAILED(memberships->GetCount(&channelCount)))
          continue;
        // One item is added for each channel membership, so a group in two channels becomes two
        // items with the same id, and a group with no membership gets none. This is why lookups by
        // group may have to deal with more than one place.
        for (UINT c = 0; c < channelCount; ++c) {
          ComPtr<IBaseData> membership;
          if (FAILED(memberships->GetData(c, membership.Put())) || !membership) continue;
          AddGroupItem(int(ReadDword(membership.get(), u"dwChannelUin")), name, 0, number, kGroupItem, 0, member,
                       int(permission));
        }
      }
    }
  }
  // Unlike the other panel timers this one is not stopped when it fires, so flashing rows are
  // redrawn every 500 ms.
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
  // 255 stays as the status when the status service is missing or its call fails, which keeps such
  // an item apart from one reported as 0.
  entry.status = 255;
  if (const auto statuses = m_core->Service<IContactStatusMgr>()) {
    WORD status = 0;
    if (SUCCEEDED(statuses->GetStatus(id, &status))) entry.status = status;
  }

  port::AssertMainThread();
  // In the two remembered channels an item already listed is refreshed in place, and -1 tells the
  // caller that nothing was appended. In other folders the item is appended without that check, so
  // loading the same group there again adds another row.
  if (IsRemembered(folderId) && RefreshListedItem(entry, folderId)) return -1;
  return AppendItem(folderId, std::move(entry));
}

// --- Finding and changing items -------------------------------------------------------------

bool CGroupPanel::Find(DWORD group, bool channelsOnly, Place& first, Place& second) const {
  // Both places are reset first, so a caller never sees old values. Each folder gives at most one
  // hit, its first match. A group at item 2 of row 0 and item 1 of row 3 gives first {0, 2} and
  // second {3, 1}; with a single hit, second stays {-1, -1}.
  first = second = Place{};
  for (int r = 0; r < int(m_folders.size()); ++r) {
    if (channelsOnly && !IsRemembered(m_folders[r].folderId)) continue;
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
  return Find(group, true, first, second);
}

bool CGroupPanel::FindGroup(DWORD group, Place& first, Place& second) const {
  return Find(group, false, first, second);
}

void CGroupPanel::RemoveGroup(DWORD group, DWORD memberUin) {
  Place first, second;
  // Only the first listing found in the remembered channels is taken out. When memberUin is the
  // signed-in user, the listings that remain lose their member flag, so a double-click on them
  // leads to Join instead of the chat.
  if (FindInChannels(group, first, second)) RemoveAt(first.folder, first.item);
  if (memberUin == m_core->SelfUin()) ClearMemberFlag(group);
}

void CGroupPanel::WriteMemberFlag(DWORD group, BYTE flag) {
  // Goes through every folder, because the same group can be listed in several channels and its
  // rows must agree on membership. It does not repaint.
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
  // Replaces the whole selection with this one row and moves the pointer position along with it. A
  // group that is not listed leaves both as they were.
  m_selection = {{folder, item}};
  m_pointerFolder = folder;
  m_pointerItem = item;
  if (GetSafeHwnd()) Invalidate();
}

// --- Timers -----------------------------------------------------------------------------------

LRESULT CGroupPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      // The range test relies on the four timer ids being consecutive, 1001 to 1004. A new id
      // outside that range would go to the base class and never reach OnTimer.
      if (wParam >= kPointerTimer && wParam <= kCardHideTimer) {
        OnTimer(wParam);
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

void CGroupPanel::OnTimer(UINT_PTR id) {
  switch (id) {
    case kPointerTimer: {
      CRect window;
      GetWindowRect(&window);
      POINT cursor{};
      GetCursorPos(&cursor);
      // Catches a pointer that is outside the window half a second after entering. The timer is
      // then killed, so the check runs once per entry.
      if (!window.PtInRect(cursor)) ArmCardHide();
      KillTimer(kPointerTimer);
      break;
    }
    case kFlashTimer:
      RedrawFlashing();
      break;
    case kCardShowTimer:
      ShowCardBesideTarget();
      KillTimer(kCardShowTimer);
      break;
    case kCardHideTimer:
      KillTimer(kCardHideTimer);
      // The delay gives the pointer time to move from the row onto the card; if it is there when
      // the timer fires, the card stays.
      if (!m_card->PointerOver()) m_card->Hide();
      break;
    default:
      break;
  }
}

// --- Hover card -------------------------------------------------------------------------------

void CGroupPanel::ArmCardHide() {
  // A visible card gets a delayed hide, while one still waiting to appear is cancelled by killing
  // the show timer. Forgetting the hovered item and group lets the same row start a new hover
  // later.
  if (m_card->IsVisible()) {
    SetCardPending(false);
    SetTimer(kCardHideTimer, kPanelTimerPeriod);
  }
  m_hoveredItem = -1;
  m_hoveredGroup = kNoGroup;
  KillTimer(kCardShowTimer);
  m_hoverFlag = false;
}

void CGroupPanel::SetCardPending(bool pending) {
  m_cardPending = pending;
  m_card->SetPending(pending);
}

void CGroupPanel::ShowCardBesideTarget() {
  // Half a second has passed since the hover stored this target, and the list may have shrunk
  // meanwhile, so the indexes are checked again before use.
  if (!IsValidItem(m_cardTarget.folder, m_cardTarget.item)) return;
  // The item's rectangle as it shows in the view, in screen coordinates; the card goes to
  // its top.
  CRect anchor = m_folders[m_cardTarget.folder].items[m_cardTarget.item].rowRect;
  // Row rectangles are kept in list coordinates, so the scroll offset comes off before the
  // conversion to the screen: a row at 120 in a list scrolled by 40 shows at 80 in the window.
  anchor.OffsetRect(0, -m_scrollOffset);
  ClientToScreen(&anchor);
  m_card->ShowBeside(anchor.top, anchor);
}

void CGroupPanel::OnItemHover(int folder, int item, int x, int y) {
  m_cardTarget = {folder, item};
  if (!IsValidItem(folder, item)) return;
  const tagListItem& entry = m_folders[folder].items[item];
  // The pointer position is relative to the view, so the scroll offset is added to compare it with
  // the row: y 10 in a list scrolled by 40 tests as 50.
  if (!entry.rowRect.PtInRect(CPoint(x, y + m_scrollOffset))) {
    ArmCardHide();
    return;
  }
  const DWORD group = entry.id;
  // Repeated moves over the same row stop here; otherwise each would restart the show timer, and
  // the card would not appear until the pointer rested.
  if (item == m_hoveredItem && group == m_hoveredGroup) return;
  if (!m_card->Exists()) m_card->Create();
  // A visible card is judged by the group it shows, since m_hoveredGroup may have been reset on
  // entry. With no card visible, an unchanged group means its hover was already handled.
  if (m_card->IsVisible()) {
    if (m_cardGroup == group) return;
    m_card->Hide();
  } else if (group == m_hoveredGroup) {
    return;
  }
  m_cardGroup = group;
  m_card->Refresh(group);
  // A pointer check left over from entering the window could call ArmCardHide and cancel the show
  // timer armed on the next line.
  KillTimer(kPointerTimer);
  SetTimer(kCardShowTimer, kPanelTimerPeriod);
  SetCardPending(true);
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
  ArmCardHide();
}

void CGroupPanel::OnPointerEnter() {
  // Only the group is forgotten, which is enough to make OnItemHover treat the row under the
  // pointer as new even at the same index.
  m_hoveredGroup = kNoGroup;
  SetTimer(kPointerTimer, kPanelTimerPeriod);
}

void CGroupPanel::DropHover(bool forgetItem) {
  if (m_card->IsVisible()) m_card->Hide();
  // When the hovered item is kept, as after a click, the same row does not bring the card back
  // until ArmCardHide or a new entry clears it.
  if (forgetItem) {
    m_hoveredItem = -1;
    m_hoveredGroup = kNoGroup;
  }
  KillTimer(kCardShowTimer);
  m_hoverFlag = false;
}

// --- Clicks -----------------------------------------------------------------------------------

void CGroupPanel::OnItemDblClick(int folder, int item) {
  // OpenOrJoin takes the item before the folder, the reverse of this hook; both are plain ints, so
  // the compiler would not notice a swap.
  OpenOrJoin(item, folder);
  DropHover(false);
}

void CGroupPanel::OnItemClick(int, int, int, int) { DropHover(false); }

void CGroupPanel::OnItemRClick(int x, int y, int folder, int item) {
  DropHover(true);
  if (IsValidItem(folder, item)) ShowGroupMenu(m_folders[folder].items[item].id, folder, item, x, y);
}

void CGroupPanel::OnFolderRClick(int x, int y, int, int) { OnBlankRClick(x, y); }

void CGroupPanel::OnBlankRClick(int x, int y) {
  DropHover(true);
  ShowBlankMenu(x, y);
}

// The group panel's menus and its opening and joining of groups.
namespace {

// TPM_RETURNCMD makes the chosen command the return value instead of a posted message, and 0 means
// the menu was dismissed.
constexpr UINT kTrack = TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY;

struct Role {
  bool admin = false;
  bool owner = false;
};

}  // namespace

UINT CGroupPanel::Track(CMenu& menu, int x, int y) {
  POINT screen{x, y};
  ClientToScreen(&screen);
  return *menu.TrackPopupMenu(kTrack, screen.x, screen.y, this);
}

void CGroupPanel::ShowGroupMenu(DWORD group, int folder, int item, int x, int y) {
  Role role;
  // Stays empty when the setting cannot be read, so no entry is checked; a default of 0 would
  // wrongly check the accept entry.
  std::optional<BYTE> receive;
  if (const auto groups = m_core->Service<IGroupMgr>()) {
    ComPtr<IGroup> object;
    if (SUCCEEDED(groups->GetGroup(group, object.Put())) && object) {
      BOOL admin = FALSE, owner = FALSE;
      if (SUCCEEDED(object->GetMemberRole(m_core->SelfUin(), &admin, &owner))) role = {admin != FALSE, owner != FALSE};
      ComPtr<IBaseData> info;
      BYTE value = 0;
      if (SUCCEEDED(object->GetInfo(info.Put())) && info && SUCCEEDED(info->GetByte(u"cReceiveMsgType", &value)))
        receive = value;
    }
  }
  const auto entry = [this](UINT command, const QString& key) { return new CMenuXPText(command, m_core->Text(key)); };
  const auto mark = [&receive](BYTE value) { return receive == value ? MF_CHECKED : MF_UNCHECKED; };

  auto* settings = new CMenuXP;
  settings->CreatePopupMenu();
  settings->AppendODMenu(mark(0), entry(kCmdMsgAccept, u"Group_Menu_MsgAccept"_s));
  settings->AppendODMenu(mark(4), entry(kCmdMsgNotTip, u"Group_Menu_MsgNotTip"_s));
  settings->AppendODMenu(mark(3), entry(kCmdMsgNot, u"Group_Menu_MsgNot"_s));

  const UINT online = m_core->SelfOffline() ? MF_GRAYED : MF_ENABLED;
  const bool exists = IsValidItem(folder, item);
  const bool member = exists && m_folders[folder].items[item].memberFlag == 1;
  CMenuXP menu;
  menu.CreatePopupMenu();
  menu.AppendODMenu(online, entry(kCmdSendMessage, u"Group_Menu_SendMessage"_s));
  menu.AppendODMenu(MF_ENABLED, entry(kCmdViewInfo, u"Group_Menu_VIEWINFO"_s));
  if (role.admin || role.owner) menu.AppendODMenu(MF_ENABLED, entry(kCmdManageMember, u"Group_Menu_ManageMember"_s));
  menu.AppendODPopup(MF_ENABLED, settings, entry(kCmdMessageSetting, u"Group_Menu_MessageSetting"_s));
  menu.AppendODMenu(MF_ENABLED, entry(kCmdViewRecord, u"Group_Menu_ViewRecord"_s));
  // An owner is offered neither leaving nor joining, and neither is a row that is no longer in the
  // list. Membership comes from the item's flag, not from the role asked for above.
  if (!role.owner && exists) {
    if (member)
      menu.AppendODMenu(online, entry(kCmdExit, u"Group_Menu_Exit"_s));
    else
      menu.AppendODMenu(MF_ENABLED, entry(kCmdAdd, u"Group_Menu_Add"_s));
  }

  const UINT command = Track(menu, x, y);
  // The menu ran its own loop, where the list may have been filled again: the row is found
  // again by its group.
  if (!FindItem(group, folder, item)) folder = item = -1;
  // A row that has vanished is passed as -1 and ignored by OpenOrJoin. For a group the user is not
  // in, this command leads to Join under the double-click rule.
  if (command == kCmdSendMessage) {
    OpenOrJoin(item, folder);
    return;
  }
  if (command == kCmdAdd) {
    if (IsValidItem(folder, item)) Join(m_folders[folder].items[item], true);
    return;
  }
  if (command == kCmdExit) {
    const auto manager = m_core->Service<IHomedeckMgr>();
    // Leaving needs the message box to return S_OK; without the manager to ask, nothing is sent.
    // It works by group number, so it does not depend on the row still being listed.
    if (manager && manager->ShowMessageBox(u"提示"_s, u"您真的要退出该群吗?"_s, homedeck::kBoxYesNo, nullptr) == S_OK &&
        m_actions)
      (void)m_actions->QuitGroup(group);
    return;
  }
  if (!m_actions) return;
  switch (command) {
    case kCmdViewInfo:
      (void)m_actions->ShowGroupInfo(group);
      break;
    case kCmdManageMember:
      (void)m_actions->ShowGroupMembers(group);
      break;
    case kCmdMsgAccept:
      (void)m_actions->SetGroupRecvMsgType(group, m_owner, 0);
      break;
    case kCmdMsgNotTip:
      (void)m_actions->SetGroupRecvMsgType(group, m_owner, 4);
      break;
    case kCmdMsgNot:
      (void)m_actions->SetGroupRecvMsgType(group, m_owner, 3);
      break;
    case kCmdViewRecord:
      (void)m_actions->ShowGroupRecords(group);
      break;
    default:
      break;
  }
}

void CGroupPanel::ShowBlankMenu(int x, int y) {
  const BYTE common = m_core->CommonPriorRecvMsgType();
  const auto entry = [this](UINT command, const QString& key) { return new CMenuXPText(command, m_core->Text(key)); };
  const auto mark = [common](BYTE value) { return common == value ? MF_CHECKED : MF_UNCHECKED; };

  // The common receive settings: the command, the setting it shows checked, its text and the
  // value it asks for.
  struct CommonSetting {
    UINT command;
    BYTE shown;
    const char16_t* key;
    BYTE value;
  };
  // The value shown is the value asked for plus 5: asking for 2 is later shown as 7, and asking
  // for 4 as 9. Both columns must be kept in step when a row is added.
  static constexpr CommonSetting kCommonSettings[] = {
      {kCmdUseOwner, 5, u"Group_Menu_UseOwner", 0},
      {kCmdAllMsgAccept, 6, u"Group_Menu_AllMsgAccept", 1},
      {kCmdAllMsgNotTip, 7, u"Group_Menu_AllMsgNotTip", 2},
      {kCmdAllMsgNot, 9, u"Group_MenuAll_MsgNot", 4},
  };
  auto* settings = new CMenuXP;
  settings->CreatePopupMenu();
  for (const CommonSetting& setting : kCommonSettings)
    settings->AppendODMenu(mark(setting.shown), entry(setting.command, QString::fromUtf16(setting.key)));

  CMenuXP menu;
  menu.CreatePopupMenu();
  menu.AppendODMenu(m_core->SelfOffline() ? MF_GRAYED : MF_ENABLED, entry(kCmdSearch, u"Group_Menu_Search"_s));
  menu.AppendODMenu(MF_ENABLED, entry(kCmdCreate, u"Group_Menu_Create"_s));
  menu.AppendODPopup(MF_ENABLED, settings, entry(kCmdAllMsgSetting, u"Group_Menu_AllMsgSetting"_s));

  const UINT command = Track(menu, x, y);
  // Creating a group goes through the core, so it is handled before the check for the actions
  // object and works without one.
  if (command == kCmdCreate) {
    m_core->GotoCreateGroup();
    return;
  }
  if (!m_actions) return;
  if (command == kCmdSearch) (void)m_actions->FindGroup();
  for (const CommonSetting& setting : kCommonSettings)
    if (command == setting.command) (void)m_actions->SetAllGroupsRecvMsgType(setting.value, m_owner);
}

void CGroupPanel::OpenOrJoin(int item, int folder) {
  if (!IsValidItem(folder, item)) return;
  const tagListItem& entry = m_folders[folder].items[item];
  if (entry.memberFlag == 1) {
    if (m_actions) (void)m_actions->OpenGroupChat(entry.id);
    return;
  }
  Join(entry, false);
}

void CGroupPanel::Join(const tagListItem& item, bool byMenu) {
  // Permissions 1 and 2 lead to the add dialog, as does 0 outside the menu; 3 only tells the user
  // that the group refuses to be joined, and other values do nothing.
  switch (item.permission) {
    case 0:
      // The menu entry leaves groups that admit without asking to the double-click.
      if (byMenu) return;
      [[fallthrough]];
    case 1:
    case 2:
      if (const auto misc = m_core->Service<IMiscApp>()) {
        BStr name(item.text);
        (void)misc->ShowAddGroupDlg(item.id, name.get());
      }
      return;
    case 3:
      if (const auto manager = m_core->Service<IHomedeckMgr>())
        (void)manager->ShowMessageBox(u"提示"_s, u"群 %1 拒绝加入!"_s.arg(item.text), homedeck::kBoxOk, nullptr);
      return;
    default:
      return;
  }
}

void CGroupPanel::OpenServiceGroup() {
  for (int r = 0; r < int(m_folders.size()); ++r) {
    const auto& items = m_folders[r].items;
    for (int i = 0; i < int(items.size()); ++i) {
      if (items[i].id != kServiceGroup) continue;
      OpenOrJoin(i, r);
      // Stops at the first listing, so a service group present in several channels is opened once.
      return;
    }
  }
}
