// Where a manager finds the platform core's services. Tests hand a manager their own source
// to put fakes in front of the real services.
#pragma once

#include "port/com.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace kernel {

// The platform core's service look-up.
ZV_TEST_API HRESULT PlatformService(REFIID riid, void** service);

}  // namespace kernel
