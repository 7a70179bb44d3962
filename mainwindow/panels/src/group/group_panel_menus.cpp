// The group panel's menus and its opening and joining of groups.
#include <optional>

#include "group/group_actions.h"
#include "group/group_core.h"
#include "group/group_panel.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/sundrix.h"
#include "lookkit/menu_xp.h"
#include "port/bstr.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace {

// The menus are read through their return value: TPM_RETURNCMD hands back the chosen id, or 0 on
// dismissal, and TPM_NONOTIFY keeps the menu from sending notifications to the panel.
constexpr UINT kTrack = TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY;

// Both flags start false, so a failed role query leaves the user with the menu of an ordinary
// member.
struct Role {
  bool admin = false;
  bool owner = false;
};

}  // namespace

UINT CGroupPanel::track(CMenu& menu, int x, int y) {
  // Callers pass positions relative to the panel, but a popup menu is placed in screen
  // coordinates.
  POINT screen{x, y};
  ClientToScreen(&screen);
  return *menu.TrackPopupMenu(kTrack, screen.x, screen.y, this);
}

void CGroupPanel::ShowGroupMenu(DWORD group, int folder, int item, int x, int y) {
  Role role;
  // Being optional keeps "not read" apart from 0, which is a real setting with its own entry; an
  // empty value equals none of 0, 3 and 4, so no entry gets a check mark.
  std::optional<BYTE> receive;
  if (const auto groups = m_core->Service<IGroupMgr>()) {
    ComPtr<IGroup> object;
    if (SUCCEEDED(groups->GetGroup(group, object.put())) && object) {
      BOOL admin = FALSE, owner = FALSE;
      if (SUCCEEDED(object->GetMemberRole(m_core->SelfUin(), &admin, &owner))) role = {admin != FALSE, owner != FALSE};
      ComPtr<IBaseData> info;
      BYTE value = 0;
      if (SUCCEEDED(object->GetInfo(info.put())) && info && SUCCEEDED(info->GetByte(u"cReceiveMsgType", &value)))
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

  // Being offline greys only sending a message and leaving the group; the remaining entries of
  // this menu stay enabled.
  const UINT online = m_core->SelfOffline() ? MF_GRAYED : MF_ENABLED;
  // The indexes may no longer point at a row. In that case neither the leave nor the add entry is
  // offered, and the item is not read.
  const bool exists = IsValidItem(folder, item);
  const bool member = exists && m_folders[folder].items[item].memberFlag == 1;
  CMenuXP menu;
  menu.CreatePopupMenu();
  menu.AppendODMenu(online, entry(kCmdSendMessage, u"Group_Menu_SendMessage"_s));
  menu.AppendODMenu(MF_ENABLED, entry(kCmdViewInfo, u"Group_Menu_VIEWINFO"_s));
  if (role.admin || role.owner) menu.AppendODMenu(MF_ENABLED, entry(kCmdManageMember, u"Group_Menu_ManageMember"_s));
  menu.AppendODPopup(MF_ENABLED, settings, entry(kCmdMessageSetting, u"Group_Menu_MessageSetting"_s));
  menu.AppendODMenu(MF_ENABLED, entry(kCmdViewRecord, u"Group_Menu_ViewRecord"_s));
  if (!role.owner && exists) {
    if (member)
      menu.AppendODMenu(online, entry(kCmdExit, u"Group_Menu_Exit"_s));
    else
      menu.AppendODMenu(MF_ENABLED, entry(kCmdAdd, u"Group_Menu_Add"_s));
  }

  const UINT command = track(menu, x, y);
  // The menu ran its own loop, where the list may have been filled again: the row is found
  // again by its group.
  if (!FindItem(group, folder, item)) folder = item = -1;
  // This runs before the check for the actions object because a group the user has not joined
  // leads to the join step, which needs only the core's services.
  if (command == kCmdSendMessage) {
    OpenOrJoin(item, folder);
    return;
  }
  if (command == kCmdAdd) {
    if (IsValidItem(folder, item)) join(m_folders[folder].items[item], true);
    return;
  }
  if (command == kCmdExit) {
    const auto manager = m_core->Service<IHomedeckMgr>();
    // Only S_OK counts as consent, so a refusal, a closed box or a failed call all leave the
    // membership as it is.
    if (manager && manager->ShowMessageBox(u"提示"_s, u"您真的要退出该群吗?"_s, homedeck::kBoxYesNo, nullptr) == S_OK &&
        m_actions)
      (void)m_actions->QuitGroup(group);
    return;
  }
  if (!m_actions) return;
  // These commands act on the group number, not on the row, so they still work if the item
  // vanished while the menu was open. A dismissed menu gives 0 and ends in the default case.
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

void CGroupPanel::showBlankMenu(int x, int y) {
  const BYTE common = m_core->CommonPriorRecvMsgType();
  const auto entry = [this](UINT command, const QString& key) { return new CMenuXPText(command, m_core->Text(key)); };
  // The check mark compares the values 5, 6, 7 and 9, while the commands below ask for 0, 1, 2 and
  // 4, each lower by 5. A shared setting outside those four leaves every entry unchecked.
  const auto mark = [common](BYTE value) { return common == value ? MF_CHECKED : MF_UNCHECKED; };

  auto* settings = new CMenuXP;
  settings->CreatePopupMenu();
  settings->AppendODMenu(mark(5), entry(kCmdUseOwner, u"Group_Menu_UseOwner"_s));
  settings->AppendODMenu(mark(6), entry(kCmdAllMsgAccept, u"Group_Menu_AllMsgAccept"_s));
  settings->AppendODMenu(mark(7), entry(kCmdAllMsgNotTip, u"Group_Menu_AllMsgNotTip"_s));
  settings->AppendODMenu(mark(9), entry(kCmdAllMsgNot, u"Group_MenuAll_MsgNot"_s));

  CMenuXP menu;
  menu.CreatePopupMenu();
  menu.AppendODMenu(m_core->SelfOffline() ? MF_GRAYED : MF_ENABLED, entry(kCmdSearch, u"Group_Menu_Search"_s));
  menu.AppendODMenu(MF_ENABLED, entry(kCmdCreate, u"Group_Menu_Create"_s));
  menu.AppendODPopup(MF_ENABLED, settings, entry(kCmdAllMsgSetting, u"Group_Menu_AllMsgSetting"_s));

  const UINT command = track(menu, x, y);
  if (command == kCmdCreate) {
    m_core->GotoCreateGroup();
    return;
  }
  // Searching and the shared receive settings need the actions object, while creating a group,
  // handled above, does not.
  if (!m_actions) return;
  switch (command) {
    case kCmdSearch:
      (void)m_actions->FindGroup();
      break;
    case kCmdUseOwner:
      (void)m_actions->SetAllGroupsRecvMsgType(0, m_owner);
      break;
    case kCmdAllMsgAccept:
      (void)m_actions->SetAllGroupsRecvMsgType(1, m_owner);
      break;
    case kCmdAllMsgNotTip:
      (void)m_actions->SetAllGroupsRecvMsgType(2, m_owner);
      break;
    case kCmdAllMsgNot:
      (void)m_actions->SetAllGroupsRecvMsgType(4, m_owner);
      break;
    default:
      break;
  }
}

void CGroupPanel::OpenOrJoin(int item, int folder) {
  // Callers may pass -1 for a row that could not be found again; this check turns that into no
  // action.
  if (!IsValidItem(folder, item)) return;
  const tagListItem& entry = m_folders[folder].items[item];
  // Only a flag of exactly 1 opens the chat; any other value is treated as not being a member and
  // goes on to the admission rule.
  if (entry.memberFlag == 1) {
    if (m_actions) (void)m_actions->OpenGroupChat(entry.id);
    return;
  }
  join(entry, false);
}

void CGroupPanel::join(const tagListItem& item, bool byMenu) {
  // The permission decides the outcome: with 1 or 2 the add dialog opens from either route, with 0
  // only when not called for the menu's add command, and with 3 a refusal message appears. Unknown
  // values are ignored.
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
      // Rows are searched in folder order and then item order, and the first match ends the
      // search, so a group listed in two channels does not open twice.
      if (items[i].id != kServiceGroup) continue;
      OpenOrJoin(i, r);
      return;
    }
  }
}
