// Raising group events: every sink registered at the extension point hears the event.
#pragma once

#include <cstdint>

#include "interfaces/group_events.h"
#include "port/visibility.h"

struct IBaseData;

namespace GroupEvent {

// Calls OnGroupEvent / OnGroupSysMsgEvent of every sink registered now; results are ignored.
ZV_API void Fire(LONG event, DWORD group, std::uintptr_t extra = 0);
ZV_API void FireSysMsg(LONG kind, DWORD group, IBaseData* notice);

}  // namespace GroupEvent
