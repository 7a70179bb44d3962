// What the messages ask of the contact, group and discussion services: names, blocking, the
// relation of a peer met in a chat, the three-minute online mark, and which groups and
// discussions the user shares with a peer. Each call looks the services up anew through the
// caller's source and holds nothing.
#pragma once

#include <set>

#include <QString>

#include "interfaces/discuss.h"
#include "interfaces/group_mgr.h"
#include "kernel/groups/group.h"
#include "kernel/groups/group_events.h"
#include "port/bstr.h"
#include "port/com.h"
#include "shared/service_source.h"

struct IBaseArray;
struct IBaseData;

namespace peer_lookups {

// Group and discussion events, as far as the messages are concerned.
inline constexpr LONG kGroupEventGone = 2;

inline constexpr LONG kDiscussEventRemoved = 104;

DWORD SelfUin(const ServiceSource& services);
// The display name, or empty when nothing is known.
QString ContactNameEx(const ServiceSource& services, DWORD uin);
// The display name, else the number itself.
QString ContactName(const ServiceSource& services, DWORD uin);
bool IsBuddy(const ServiceSource& services, DWORD uin);
// In the black list and not a buddy.
bool IsBlocked(const ServiceSource& services, DWORD uin);
DWORD RelationType(const ServiceSource& services, DWORD uin);
void SetRelationType(const ServiceSource& services, DWORD uin, DWORD type);
// Shows the contact online for three minutes.
void SetTempOnline(const ServiceSource& services, DWORD uin);
void AddRecent(const ServiceSource& services, DWORD uin, DWORD time);
// The groups / discussions whose member lists hold the Uin.
std::set<DWORD> SharedGroups(const ServiceSource& services, DWORD uin);
std::set<DWORD> SharedDiscussions(const ServiceSource& services, DWORD uin);

}  // namespace peer_lookups
