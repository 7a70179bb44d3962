// Kernel's small helpers over the contact services: the signed-in user, relations, statuses
// and picture checks. They look the services up anew on each call, through the caller's source,
// and hold nothing.
#pragma once

#include <set>

#include <QString>

#include "port/com.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseArray;
struct IBaseData;

namespace ContactUtil {

// The signed-in user's Uin; 0 when nobody is signed in.
ZV_API DWORD GetSelfUin(const ServiceSource& services);
// The relation type the relation service keeps (0 none, 1 buddy, 2 met in a chat, 3 self).
ZV_API DWORD GetRelationType(const ServiceSource& services, DWORD uin);
ZV_API bool IsBuddy(const ServiceSource& services, DWORD uin);
// Empties `uins`, then fills it with the buddies' Uins; E_FAIL without the relation service.
[[nodiscard]] ZV_API HRESULT GetBuddyList(const ServiceSource& services, std::set<DWORD>& uins);
// 255 for Uin 0 or when nothing is known; false only for Uin 0.
ZV_API bool GetContactStatus(const ServiceSource& services, DWORD uin, WORD& status);
ZV_API bool IsContactOnline(const ServiceSource& services, DWORD uin);
// A new array of the distinct Uins of `uins` that are not buddies, ascending, without the
// signed-in user when `dropSelf` is set. E_INVALIDARG for a null or empty list or a null
// out pointer; 0x80070490 and no array when no Uin is left.
[[nodiscard]] HRESULT FilterNonBuddies(const ServiceSource& services, BOOL dropSelf, IBaseArray* uins,
                                       IBaseArray** out);
// True when the low four bits of the contact's cached "dwFlags" hold 1.
ZV_TEST_API bool IsCFA(const ServiceSource& services, DWORD uin);

}  // namespace ContactUtil

namespace Util::Web {
// The address of a user's custom head: the resource text "GetCustomHeadUrl" with the Uin put
// in for its number conversion; empty while nobody is signed in. `kind` is not used.
ZV_TEST_API void GetCustomHeadUrl(const ServiceSource& services, QString& url, int kind, DWORD uin);
}  // namespace Util::Web

// True when the file at the (aliased or plain) path decodes as a picture.
bool IsLoadableImageFile(const QString& path);
