// The order of group and discussion member lists: online classes first, then the own account
// when busy, the owner, administrators, the own account, and names.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace talkpane {

// A member list entry; the order reads the Uin, the group number and the roles flag (when set,
// the group's owner and administrator marks take part).
struct MemberEntry {
  DWORD uin = 0;
  DWORD group = 0;
  DWORD roles = 0;
  DWORD reserved[4] = {};
};

// What the order compares of one member.
struct MemberFacts {
  DWORD uin = 0;
  WORD status = 0;
  QString name;  // never empty: the Uin in decimal stands in
  bool admin = false;
  bool owner = false;
};

// The member's status, display name and, with the roles flag, its marks in the group `services`
// finds.
ZV_TEST_API MemberFacts GatherMemberFacts(const ServiceSource& services, DWORD uin, DWORD group, bool roles);
// True when `a` goes before `b` in a list of the own account `selfUin`.
ZV_TEST_API bool FactsGoBefore(const MemberFacts& a, const MemberFacts& b, DWORD selfUin);
// The predicate of the member lists' stable sort; the roles are read from the groups `services` finds.
ZV_TEST_API bool MemberGoesBefore(const ServiceSource& services, const MemberEntry& a, const MemberEntry& b);

}  // namespace talkpane
