// Where a class finds the platform core's services. Classes keep the source they look up
// through, so that tests can put fakes in front of the core.
#pragma once

#include <functional>

#include "port/com.h"

using ServiceSource = std::function<HRESULT(REFIID riid, void** service)>;

// The service of interface I through `source`; null when the source is empty or refuses.
template <typename I>
ComPtr<I> FindService(const ServiceSource& source) {
  ComPtr<I> service;
  if (!source || FAILED(source(uuidof<I>(), service.PutVoid()))) return {};
  return service;
}
