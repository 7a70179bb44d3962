// What the controls ask of services whose owners are other modules: the group service, the
// miscellaneous application and the main-window manager (their owners' own interfaces), the
// chat session router and the own-stock services (not built yet: the controls' public
// declarations); and the display helpers over the contact, group and discussion services
// (names and head pictures). Every call looks the services up anew and holds nothing.
#pragma once

#include <QString>

#include "homedeck/homedeck_mgr.h"
#include "kernel/groups/group.h"
#include "kernel/groups/group_mgr.h"
#include "port/bstr.h"
#include "port/com.h"
#include "sundrix/misc_app.h"
#include "widgetry/chat_sessions.h"
#include "widgetry/self_stocks.h"

struct IBaseArray;
struct IBaseData;

namespace widgetry::neighbours {

// The display name: the signed-in user's or the contact's "strName", else the number.
QString ContactName(DWORD uin);
// The head picture file (custom head, else the system head of the index), aliases resolved.
QString HeadFile(DWORD uin, WORD headIndex);
// The group's custom head file, else the default group head of the skin.
QString GroupHeadFile(DWORD group);
QString GroupName(DWORD group);
QString DiscussName(DWORD discussion);
// The stock reference data of an own-stock hit ("pStkRefData"), or null.
ComPtr<IBaseData> StockRefData(IBaseData* hit);
// Opens or raises a chat session; nothing when the router is missing.
void OpenChatSession(DWORD key, LONG type);

}  // namespace widgetry::neighbours
