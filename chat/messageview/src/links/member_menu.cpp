// The member menu of a member name in a view: chat, profile, put out, add, remove.
#include <QWidget>

#include "interfaces/callback_sinks.h"
#include "interfaces/contact_finder.h"
#include "interfaces/group.h"
#include "interfaces/group_callbacks.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/user_dialogs.h"
#include "kernel/contacts/contact_util.h"
#include "links/link_actions.h"
#include "lookkit/menu_xp.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "storage/config.h"
#include "talkpane/messageview/chat_rich_edit.h"

using namespace Qt::StringLiterals;

namespace {

enum MemberCommand : UINT {
  kSendMessage = 100,
  kViewInfo = 101,
  kPutOut = 102,
  kAddContact = 103,
  kDeleteMember = 104,
};

// The fields of a found user that the add-contact dialog takes.
constexpr const char16_t* kContactFields[] = {u"dwUin",      u"strUserName", u"wStatus", u"cSex",
                                              u"dwAreaCode", u"dwHeadIndex", u"qwBirth"};

class AddContactReply final : public ComObject<AddContactReply, SingleThreadCount, IKeyedCallbackSink> {
 public:
  HRESULT OnResult(LONG code, DWORD, IBaseData* data) override {
    if (code != CallbackResult::Success || !data) return S_OK;
    ComPtr<IBaseData> contact;
    if (!BaseData::CreateData(contact.put()) || !contact) return S_OK;
    for (const char16_t* field : kContactFields) (void)BaseData::CopyValue(data, contact.get(), field, field);
    if (const ComPtr<IAddBuddyMgr> add = CsCmd::Service<IAddBuddyMgr>()) (void)add->AddContact(contact.get());
    return S_OK;
  }

 private:
  friend class ComObject<AddContactReply, SingleThreadCount, IKeyedCallbackSink>;
  ~AddContactReply() override = default;
};

class DeleteMemberReply final : public ComObject<DeleteMemberReply, SingleThreadCount, IGroupRequestCallback> {
 public:
  HRESULT OnResult(LONG code, DWORD, IBaseData*) override {
    if (code == CallbackResult::Success) return S_OK;
    if (const ComPtr<IHomedeckMgr> main = CsCmd::Service<IHomedeckMgr>())
      (void)main->ShowMessageBox(u"提示"_s, u"删除成员失败!"_s, homedeck::kBoxOk, nullptr);
    return S_OK;
  }

 private:
  friend class ComObject<DeleteMemberReply, SingleThreadCount, IGroupRequestCallback>;
  ~DeleteMemberReply() override = default;
};

ComPtr<IGroup> groupOf(DWORD number) {
  const ComPtr<IGroupMgr> groups = CsCmd::Service<IGroupMgr>();
  ComPtr<IGroup> group;
  if (groups && number) (void)groups->GetGroup(number, group.put());
  return group;
}

bool selfManages(IGroup* group) {
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  return group && SUCCEEDED(group->GetSelfRole(&admin, &owner)) && (admin || owner);
}

void deleteMember(DWORD uin, DWORD number) {
  const ComPtr<IHomedeckMgr> main = CsCmd::Service<IHomedeckMgr>();
  if (!main || main->ShowMessageBox(u"提示"_s, u"您真的删除该成员吗?"_s, homedeck::kBoxYesNo, nullptr) != S_OK) return;
  const ComPtr<IGroup> group = groupOf(number);
  ComPtr<IBaseArray> members;
  if (!group || !BaseData::CreateArray(members.put()) || !members) return;
  (void)members->AddDword(uin);
  (void)group->DeleteGroupMembers(members.get(), DeleteMemberReply::create().get());
}

}  // namespace

void CLinkRichEdit::ShowMemberMenu(DWORD uin, DWORD group) {
  if (uin == ContactUtil::GetSelfUin()) return;
  const auto entry = [](UINT command, const QString& key) { return new CMenuXPText(command, DOR::LoadStringW(key)); };
  WORD ownStatus = 0;
  const bool offline = !ContactUtil::GetContactStatus(ContactUtil::GetSelfUin(), ownStatus) || ownStatus == 0;
  CMenuXP menu;
  menu.CreatePopupMenu();
  menu.AppendODMenu(offline ? MF_GRAYED : MF_ENABLED, entry(kSendMessage, u"Member_Menu_SendMsg"_s));
  menu.AppendODMenu(MF_ENABLED, entry(kViewInfo, u"Member_Menu_ViewInfo"_s));
  if (group != 0) {
    BOOL shielded = FALSE;
    if (const ComPtr<IHomedeckSetting> settings = CsCmd::Service<IHomedeckSetting>())
      (void)settings->IsShielded(uin, group, &shielded);
    menu.AppendODMenu(shielded ? MF_CHECKED : MF_UNCHECKED, entry(kPutOut, u"ContactPutOut"_s));
  }
  if (!ContactUtil::IsBuddy(uin)) menu.AppendODMenu(MF_ENABLED, entry(kAddContact, u"Member_Menu_Add"_s));
  if (selfManages(groupOf(group).get())) menu.AppendODMenu(MF_ENABLED, entry(kDeleteMember, u"Member_Menu_Delete"_s));

  if (QWidget* w = widget()) w->activateWindow();
  POINT cursor{};
  GetCursorPos(&cursor);
  switch (menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, cursor.x, cursor.y, this)) {
    case kSendMessage:
      OpenMemberChat(uin);
      break;
    case kViewInfo:
      if (const ComPtr<IHomedeckMgr> main = CsCmd::Service<IHomedeckMgr>()) (void)main->ShowContactInfo(uin, 0);
      break;
    case kPutOut:
      if (m_owner) (void)::SendMessage(m_owner, kRichEditOwnerNotify, kRichEditPutOutMember, LPARAM(uin));
      break;
    case kAddContact:
      if (const ComPtr<IContactFingerMgr> finder = CsCmd::Service<IContactFingerMgr>()) {
        const BStr account(QString::number(uin));
        (void)finder->FindByAccount(account.get(), AddContactReply::create().get());
      }
      break;
    case kDeleteMember:
      deleteMember(uin, group);
      break;
    default:
      break;
  }
}
