// Where Camera's classes find the platform core's services; tests put fakes in front.
#pragma once

#include "port/visibility.h"
#include "shared/service_source.h"

namespace camera {

ZV_TEST_API HRESULT PlatformService(REFIID riid, void** service);

}  // namespace camera
