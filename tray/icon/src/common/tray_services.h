// How Notibar reaches the platform core's services: looked up anew at each use. Classes keep
// the source they look up through, so tests can put fakes in front of the core.
#pragma once

#include "port/visibility.h"
#include "shared/service_source.h"

namespace notibar {

// The service of that identifier, created on the first request as configured.
ZV_TEST_API HRESULT LookUpService(REFIID riid, void** service);

}  // namespace notibar
