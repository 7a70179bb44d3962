// The recent panel's menus: buddy, stranger, group, discussion and the empty area.
#include "buddy/panel_helpers.h"
#include "buddy/panel_menu.h"
#include "buddy/panel_services.h"
#include "dialogs/message_dlg.h"
#include "recent/recent_panel.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace homedeck::panels;

namespace {

enum : UINT {
  kAddPerson = 103,
  kSubMenu = 106,
  kDeleteRecent = 120,
  kClearRecent = 121,
  kGroupChat = 122,
  kGroupInfo = 123,
  kGroupMembers = 124,
  kGroupRecord = 126,
  kGroupQuit = 127,
  kGroupAccept = 128,
  kGroupNoTip = 129,
  kGroupRefuse = 130,
  kGroupDisband = 132,
  kDiscussAccept = 142,
  kDiscussNoTip = 143,
  kDiscussSetting = 145,
  kDiscussQuit = 146,
};

}  // namespace

void CRecentPanel::OnItemRClick(int x, int y, int folder, int item) {
  HideCards(false);
  const tagListItem* entry = entryAt(folder, item);
  if (!entry) return;
  CPoint screen(x, y);
  ClientToScreen(&screen);
  const DWORD id = entry->id;
  switch (entry->kind) {
    case kPersonItem:
      if (services().IsBuddy(id))
        ShowBuddyMenu(id, screen);
      else
        ShowStrangerMenu(id, screen);
      break;
    case kStrangerItem:
      ShowStrangerMenu(id, screen);
      break;
    case kGroupItem:
      ShowGroupMenu(id, screen);
      break;
    case kDiscussItem:
      ShowDiscussMenu(id, screen);
      break;
    default:
      break;
  }
}

void CRecentPanel::OnBlankRClick(int x, int y) {
  HideCards(false);
  PanelMenu menu(services());
  menu.Add(kClearRecent, u"ContactDelAllRecent"_s);
  CPoint screen(x, y);
  ClientToScreen(&screen);
  if (menu.Run(this, screen) == kClearRecent) ClearAll();
}

void CRecentPanel::ShowBuddyMenu(DWORD uin, POINT screen) {
  const bool offline = ownOffline();
  // The move-to entries come from Kernel's folders, not from the buddy panel's rows.
  const DWORD current = services().ContactFolder(uin, 0).value_or(0);
  std::vector<DWORD> targets;
  auto moveTo = std::make_unique<PanelMenu>(services());
  for (DWORD folder : services().FolderIds().value_or(std::vector<DWORD>{})) {
    if (folder == current) continue;
    const auto name = services().FolderName(folder);
    if (!name) continue;
    moveTo->AddTextItem(kContactMoveBase + UINT(targets.size()), *name);
    targets.push_back(folder);
  }
  PanelMenu menu(services());
  AddBuddyEntries(menu, services(), uin, offline, std::move(moveTo));
  menu.Add(kDeleteRecent, u"ContactDelRecent"_s, offline);
  menu.Add(kClearRecent, u"ContactDelAllRecent"_s, offline);
  AddRecordEntries(menu);
  const UINT command = menu.Run(this, screen);
  if (command >= kContactMoveBase && command - kContactMoveBase < targets.size()) {
    if (m_page) (void)m_page->MoveContact(uin, targets[command - kContactMoveBase]);
    return;
  }
  runBuddyCommand(command, uin);
}

void CRecentPanel::runBuddyCommand(UINT id, DWORD uin) {
  if (RunBuddyPageCommand(services(), id, uin)) return;
  switch (id) {
    case kContactSendMessage:
      (void)services().OpenSession(uin, kChatSessionBuddy, nullptr);
      break;
    case kContactDelete:
      if (ConfirmDeleteFriend(services(), this, uin) && m_page) (void)m_page->DeleteBuddy(uin);
      break;
    case kContactRemark:
      services().ShowRemark(uin);
      break;
    case kContactPutOut:
      TogglePutOut(services(), uin);
      if (widget()) Invalidate();
      break;
    case kDeleteRecent:
      (void)services().DeleteRecent(uin, kRecentPerson);
      break;
    case kClearRecent:
      ClearAll();
      break;
    default:
      break;
  }
}

void CRecentPanel::ShowStrangerMenu(DWORD uin, POINT screen) {
  const bool offline = ownOffline();
  PanelMenu menu(services());
  menu.Add(kContactSendMessage, u"ContactSendMessage"_s, offline);
  menu.Add(kAddPerson, u"Member_Menu_Add"_s, offline);
  menu.Add(kContactUserPage, u"ContactGotoFriendWeb"_s);
  menu.Add(kContactPutOut, u"ContactPutOut"_s, offline, services().FindInTempBlackList(uin).has_value());
  AddRecordEntries(menu);
  runStrangerCommand(menu.Run(this, screen), uin);
}

void CRecentPanel::runStrangerCommand(UINT id, DWORD uin) {
  switch (id) {
    case kAddPerson:
      findAndAdd(uin);
      break;
    case kContactSendMessage: {
      ComPtr<IBaseData> context;
      if (!BaseData::CreateData(context.put())) break;
      (void)context->SetDword(u"dwToUin", uin);
      (void)services().OpenSession(uin, kChatSessionTemp, context.get());
      break;
    }
    case kContactPutOut:
      toggleTempBlackList(uin);
      if (widget()) Invalidate();
      break;
    case kContactMsgRecord:
      services().ShowMsgRecord(u"临时会话"_s, uin);
      break;
    case kContactViewInfo:
      services().ShowContactInfo(uin, 0);
      break;
    case kContactUserPage:
      services().GotoUserPage(uin);
      break;
    default:
      break;
  }
}

void CRecentPanel::toggleTempBlackList(DWORD uin) {
  if (!services().HasChatSettings()) return;
  const std::optional<LONG> found = services().FindInTempBlackList(uin);
  std::vector<DWORD> list = services().TempBlackList();
  if (found) {
    if (*found >= 0 && *found < LONG(list.size())) list.erase(list.begin() + *found);
  } else {
    list.push_back(uin);
  }
  services().SetTempBlackList(list);
}

void CRecentPanel::findAndAdd(DWORD uin) { (void)services().FindContact(QString::number(uin), m_findSink.get()); }

HRESULT CRecentPanel::OnFindReply(LONG code, DWORD, IBaseData* reply) {
  if (code != -2 || !reply) return 0;
  WORD status = 0;
  QString name;
  DWORD uin = 0, area = 0, head = 0;
  BYTE sex = 0;
  INT64 birth = 0;
  (void)reply->GetWord(u"wStatus", &status);
  (void)BaseData::GetStr(reply, u"strUserName", name);
  (void)reply->GetDword(u"dwUin", &uin);
  (void)reply->GetByte(u"cSex", &sex);
  (void)reply->GetInt64(u"qwBirth", &birth);
  (void)reply->GetDword(u"dwAreaCode", &area);
  (void)reply->GetDword(u"dwHeadIndex", &head);
  ComPtr<IBaseData> person;
  if (!BaseData::CreateData(person.put())) return 0;
  (void)person->SetDword(u"dwUin", uin);
  (void)person->SetStr(u"strUserName", BaseData::Wide(name));
  (void)person->SetWord(u"wStatus", status);
  (void)person->SetByte(u"cSex", sex);
  (void)person->SetDword(u"dwAreaCode", area);
  (void)person->SetDword(u"dwHeadIndex", head);
  (void)person->SetInt64(u"qwBirth", birth);
  services().AddContact(person.get());
  return 0;
}

void CRecentPanel::ShowGroupMenu(DWORD group, POINT screen) {
  const auto facts = services().Group(group);
  if (!facts) return;
  const bool offline = ownOffline();
  PanelMenu menu(services());
  menu.Add(kGroupChat, u"Group_Menu_SendMessage"_s, offline);
  menu.Add(kGroupInfo, u"Group_Menu_VIEWINFO"_s);
  if (facts->admin || facts->owner) menu.Add(kGroupMembers, u"Group_Menu_ManageMember"_s);
  auto setting = std::make_unique<PanelMenu>(services());
  setting->Add(kGroupAccept, u"Group_Menu_MsgAccept"_s, false, facts->receiveType == 0);
  setting->Add(kGroupNoTip, u"Group_Menu_MsgNotTip"_s, false, facts->receiveType == 4);
  setting->Add(kGroupRefuse, u"Group_Menu_MsgNot"_s, false, facts->receiveType == 3);
  menu.AddPopup(std::move(setting), kSubMenu, u"Group_Menu_MessageSetting"_s, offline);
  menu.Add(kGroupRecord, u"Group_Menu_ViewRecord"_s);
  menu.Add(kDeleteRecent, u"ContactDelRecent"_s);
  menu.Add(kClearRecent, u"ContactDelAllRecent"_s);
  if (facts->owner)
    menu.Add(kGroupDisband, u"Group_Menu_DisBand"_s, offline);
  else
    menu.Add(kGroupQuit, u"Group_Menu_Exit"_s, offline);
  runGroupCommand(menu.Run(this, screen), group);
}

void CRecentPanel::runGroupCommand(UINT id, DWORD group) {
  switch (id) {
    case kDeleteRecent:
      (void)services().DeleteRecent(group, kRecentGroup);
      break;
    case kClearRecent:
      ClearAll();
      break;
    case kGroupChat:
      (void)services().OpenSession(group, kChatSessionGroup, nullptr);
      break;
    case kGroupInfo:
      services().ShowGroupOption(0, group);
      break;
    case kGroupMembers:
      services().ShowGroupOption(1, group);
      break;
    case kGroupRecord:
      services().ShowMsgRecord(u"群列表"_s, group);
      break;
    case kGroupQuit:
      if (SUCCEEDED(services().MessageBox(u"提示"_s, u"您真的要退出该群吗?"_s, homedeck::dialogs::kKindYesNo)))
        (void)services().QuitGroup(group);
      break;
    case kGroupAccept:
    case kGroupNoTip:
    case kGroupRefuse: {
      const BYTE type = id == kGroupAccept ? 0 : id == kGroupNoTip ? 4 : 3;
      (void)services().SetGroupRecvMode(group, type);
      RefreshGroup(group);
      break;
    }
    case kGroupDisband:
      services().GotoGroupDisband(group);
      break;
    default:
      break;
  }
}

void CRecentPanel::ShowDiscussMenu(DWORD discussion, POINT screen) {
  const bool offline = ownOffline();
  const DWORD type = services().DiscussRecvMsgType(discussion);
  PanelMenu menu(services());
  menu.Add(kContactSendMessage, u"Discuss_Menu_SendMessage"_s, offline);
  auto setting = std::make_unique<PanelMenu>(services());
  setting->Add(kDiscussAccept, u"Group_Menu_MsgAccept"_s, false, type == 0);
  setting->Add(kDiscussNoTip, u"Group_Menu_MsgNotTip"_s, false, type == 3);
  menu.AddPopup(std::move(setting), kDiscussSetting, u"Discuss_Menu_MessageSetting"_s);
  menu.Add(kDeleteRecent, u"ContactDelRecent"_s);
  menu.Add(kClearRecent, u"ContactDelAllRecent"_s);
  menu.Add(kDiscussQuit, u"Discuss_Menu_Exit"_s, offline);
  runDiscussCommand(menu.Run(this, screen), discussion);
}

void CRecentPanel::runDiscussCommand(UINT id, DWORD discussion) {
  switch (id) {
    case kContactSendMessage:
      (void)services().OpenSession(discussion, kChatSessionDiscussion, nullptr);
      break;
    case kDeleteRecent:
      (void)services().DeleteRecent(discussion, kRecentDiscuss);
      break;
    case kClearRecent:
      ClearAll();
      break;
    case kDiscussAccept:
    case kDiscussNoTip:
      (void)services().SetDiscussRecvMode(discussion, id == kDiscussAccept ? 0 : 3);
      RefreshDiscuss(discussion);
      break;
    case kDiscussQuit:
      if (SUCCEEDED(services().MessageBox(u"提示"_s, u"您真的要退出讨论组吗?"_s, homedeck::dialogs::kKindYesNo)))
        (void)services().QuitDiscuss(discussion);
      break;
    default:
      break;
  }
}
