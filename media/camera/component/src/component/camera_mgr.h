// The screenshot service: one capture at a time in the whole desktop session, run modally on
// the caller's thread. A finished capture leaves its picture on the clipboard. Captures also
// start from the data route (the "Camera" hot key): the request is answered at once, and the
// capture sinks hear when the capture is over.
#pragma once

#include "component/camera_service.h"
#include "interfaces/camera.h"
#include "interfaces/platform_core.h"
#include "port/com.h"

namespace camera {

class CCameraRouteReceiver;

inline constexpr CLSID CLSID_CCameraMgr = "{7BC1A4FF-A467-4F22-B833-5DC9D0E753F0}"_guid;

class ZV_TEST_API CCameraMgr : public ComObject<CCameraMgr, SingleThreadCount, ICameraMgr, DispatchStub<IIMComponent>> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override;
  // ICameraMgr: 1 when the selection went to the clipboard; 0 when the capture closed any
  // other way or the screen gave no picture; -1 when another capture runs (in any process of
  // this user) or the capture lock cannot be had.
  LONG StartCapture() override;
  // IIMComponent
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // What the route receiver passes on.
  HRESULT OnRouteData(LPCWSTR route, IBaseData* data, IUnknown* extra);

 protected:
  explicit CCameraMgr(ServiceSource services = PlatformService);
  ~CCameraMgr() override;

 private:
  friend class ComObject<CCameraMgr, SingleThreadCount, ICameraMgr, DispatchStub<IIMComponent>>;
  void TellSinks(LONG flag);

  ComPtr<CCameraRouteReceiver> m_receiver;
  ServiceSource m_services;  // where the route centre is found
};

}  // namespace camera
