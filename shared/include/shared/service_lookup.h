// A core that looks the platform's services up by interface identifier, and asks for one by type.
#pragma once

#include "port/com.h"
#include "port/visibility.h"

class ZV_INTERFACE ServiceLookup {
 public:
  virtual ~ServiceLookup() = default;

  // The service with one reference for the caller; a failure and no object when missing.
  [[nodiscard]] virtual HRESULT GetService(REFIID riid, void** service) = 0;

  // The service of interface I; null when missing.
  template <typename I>
  ComPtr<I> Service() {
    ComPtr<I> service;
    if (FAILED(GetService(uuidof<I>(), service.PutVoid()))) return {};
    return service;
  }
};
