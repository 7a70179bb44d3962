// Member commands shared by the member menus of the views and of the room tree.
#pragma once

#include "port/types.h"

// Looks the user up and hands the found record to the add-contact dialog.
void AddMemberAsContact(DWORD uin);
// Asks "您真的删除该成员吗?" and, on consent, removes the member from the group; a refused
// removal shows "删除成员失败!".
void ConfirmAndDeleteMember(DWORD uin, DWORD group);
