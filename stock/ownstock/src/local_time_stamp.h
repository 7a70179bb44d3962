// The time stamp of the last list the server sent, kept as "Local_TimeStamp" in a domain of
// the user's registry database, so an update asks only for what changed since.
#pragma once

#include "port/types.h"
#include "shared/service_source.h"

namespace stock {

// 0 while it was never written or cannot be read.
DWORD ReadLocalTimeStamp(const ServiceSource& services, const char16_t* domain);
void WriteLocalTimeStamp(const ServiceSource& services, const char16_t* domain, DWORD stamp);

}  // namespace stock
