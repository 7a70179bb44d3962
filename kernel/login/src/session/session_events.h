// Calls every sink registered on the extension point of interface I, in registration order;
// a missing point or provider is skipped.
#pragma once

#include <functional>

#include "interfaces/extension.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

template <typename I>
void ForEachEventSink(const std::function<void(I*)>& call) {
  ComPtr<IIMExtensionPoint> point;
  ComPtr<IBaseArray> agents;
  UINT count = 0;
  if (!CsCmd::GetExtensionPoint(uuidof<I>(), point.Put()) || !point ||
      FAILED(point->GetAgents(nullptr, agents.Put())) || !agents || FAILED(agents->GetCount(&count)))
    return;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IUnknown> element;
    ComPtr<IIMExtensionAgent> agent;
    ComPtr<I> sink;
    if (FAILED(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), element.PutVoid())) || !element ||
        FAILED(element.As(agent)) || FAILED(agent->GetProvider(sink.Put())) || !sink)
      continue;
    call(sink.get());
  }
}
