// Where Widgetry's controls find the platform core's services; tests put fakes in front.
#pragma once

#include "port/com.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace widgetry {

ZV_TEST_API HRESULT PlatformService(REFIID riid, void** service);

}  // namespace widgetry
