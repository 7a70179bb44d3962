/*
 * Passes two asynchronous call-backs on to static handlers that work on a member list. Both sinks
 * hold a plain pointer to the list, and destroying MemberListSinks clears it, so a service that
 * still keeps a sink gets 0 back and the list is not touched. A status event only raises the
 * list's resort flag, while a search result is copied into a new contact record and handed to the
 * list's services.
 */
#include "members/member_list_sinks.h"

#include "members/member_services.h"
#include "shared/base_data.h"
#include "talkpane/lecture/member_list.h"

namespace talkpane::members {

class StatusSink final : public ComObject<StatusSink, SingleThreadCount, IContactIMStatusEvt> {
 public:
  explicit StatusSink(CMemberList* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnContactIMStatusEvt(LONG, DWORD, IBaseData*) override {
    return m_owner ? MemberListSinks::OnStatus(m_owner) : 0;
  }

 private:
  friend class ComObject<StatusSink, SingleThreadCount, IContactIMStatusEvt>;
  ~StatusSink() override = default;
  CMemberList* m_owner;
};

class FoundUserSink final : public ComObject<FoundUserSink, SingleThreadCount, IKeyedCallbackSink> {
 public:
  explicit FoundUserSink(CMemberList* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnResult(LONG code, DWORD, IBaseData* data) override {
    return m_owner ? MemberListSinks::OnFoundUser(m_owner, code, data) : 0;
  }

 private:
  friend class ComObject<FoundUserSink, SingleThreadCount, IKeyedCallbackSink>;
  ~FoundUserSink() override = default;
  CMemberList* m_owner;
};

namespace {

// The fields of a found user that the add-contact flow takes.
constexpr const char16_t* kContactFields[] = {u"dwUin",      u"strUserName", u"wStatus", u"cSex",
                                              u"dwAreaCode", u"dwHeadIndex", u"qwBirth"};

}  // namespace

MemberListSinks::MemberListSinks(CMemberList* owner)
    : m_status(StatusSink::Make(owner)), m_foundUser(FoundUserSink::Make(owner)) {}

// Detach runs before the ComPtr members drop their references: if someone else still holds a sink,
// that sink outlives this object, and its list pointer would otherwise dangle.
MemberListSinks::~MemberListSinks() {
  m_status->Detach();
  m_foundUser->Detach();
}

IContactIMStatusEvt* MemberListSinks::Status() const { return m_status.get(); }
IKeyedCallbackSink* MemberListSinks::FoundUser() const { return m_foundUser.get(); }

HRESULT MemberListSinks::OnStatus(CMemberList* list) {
  if (list->GetSafeHwnd()) list->m_resort = TRUE;
  return 0;
}

HRESULT MemberListSinks::OnFoundUser(CMemberList* list, LONG code, IBaseData* user) {
  if (code != CallbackResult::Success || !user) return 0;
  ComPtr<IBaseData> contact;
  if (!BaseData::CreateData(contact.Put()) || !contact) return 0;
  // The copy results are dropped on purpose, so a field that cannot be copied stops neither the
  // remaining fields nor AddContact.
  for (const char16_t* field : kContactFields) (void)BaseData::CopyValue(user, contact.get(), field, field);
  list->m_services->AddContact(contact.get());
  return 0;
}

}  // namespace talkpane::members
