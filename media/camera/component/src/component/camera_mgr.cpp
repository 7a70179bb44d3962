/*
 * Runs screen captures, started by a direct call or by routed data, one at a time under a lock.
 * The manager hands out a receiver that points back to it; routed data arriving there cancels the
 * request, blocks in the modal capture and then reports the outcome to the sinks. Direct callers
 * just get the result.
 */
#include "component/camera_mgr.h"

#include "capture/capture_desktop.h"
#include "capture/capture_dlg.h"
#include "component/camera_route_receiver.h"
#include "interfaces/data_route.h"
#include "interfaces/extension.h"
#include "port/answer_as.h"
#include "port/local_server.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/module_log.h"

using namespace Qt::StringLiterals;

namespace camera {

HRESULT CCameraRouteReceiver::OnRouteData(LPCWSTR route, IBaseData* data, IUnknown* extra) {
  return m_owner ? m_owner->OnRouteData(route, data, extra) : 0;
}

CCameraMgr::CCameraMgr(ServiceSource services)
    : m_receiver(CCameraRouteReceiver::Make(this)), m_services(std::move(services)) {}

CCameraMgr::~CCameraMgr() {
  // The receiver holds a plain pointer to this object and may outlive it in other hands, so it
  // must be detached first.
  m_receiver->Detach();
  m_receiver = {};
}

HRESULT CCameraMgr::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

LONG CCameraMgr::StartCapture() {
  // One capture at a time for the whole session: the lock file refuses a second holder in
  // this process and in any other.
  port::InstanceLock lock;
  const QString lockPath = port::PrivateRuntimePath(u"CAPTURING"_s);
  if (lockPath.isEmpty() || !lock.TryAcquire(lockPath)) return -1;
  // Grabbed before the capture window exists, so the window is not in its own picture.
  const QImage screen = InstalledCaptureDesktop().GrabScreen();
  if (screen.isNull()) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"Camera", u"the screen grab gave no picture");
    return 0;
  }
  CCaptureDlg capture(screen);
  return *capture.DoModal() == IDOK ? 1 : 0;
}

// An unknown point also answers S_OK and leaves the provider untouched, so callers should null it
// beforehand.
HRESULT CCameraMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (provider && pointId == uuidof<IIMDataRouteReceiver>()) {
    *provider = static_cast<IIMDataRouteReceiver*>(m_receiver.get());
    (*provider)->AddRef();
  }
  return S_OK;
}

// The requester is answered before the capture shows; the sinks hear of the capture after
// it closed, with 0 only when the picture is on the clipboard.
HRESULT CCameraMgr::OnRouteData(LPCWSTR route, IBaseData* data, IUnknown* extra) {
  const ComPtr<IIMDataRouteCenter> centre = FindService<IIMDataRouteCenter>(m_services);
  if (!centre) return 0;
  // The modal loop can run code that drops the last outside reference; TellSinks still needs this
  // object.
  const ComPtr<CCameraMgr> keepAlive(this);
  (void)centre->Cancel(route, data, extra);
  const LONG result = StartCapture();
  // Result 1 becomes flag 0, -1 passes unchanged, and 0 tells nobody.
  if (result != 0) TellSinks(result == 1 ? 0 : result);
  return 0;
}

void CCameraMgr::TellSinks(LONG flag) {
  ComPtr<IIMExtensionPoint> point;
  ComPtr<IBaseArray> agents;
  if (!CsCmd::GetExtensionPoint(uuidof<ICameraSink>(), point.Put()) || !point ||
      FAILED(point->GetAgents(nullptr, agents.Put())) || !agents)
    return;
  UINT count = 0;
  (void)agents->GetCount(&count);
  // Sinks are gathered before the first call, so a sink that changes the registrations cannot
  // disturb the walk.
  std::vector<ComPtr<ICameraSink>> sinks;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IIMExtensionAgent> agent;
    if (FAILED(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), agent.PutVoid())) || !agent) break;
    ComPtr<ICameraSink> sink;
    if (SUCCEEDED(agent->GetProvider(sink.Put())) && sink) sinks.push_back(sink);
  }
  for (const ComPtr<ICameraSink>& sink : sinks) (void)sink->OnCaptureDone(flag);
}

}  // namespace camera
