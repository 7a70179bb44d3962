// Where Homedeck's classes find the platform core's services; tests put fakes in front.
#pragma once

#include "port/com.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace homedeck {

ZV_TEST_API HRESULT PlatformService(REFIID riid, void** service);

}  // namespace homedeck
