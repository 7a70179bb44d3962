// Where a manager finds the platform core's services. Tests hand a manager their own source
// to put fakes in front of the real services.
#pragma once

#include <functional>

#include "port/com.h"

namespace kernel {

using ServiceSource = std::function<HRESULT(REFIID riid, void** service)>;

// The platform core's service look-up.
HRESULT PlatformService(REFIID riid, void** service);

template <typename I>
ComPtr<I> FindService(const ServiceSource& source) {
  ComPtr<I> service;
  if (!source || FAILED(source(uuidof<I>(), service.putVoid()))) return {};
  return service;
}

}  // namespace kernel
