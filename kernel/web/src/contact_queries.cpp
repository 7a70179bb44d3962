/*
 * Answers questions about contacts, the own account and discussions by finding the service in
 * charge, asking it for a record and reading a field from it. Services are looked up anew on each
 * call and no answer is cached here. Where a service, record or field is missing, the simple
 * queries return a neutral value such as 0, 255 or FALSE, so a caller often cannot tell "unknown"
 * from a real value. Names instead fall back step by step to the account or the number. Questions
 * about discussion members are passed on to member_lookups.
 */
#include "kernel/web/contact_queries.h"

#include "interfaces/black_list.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_remark.h"
#include "interfaces/contact_status.h"
#include "interfaces/discuss.h"
#include "interfaces/im_center.h"
#include "kernel/contacts/contact_util.h"
#include "member_lookups.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/module_log.h"

using namespace Qt::StringLiterals;

namespace {

// Only writes a log entry; the caller carries on. The logged line number is the one in this
// function, so callers are told apart by their text.
void Assert(const char16_t* format, LONG value = 0) {
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"DORASSERT", format, value);
}

// The result code is dropped, so callers must test the pointer: null covers both a missing service
// and an unknown contact.
ComPtr<IBaseData> ContactRecord(const ServiceSource& services, DWORD uin) {
  ComPtr<IBaseData> record;
  if (const auto info = FindService<IContactInfoCore>(services)) (void)info->GetContactInfo(uin, 1, record.Put());
  return record;
}

QString NameOf(IBaseData* record) {
  QString name;
  if (record) (void)BaseData::GetStr(record, u"strName", name);
  return name;
}

// The account for the own Uin, else the Uin as (unsigned) decimal text.
QString NameFallBack(const ServiceSource& services, DWORD uin) {
  const auto center = FindService<IIMCenter>(services);
  DWORD self = 0;
  // Excluding 0 keeps an own Uin that is still unset from matching a query for 0 and returning the
  // account.
  if (center && SUCCEEDED(center->GetUin(&self)) && self == uin && uin != 0) {
    BStr account;
    if (SUCCEEDED(center->GetAccount(account.Put())) && !account.ToQString().isEmpty()) return account.ToQString();
  }
  return QString::number(uin);
}

ComPtr<IDiscuss> FindDiscuss(const ServiceSource& services, DWORD discussId) {
  ComPtr<IDiscuss> discussion;
  if (const auto discussions = FindService<IDiscussMgr>(services))
    (void)discussions->GetDiscuss(discussId, discussion.Put());
  return discussion;
}

}  // namespace

namespace ContactUtil {

// A result of 0 can mean either a failed query or a reported type of 0.
BYTE GetSelfNetType(const ServiceSource& services) {
  const auto center = FindService<IIMCenter>(services);
  BYTE type = 0;
  if (!center || FAILED(center->GetNetType(&type))) return 0;
  return type;
}

// Being a buddy overrides the block: a Uin marked as both is logged as a contradiction and
// reported as not blocked.
BOOL IsBlocked(const ServiceSource& services, DWORD uin) {
  const auto rights = FindService<IRightInfoMgr>(services);
  BOOL blocked = FALSE;
  BOOL buddy = FALSE;
  if (!rights || FAILED(rights->IsInBlackList(uin, &blocked, &buddy))) return FALSE;
  if (blocked && buddy) Assert(u"不是吧，%ld又是好友，又被屏蔽？！", LONG(uin));
  return blocked && !buddy;
}

BYTE GetContactInfoByte(const ServiceSource& services, DWORD uin, LPCWSTR key) {
  BYTE value = 255;
  const ComPtr<IBaseData> record = ContactRecord(services, uin);
  // Returns the literal instead of value, so whatever a failed GetByte may have left there does
  // not get out.
  if (!record || FAILED(record->GetByte(key, &value))) return 255;
  return value;
}

// An unknown contact gives 255, not 0; GetGenderText shows the unknown text for both.
BYTE GetContactGender(const ServiceSource& services, DWORD uin) {
  return GetContactInfoByte(services, uin, u"cGender");
}

BOOL HasContactFlag(const ServiceSource& services, DWORD uin, DWORD mask) {
  DWORD flags = 0;
  const ComPtr<IBaseData> record = ContactRecord(services, uin);
  // One common bit is enough: flags 0x6 with mask 0x3 share 0x2 and give TRUE. To require all bits
  // of a mask, a caller has to ask for them one by one.
  return record && SUCCEEDED(record->GetDword(u"dwFlags", &flags)) && (flags & mask) != 0;
}

// Compares the low four bits as a number instead of testing bit 0: 0x21 matches, while 0x13 gives
// 3 and does not.
BOOL InternalIsCFAFlag(DWORD flags) { return (flags & 0xF) == 1; }

WORD GetContactIMProtocol(const ServiceSource& services, DWORD uin) {
  Assert(u"NOT SUPPORTED!");
  if (uin == GetSelfUin(services)) return 0;
  WORD protocol = 0;
  const ComPtr<IBaseData> record = ContactRecord(services, uin);
  if (!record || FAILED(record->GetWord(u"@wIMProtocol", &protocol))) return 0;
  return protocol;
}

HRESULT MarkContactTempOnline(const ServiceSource& services, DWORD uin) {
  const auto statuses = FindService<IContactStatusMgr>(services);
  ComPtr<IContactSelfStatus> config;
  // SetTempOnline belongs to a second interface of the status service, so it has to be queried for
  // first.
  if (!statuses ||
      FAILED(statuses->QueryInterface(uuidof<IContactSelfStatus>(), reinterpret_cast<void**>(config.Put()))) || !config)
    return E_FAIL;
  return config->SetTempOnline(uin);
}

QString GetContactName(const ServiceSource& services, DWORD uin) {
  const ComPtr<IBaseData> record = ContactRecord(services, uin);
  // A missing record also triggers a request for the contact's basic info, without a callback.
  // This call still returns the fallback at once; a later call can find the name. A record that
  // exists but has no name triggers no request.
  if (!record && uin != GetSelfUin(services)) {
    const auto info = FindService<IContactInfoCore>(services);
    ComPtr<IBaseArray> uins;
    if (info && BaseData::CreateArray(uins.Put()) && uins && SUCCEEDED(uins->AddDword(uin)))
      (void)info->RequestBasicInfo(uins.get(), nullptr, nullptr);
  }
  const QString name = NameOf(record.get());
  return name.isEmpty() ? NameFallBack(services, uin) : name;
}

QString GetContactNameEx(const ServiceSource& services, DWORD uin) { return GetContactName(services, uin); }

// Tries the remark, then the contact's own name, then the account or number. Unlike
// GetContactName, it does not request missing info.
QString GetRemarkName(const ServiceSource& services, DWORD uin) {
  const auto remarks = FindService<IContactRemarkMgr>(services);
  ComPtr<IBaseData> remark;
  QString text;
  if (remarks && SUCCEEDED(remarks->GetRemarkInfo(uin, remark.Put())) && remark &&
      BaseData::GetStr(remark.get(), u"strRemark", text) && !text.isEmpty())
    return text;
  const QString name = NameOf(ContactRecord(services, uin).get());
  return name.isEmpty() ? NameFallBack(services, uin) : name;
}

HRESULT GetNonBuddyList(const ServiceSource& services, BOOL dropSelf, IBaseArray* uins, IBaseArray** out) {
  return FilterNonBuddies(services, dropSelf, uins, out);
}

QString GetDiscussName(const ServiceSource& services, DWORD discussId) {
  BStr name;
  const ComPtr<IDiscuss> discussion = FindDiscuss(services, discussId);
  // A failed lookup and an empty name both end in the generic text, so use IsDiscussNameEmpty to
  // find out whether a discussion is really unnamed.
  if (discussion && SUCCEEDED(discussion->GetName(name.Put())) && !name.ToQString().isEmpty()) return name.ToQString();
  return u"普通讨论组"_s;
}

BOOL IsDiscussNameEmpty(const ServiceSource& services, DWORD discussId) {
  BStr name;
  const ComPtr<IDiscuss> discussion = FindDiscuss(services, discussId);
  // TRUE means the name was read and is empty; an unknown discussion gives FALSE.
  if (!discussion || FAILED(discussion->GetName(name.Put()))) return FALSE;
  return name.ToQString().isEmpty();
}

DWORD GetDiscussMsgRecvType(const ServiceSource& services, DWORD discussId) {
  DWORD type = 0;
  if (const ComPtr<IDiscuss> discussion = FindDiscuss(services, discussId);
      !discussion || FAILED(discussion->GetMsgRecvType(&type)))
    return 0;
  return type;
}

BOOL GetDiscussIdList(const ServiceSource& services, DWORD uin, std::set<DWORD>& ids) {
  // Cleared before anything can fail, so the caller never sees ids from an earlier call, even when
  // FALSE is returned.
  ids.clear();
  const auto discussions = FindService<IDiscussMgr>(services);
  ComPtr<IBaseArray> list;
  if (!discussions || FAILED(discussions->GetDiscussList(list.Put()))) return FALSE;
  return member_lookups::CollectMemberships(discussions.get(), &IDiscussMgr::GetDiscuss, BaseData::DwordsOf(list.get()),
                                            uin, ids);
}

QString GetDiscussMemberName(const ServiceSource& services, DWORD discussId, DWORD uin) {
  return member_lookups::MemberName(FindDiscuss(services, discussId), uin);
}

// The discussion id is ignored: the shown name is the contact's general one, whereas
// GetDiscussMemberName asks the discussion itself.
QString GetDiscussMemberShowName(const ServiceSource& services, DWORD, DWORD uin) {
  return GetContactNameEx(services, uin);
}

WORD GetDiscussMemberStatus(const ServiceSource& services, DWORD discussId, DWORD uin) {
  // The member pointer selects which getter AskMember uses; GetDiscussMemberHeadIndex differs from
  // this function only there.
  return member_lookups::AskMember(FindDiscuss(services, discussId), &IDiscuss::GetMemberStatus, uin);
}

WORD GetDiscussMemberHeadIndex(const ServiceSource& services, DWORD discussId, DWORD uin) {
  return member_lookups::AskMember(FindDiscuss(services, discussId), &IDiscuss::GetMemberHeadIndex, uin);
}

HRESULT CreateDiscuss(const ServiceSource& services, IBaseArray* members, ISinkHelper* sink) {
  if (!members) return E_INVALIDARG;
  const auto discussions = FindService<IDiscussMgr>(services);
  if (!discussions) return S_OK;
  // The members are nested two levels deep: the request holds "arCreateDiscMemList", a list with a
  // single entry, and that entry holds the Uins under "arMemsUin". The name is sent empty.
  ComPtr<IBaseData> entry;
  ComPtr<IBaseArray> list;
  ComPtr<IBaseData> request;
  if (!BaseData::CreateData(entry.Put()) || !BaseData::CreateArray(list.Put()) || !BaseData::CreateData(request.Put()))
    return E_OUTOFMEMORY;
  (void)entry->SetArray(u"arMemsUin", members);
  (void)list->AddData(entry.get());
  (void)request->SetStr(u"strDiscussName", u"");
  (void)request->SetArray(u"arCreateDiscMemList", list.get());
  (void)discussions->CreateDiscuss(request.get(), sink);
  return S_OK;
}

}  // namespace ContactUtil
