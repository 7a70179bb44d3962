// Queued items of the main type "system" that Homedeck builds for notices, and their route to
// the message chain's receivers.
#pragma once

#include <QString>

#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;

namespace homedeck::events {

class EventCore;

// "key" (the decimal number), "maintype" "system", "subtype", "iMsgData" (the notice itself).
// Null when memory runs out.
ZV_TEST_API ComPtr<IBaseData> NewSystemItem(DWORD key, const QString& subType, IBaseData* notice);
// Hands the item to the "system" route with a behaviour object whose four flags are false, for
// the receivers to fill. False when the route centre is missing (the item is dropped).
bool RouteSystemItem(EventCore& core, IBaseData* item);

}  // namespace homedeck::events
