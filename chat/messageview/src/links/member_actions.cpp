/*
 * Carries out commands on a group member: adding as a contact, removing from a group and opening a
 * chat. Each command looks up its managers through the given services and ends quietly when one is
 * missing. Adding and removing finish in two steps: the command hands a reply object to the
 * manager, and the outcome arrives in that object's OnResult. The reply objects keep their own
 * ServiceSource, so they can still look up the dialog or main window after the command has
 * returned.
 */
#include "links/member_actions.h"

#include <utility>

#include "interfaces/callback_sinks.h"
#include "interfaces/chat_session.h"
#include "interfaces/contact_finder.h"
#include "interfaces/group.h"
#include "interfaces/group_callbacks.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/user_dialogs.h"
#include "kernel/contacts/contact_util.h"
#include "links/link_actions.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/service_source.h"

using namespace Qt::StringLiterals;

namespace {

// The fields of a found user that the add-contact dialog takes.
constexpr const char16_t* kContactFields[] = {u"dwUin",      u"strUserName", u"wStatus", u"cSex",
                                              u"dwAreaCode", u"dwHeadIndex", u"qwBirth"};

// Takes the result of the account search and opens the add-contact dialog on it. A failed search
// or one without data ends without a message, and the sink reports S_OK in every case.
class AddContactReply final : public ComObject<AddContactReply, SingleThreadCount, IKeyedCallbackSink> {
 public:
  explicit AddContactReply(ServiceSource services) : m_services(std::move(services)) {}

  HRESULT OnResult(LONG code, DWORD, IBaseData* data) override {
    if (code != CallbackResult::Success || !data) return S_OK;
    ComPtr<IBaseData> contact;
    if (!BaseData::CreateData(contact.Put()) || !contact) return S_OK;
    // Only the listed fields go into the fresh record. A copy that fails is passed over, so the
    // dialog still opens with the fields that could be copied.
    for (const char16_t* field : kContactFields) (void)BaseData::CopyValue(data, contact.get(), field, field);
    if (const ComPtr<IAddBuddyMgr> add = FindService<IAddBuddyMgr>(m_services)) (void)add->AddContact(contact.get());
    return S_OK;
  }

 private:
  // The destructor is private and the base a friend, so the object ends through its reference
  // count and cannot be put on the stack or deleted by a holder.
  friend class ComObject<AddContactReply, SingleThreadCount, IKeyedCallbackSink>;
  ~AddContactReply() override = default;

  ServiceSource m_services;
};

// Speaks up only when the removal failed; success shows nothing here.
class DeleteMemberReply final : public ComObject<DeleteMemberReply, SingleThreadCount, IGroupRequestCallback> {
 public:
  explicit DeleteMemberReply(ServiceSource services) : m_services(std::move(services)) {}

  HRESULT OnResult(LONG code, DWORD, IBaseData*) override {
    if (code == CallbackResult::Success) return S_OK;
    if (const ComPtr<IHomedeckMgr> main = FindService<IHomedeckMgr>(m_services))
      (void)main->ShowMessageBox(u"提示"_s, u"删除成员失败!"_s, homedeck::kBoxOk, nullptr);
    return S_OK;
  }

 private:
  friend class ComObject<DeleteMemberReply, SingleThreadCount, IGroupRequestCallback>;
  ~DeleteMemberReply() override = default;

  ServiceSource m_services;
};

}  // namespace

void AddMemberAsContact(const ServiceSource& services, DWORD uin) {
  if (const ComPtr<IContactFingerMgr> finder = FindService<IContactFingerMgr>(services)) {
    // The temporary pointer from Make lets go at the end of the call below, so from then on the
    // reply lives by the reference the finder holds.
    const BStr account(QString::number(uin));
    (void)finder->FindByAccount(account.get(), AddContactReply::Make(services).get());
  }
}

// The question comes before the group is looked up, so a group of 0 or one that cannot be found
// ends silently after the user has agreed. Any answer other than S_OK counts as no.
void ConfirmAndDeleteMember(const ServiceSource& services, DWORD uin, DWORD group) {
  const ComPtr<IHomedeckMgr> main = FindService<IHomedeckMgr>(services);
  if (!main || main->ShowMessageBox(u"提示"_s, u"您真的删除该成员吗?"_s, homedeck::kBoxYesNo, nullptr) != S_OK) return;
  const ComPtr<IGroupMgr> groups = FindService<IGroupMgr>(services);
  ComPtr<IGroup> object;
  if (!groups || !group || FAILED(groups->GetGroup(group, object.Put())) || !object) return;
  // The group removes members by list, so the one number is wrapped in an array.
  ComPtr<IBaseArray> members;
  if (!BaseData::CreateArray(members.Put()) || !members) return;
  (void)members->AddDword(uin);
  (void)object->DeleteGroupMembers(members.get(), DeleteMemberReply::Make(services).get());
}

// Nothing opens for the user's own number. Buddies get a plain session and root is ignored;
// anybody else gets a temporary session whose context names the member.
void OpenMemberChat(const ServiceSource& services, DWORD uin, std::optional<TempChatRoot> root) {
  if (uin == ContactUtil::GetSelfUin(services)) return;
  const ComPtr<IChatSessionMgr> sessions = FindService<IChatSessionMgr>(services);
  if (!sessions) return;
  ComPtr<IChatSession> session;
  if (ContactUtil::IsBuddy(services, uin)) {
    (void)sessions->OpenSession(uin, kChatSessionBuddy, nullptr, session.Put());
    return;
  }
  ComPtr<IBaseData> context;
  if (!BaseData::CreateData(context.Put()) || !context) return;
  (void)context->SetDword(u"dwToUin", uin);
  // Session kind and root number are written together or not at all.
  if (root) {
    (void)context->SetByte(u"cSessionType", root->sessionType);
    (void)context->SetDword(u"dwRootUin", root->root);
  }
  (void)sessions->OpenSession(uin, kChatSessionTemp, context.get(), session.Put());
}
