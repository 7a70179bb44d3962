// IIMComponent::GetExtension's answer of a manager that is itself the sink at each of its
// extension points.
#pragma once

#include "port/com.h"

// `self` as the first of `Sinks` whose identifier is `pointId`, with one more reference, and
// S_OK; `otherPoint`, leaving `provider` as it is, at any other point. `provider` is not null.
template <typename... Sinks, typename Self>
HRESULT ProvideSelfAs(Self* self, REFGUID pointId, IUnknown** provider, HRESULT otherPoint) {
  IUnknown* found = nullptr;
  ((found == nullptr && pointId == uuidof<Sinks>() ? void(found = static_cast<Sinks*>(self)) : void()), ...);
  if (!found) return otherPoint;
  found->AddRef();
  *provider = found;
  return S_OK;
}
