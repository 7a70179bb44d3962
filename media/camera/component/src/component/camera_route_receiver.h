// The data-route receiver Camera hands out: it passes routed data to its owner until the
// owner lets go, after which a receiver still held by the route centre does nothing.
#pragma once

#include "interfaces/data_route.h"
#include "port/com.h"

namespace camera {

class CCameraMgr;

class CCameraRouteReceiver final : public ComObject<CCameraRouteReceiver, SingleThreadCount, IIMDataRouteReceiver> {
 public:
  explicit CCameraRouteReceiver(CCameraMgr* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }

  HRESULT OnRouteData(LPCWSTR route, IBaseData* data, IUnknown* extra) override;

 private:
  ~CCameraRouteReceiver() = default;
  CCameraMgr* m_owner;
};

}  // namespace camera
