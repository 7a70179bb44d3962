/*
 * Decides by a small table which applications a temporary session opens to a stranger; flag and
 * GUID must match in the same entry.
 */
#include "reception/request_admission.h"

namespace peerway {

namespace {

struct Admission {
  BYTE flag;
  GUID application;
};

// Flags combine: 6 (4 | 2) admits the GUIDs ending in 65, 66 and 6B, while 0 admits none.
constexpr Admission kAdmissions[] = {
    {4, "{00000000-0000-0000-0000-000000000065}"_guid},
    {8, "{78418DE1-4726-47BD-BB23-56429C4ADFA1}"_guid},
    {2, "{00000000-0000-0000-0000-000000000066}"_guid},
    {2, "{00000000-0000-0000-0000-00000000006B}"_guid},
};

}  // namespace

bool TempSessionAdmits(BYTE sessionFlags, const GUID& application) {
  for (const Admission& admission : kAdmissions)
    if ((sessionFlags & admission.flag) != 0 && admission.application == application) return true;
  return false;
}

}  // namespace peerway
