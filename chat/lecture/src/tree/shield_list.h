// A group's shield list in the settings: the members whose messages the own user does not see.
#pragma once

#include <vector>

#include "port/types.h"

struct IHomedeckSetting;

namespace lecture {

// The member goes off the list when it is on it, else onto it; an unreadable list takes no one on.
void ToggleShield(IHomedeckSetting* settings, DWORD group, DWORD uin);
void StoreShieldList(IHomedeckSetting* settings, DWORD group, const std::vector<DWORD>& uins);

}  // namespace lecture
