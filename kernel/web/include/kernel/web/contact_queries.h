// Kernel's everyday questions about the signed-in account, contacts and discussions. Each call
// looks the owning service up anew through the caller's source, holds nothing and answers a
// fixed fall-back when something is missing. The own Uin, relations, buddy list and status
// live in kernel/contacts/contact_util.h.
#pragma once

#include <set>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseArray;
struct ISinkHelper;

namespace ContactUtil {

ZV_TEST_API BYTE GetSelfNetType(const ServiceSource& services);  // 0 when nobody is signed in
// Blocked and not a buddy; a contact that is both is logged and counts as not blocked.
ZV_API BOOL IsBlocked(const ServiceSource& services, DWORD uin);
BYTE GetContactInfoByte(const ServiceSource& services, DWORD uin, LPCWSTR key);  // 255 when unknown
ZV_TEST_API BYTE GetContactGender(const ServiceSource& services, DWORD uin);     // 255 when unknown
ZV_TEST_API BOOL HasContactFlag(const ServiceSource& services, DWORD uin, DWORD mask);
ZV_TEST_API BOOL InternalIsCFAFlag(DWORD flags);
// 0 for the own Uin or when unknown.
ZV_TEST_API WORD GetContactIMProtocol(const ServiceSource& services, DWORD uin);
[[nodiscard]] ZV_TEST_API HRESULT MarkContactTempOnline(const ServiceSource& services, DWORD uin);
// The contact's name; for an unknown contact the account (own Uin) or the Uin as text, and
// the contact's record is requested so that a later call finds it.
ZV_API QString GetContactName(const ServiceSource& services, DWORD uin);
ZV_API QString GetContactNameEx(const ServiceSource& services, DWORD uin);
// The remark, else the name, else the same fall-back as GetContactName (no request is made).
ZV_TEST_API QString GetRemarkName(const ServiceSource& services, DWORD uin);
// The distinct Uins of `uins` that are not buddies, ascending, as a new array (see
// FilterNonBuddies).
[[nodiscard]] ZV_TEST_API HRESULT GetNonBuddyList(const ServiceSource& services, BOOL dropSelf, IBaseArray* uins,
                                                  IBaseArray** out);

// "普通讨论组" when unknown or unnamed.
ZV_API QString GetDiscussName(const ServiceSource& services, DWORD discussId);
ZV_API BOOL IsDiscussNameEmpty(const ServiceSource& services, DWORD discussId);      // FALSE when unknown
ZV_API DWORD GetDiscussMsgRecvType(const ServiceSource& services, DWORD discussId);  // 0 when unknown
// Empties `ids` and fills it with the discussions `uin` is a member of; TRUE when not empty.
ZV_TEST_API BOOL GetDiscussIdList(const ServiceSource& services, DWORD uin, std::set<DWORD>& ids);
ZV_TEST_API QString GetDiscussMemberName(const ServiceSource& services, DWORD discussId, DWORD uin);
ZV_TEST_API QString GetDiscussMemberShowName(const ServiceSource& services, DWORD discussId, DWORD uin);
ZV_TEST_API WORD GetDiscussMemberStatus(const ServiceSource& services, DWORD discussId, DWORD uin);
ZV_TEST_API WORD GetDiscussMemberHeadIndex(const ServiceSource& services, DWORD discussId, DWORD uin);
// Asks for an unnamed discussion of `members`; the outcome reaches `sink`. E_INVALIDARG
// without members; 0 otherwise, also without a discussion service.
[[nodiscard]] ZV_TEST_API HRESULT CreateDiscuss(const ServiceSource& services, IBaseArray* members, ISinkHelper* sink);

}  // namespace ContactUtil
