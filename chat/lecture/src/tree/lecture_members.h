// What the lecture lists do with a member: its status, its head picture, and a chat with it.
#pragma once

#include <QString>

#include "port/types.h"
#include "shared/service_source.h"

struct IGroup;

namespace lecture {

struct MemberRights {
  bool admin = false;
  bool owner = false;
  bool Manages() const { return admin || owner; }
};

// The member's rights in the group; none without a group.
MemberRights RightsOf(IGroup* group, DWORD uin);

// The member's online status; 255 when it is not known.
WORD MemberStatus(const ServiceSource& services, DWORD uin);
// Whether the own user is online.
bool SelfOnline(const ServiceSource& services);
// The member's head picture as a plain path ("wHeadIndex" 0 without a contact record).
QString MemberHeadPicture(const ServiceSource& services, DWORD uin);
// A buddy chat with a buddy; with anybody else a temporary chat carrying the session kind
// (1 group, 2 discussion) and the group or discussion. Nothing for the own Uin.
void OpenMemberChat(const ServiceSource& services, DWORD uin, BYTE sessionType, DWORD root);

}  // namespace lecture
