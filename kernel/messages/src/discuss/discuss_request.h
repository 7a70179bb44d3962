// The discussion request routine: completes a command 19 request (group-number fields, the
// own Uin) and sends it through the session's sender with its reply adapter.
#pragma once

#include "interfaces/cs_processor.h"
#include "port/com.h"
#include "shared/service_source.h"

struct IBaseData;
struct IProtocolParseBase;

namespace DiscussionRequest {

// Writes "dwBaseGroupId" (a copy of "dwGroupId" when present), "wCsCmdNo:" 19, "wSubCmdNo:",
// "dwFromUin" (`from`, or the own Uin for 0) and "dwToUin" (`to`, or "dwGroupId" for 0),
// then sends. True when the sender took the request. The own Uin is the IM centre's that
// `services` find.
[[nodiscard]] bool Send(const ServiceSource& services, WORD subCommand, IBaseData* request, IProtocolParseBase* codec,
                        ICSReplySink* sink, DWORD from = 0, DWORD to = 0);

// The same with a new discussion codec of that sub-command.
[[nodiscard]] bool Send(const ServiceSource& services, WORD subCommand, IBaseData* request, ICSReplySink* sink);

}  // namespace DiscussionRequest
