// The member menu of a member name in a view: chat, profile, put out, add, remove.
#include <QWidget>

#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "kernel/contacts/contact_util.h"
#include "links/link_actions.h"
#include "links/member_actions.h"
#include "lookkit/menu_xp.h"
#include "shared/service_source.h"
#include "storage/config.h"
#include "talkpane/messageview/chat_rich_edit.h"

using namespace Qt::StringLiterals;

namespace {

// The values must not be 0, because a popup menu with TPM_RETURNCMD returns 0 when nothing is
// chosen.
enum MemberCommand : UINT {
  kSendMessage = 100,
  kViewInfo = 101,
  kPutOut = 102,
  kAddContact = 103,
  kDeleteMember = 104,
};

// Null when the number is 0, the manager is missing or the group is not found; selfManages accepts
// that null.
ComPtr<IGroup> groupOf(const ServiceSource& services, DWORD number) {
  const ComPtr<IGroupMgr> groups = FindService<IGroupMgr>(services);
  ComPtr<IGroup> group;
  if (groups && number) (void)groups->GetGroup(number, group.put());
  return group;
}

// The role flags count only if the call succeeded, so an unknown role means no right to remove
// members.
bool selfManages(IGroup* group) {
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  return group && SUCCEEDED(group->GetMemberRole(ContactUtil::GetSelfUin(), &admin, &owner)) && (admin || owner);
}

}  // namespace

// Builds the menu from the present state, waits for the choice and carries it out. A group of 0
// means the name has no group behind it, and then both the put-out and the delete entry are left
// out.
void CLinkRichEdit::ShowMemberMenu(DWORD uin, DWORD group) {
  if (uin == ContactUtil::GetSelfUin()) return;
  const auto entry = [](UINT command, const QString& text) { return new CMenuXPText(command, text); };
  WORD ownStatus = 0;
  // A status that cannot be read counts as offline, like status 0, and greys the chat entry.
  const bool offline = !ContactUtil::GetContactStatus(ContactUtil::GetSelfUin(), ownStatus) || ownStatus == 0;
  CMenuXP menu;
  menu.CreatePopupMenu();
  menu.AppendODMenu(offline ? MF_GRAYED : MF_ENABLED, entry(kSendMessage, DOR::LoadStringW(u"Member_Menu_SendMsg"_s)));
  menu.AppendODMenu(MF_ENABLED, entry(kViewInfo, DOR::LoadStringW(u"Member_Menu_ViewInfo"_s)));
  if (group != 0) {
    // Starts as FALSE, so the entry is shown unchecked when the settings service is missing.
    BOOL shielded = FALSE;
    if (const ComPtr<IHomedeckSetting> settings = FindService<IHomedeckSetting>(m_services))
      (void)settings->IsShielded(uin, group, &shielded);
    menu.AppendODMenu(shielded ? MF_CHECKED : MF_UNCHECKED, entry(kPutOut, DOR::LoadStringW(u"ContactPutOut"_s)));
  }
  if (!ContactUtil::IsBuddy(uin))
    menu.AppendODMenu(MF_ENABLED, entry(kAddContact, DOR::LoadStringW(u"Member_Menu_Add"_s)));
  if (selfManages(groupOf(m_services, group).get()))
    menu.AppendODMenu(MF_ENABLED, entry(kDeleteMember, DOR::LoadStringW(u"Member_Menu_Delete"_s)));

  if (QWidget* w = widget()) w->activateWindow();
  POINT cursor{};
  GetCursorPos(&cursor);
  switch (*menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, cursor.x, cursor.y, this)) {
    case kSendMessage:
      // No root is passed, so a temporary chat opened here carries only the member's number.
      OpenMemberChat(m_services, uin);
      break;
    case kViewInfo:
      if (const ComPtr<IHomedeckMgr> main = FindService<IHomedeckMgr>(m_services)) (void)main->ShowContactInfo(uin, 0);
      break;
    case kPutOut:
      // Putting out is left to the owner window, which gets the member's number; without an owner
      // the command does nothing.
      if (m_owner) (void)::SendMessage(m_owner, kRichEditOwnerNotify, kRichEditPutOutMember, LPARAM(uin));
      break;
    case kAddContact:
      AddMemberAsContact(m_services, uin);
      break;
    case kDeleteMember:
      ConfirmAndDeleteMember(m_services, uin, group);
      break;
    // A menu closed without a choice ends here.
    default:
      break;
  }
}
