/*
 * Gathers the objects that the agents of an extension point provide for one interface. It goes
 * from the core to the point, then to its agents and their providers, and returns an empty vector
 * if the core, the point or the agent list cannot be had.
 */
#include "common/vec_sink.h"

#include "common/extension.h"
#include "common/platform_core.h"
#include "shared/base_data.h"

namespace PlatformCore {

std::vector<ComPtr<IUnknown>> CollectExtensionObjects(REFGUID pointId, REFIID riid) {
  std::vector<ComPtr<IUnknown>> objects;
  ComPtr<IIMPlatformCore> core;
  if (!GetCore(core.Put())) return objects;
  ComPtr<IIMExtensionPoint> point;
  if (FAILED(core->GetExtensionPoint(pointId, point.Put())) || !point) return objects;
  ComPtr<IBaseArray> agents;
  UINT count = 0;
  if (FAILED(point->GetAgents(nullptr, agents.Put())) || !agents || FAILED(agents->GetCount(&count))) return objects;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IUnknown> element;
    if (FAILED(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), element.PutVoid())) || !element) continue;
    const ComPtr<IIMExtensionAgent> agent = element.As<IIMExtensionAgent>();
    void* object = nullptr;
    // Agents that provide nothing are skipped, so positions in the result need not match agent
    // positions. Adopt takes over the reference from GetProvider without adding another.
    if (!agent || FAILED(agent->GetProvider(riid, &object)) || !object) continue;
    // Every interface begins with IUnknown, so the object is also an IUnknown.
    objects.push_back(ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(object)));
  }
  return objects;
}

}  // namespace PlatformCore
