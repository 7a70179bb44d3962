// What the controls ask of other modules' services: the display helpers over the contact,
// group and discussion services (names and head pictures), the stock reference data of an
// own-stock hit, and opening a chat session. Every call looks the services up anew through the
// given source and holds nothing.
#pragma once

#include <QString>

#include "interfaces/chat_session.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/self_stock.h"
#include "interfaces/sundrix.h"
#include "port/bstr.h"
#include "port/com.h"
#include "shared/service_source.h"

struct IBaseArray;
struct IBaseData;

namespace widgetry::lookups {

// The display name: the signed-in user's or the contact's "strName", else the number.
QString ContactName(const ServiceSource& services, DWORD uin);
// The head picture file (custom head, else the system head of the index), aliases resolved.
QString HeadFile(const ServiceSource& services, DWORD uin, WORD headIndex);
// The group's custom head file, else the default group head of the skin.
QString GroupHeadFile(const ServiceSource& services, DWORD group);
QString GroupName(const ServiceSource& services, DWORD group);
QString DiscussName(const ServiceSource& services, DWORD discussion);
// The stock reference data of an own-stock hit ("pStkRefData"), or null.
ComPtr<IBaseData> StockRefData(IBaseData* hit);
// Opens or raises a chat session; nothing when the router is missing.
void OpenChatSession(const ServiceSource& services, DWORD key, LONG type);

}  // namespace widgetry::lookups
