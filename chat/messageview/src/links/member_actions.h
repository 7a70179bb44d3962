// Member commands shared by the member menus of the views and of the room tree.
#pragma once

#include "port/types.h"
#include "shared/service_source.h"

// Looks the user up and hands the found record to the add-contact dialog; the finder, the dialog,
// the group manager and the main window manager are those `services` finds.
void AddMemberAsContact(const ServiceSource& services, DWORD uin);
// Asks "您真的删除该成员吗?" and, on consent, removes the member from the group; a refused
// removal shows "删除成员失败!".
void ConfirmAndDeleteMember(const ServiceSource& services, DWORD uin, DWORD group);
