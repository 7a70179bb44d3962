// What the messages ask of the contact, group and discussion services: names, blocking, the
// relation of a peer met in a chat, the three-minute online mark, and which groups and
// discussions the user shares with a peer. Each call looks the services up anew and holds
// nothing.
#pragma once

#include <set>

#include <QString>

#include "interfaces/discuss.h"
#include "interfaces/group_mgr.h"
#include "kernel/groups/group.h"
#include "kernel/groups/group_events.h"
#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;
struct IBaseData;

namespace peer_lookups {

// Group and discussion events, as far as the messages are concerned.
inline constexpr LONG kGroupEventGone = 2;

inline constexpr LONG kDiscussEventRemoved = 104;

DWORD SelfUin();
// The display name, or empty when nothing is known.
QString ContactNameEx(DWORD uin);
// The display name, else the number itself.
QString ContactName(DWORD uin);
bool IsBuddy(DWORD uin);
// In the black list and not a buddy.
bool IsBlocked(DWORD uin);
DWORD RelationType(DWORD uin);
void SetRelationType(DWORD uin, DWORD type);
// Shows the contact online for three minutes.
void SetTempOnline(DWORD uin);
void AddRecent(DWORD uin, DWORD time);
// The groups / discussions whose member lists hold the Uin.
std::set<DWORD> SharedGroups(DWORD uin);
std::set<DWORD> SharedDiscussions(DWORD uin);

}  // namespace peer_lookups
