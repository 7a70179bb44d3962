// Where Talkpane's classes find the platform core's services; tests put fakes in front.
#pragma once

#include "port/com.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace talkpane {

// The platform core's service look-up.
ZV_TEST_API HRESULT PlatformService(REFIID riid, void** service);

}  // namespace talkpane
