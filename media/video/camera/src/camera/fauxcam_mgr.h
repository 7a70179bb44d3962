// The video service of a lecture room (IFauxcamMgr): owns the video window and the zoom
// window, starts and stops video, sets the virtual camera's size, routes local and received
// pictures to the window showing them, and hands pictures to the lesson recorder while it
// records. Windows live on the main thread; pictures handed from other threads are posted
// there, and dropped when the manager has gone.
#pragma once

#include <atomic>
#include <memory>

#include "interfaces/fauxcam.h"
#include "interfaces/platform_core.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IClipvaultMgr;

namespace fauxcam {

class CDlgVirualVideo;
class VirtualCamera;
class CDlgVirtualZoom;

// The message to the video window's parent, with the mode, when the zoom window is closed
// through CloseZoom.
inline constexpr UINT kMsgZoomClosed = 2039;
// The message to the video window's parent, with mode 2, when a region was chosen.
inline constexpr UINT kMsgRegionChosen = 2032;

class ZV_TEST_API CFauxcamMgr : public ComObject<CFauxcamMgr, AtomicCount, IFauxcamMgr, DispatchStub<IIMObject>> {
 public:
  CFauxcamMgr();
  // Over the screen-grabbing camera.
  explicit CFauxcamMgr(ServiceSource services);
  CFauxcamMgr(ServiceSource services, std::shared_ptr<VirtualCamera> camera);

  HRESULT CreateVideoWnd(HWND parent, HWND* window, BSTR server, LONG port, DWORD ownUin, LONG teacher, DWORD room,
                         DWORD subRoom) override;
  HRESULT StartVideo() override;
  HRESULT CloseVideo() override;
  HRESULT OnRecvImage(const BYTE* data, DWORD length) override;
  HRESULT StopVideo() override;
  HRESULT SetCaptureSize(LONG mode, LONG width, LONG height) override;
  HRESULT SelectRegion() override;
  HRESULT ApplyCaptureFormat() override;
  HRESULT SetSizeMode(LONG mode, LONG width, LONG height) override;
  HRESULT GetSizeMode(LONG* mode) override;
  HRESULT OpenZoom() override;
  HRESULT CloseZoom() override;
  HRESULT OnLocalImage(const BYTE* data, DWORD length) override;
  HRESULT ZoomClosed() override;
  HRESULT SetTeacher(LONG teacher) override;
  HRESULT StopPreview(LONG unused) override;
  HRESULT IsZoomed(LONG* zoomed) override;
  HRESULT SetRecording(LONG recording) override;
  HRESULT OnRecordImage(LONG mode, const BYTE* data, LONG unused) override;
  // IIMObject: the stop closes video as CloseVideo does.
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return CloseVideo(); }

  // Tests: the windows, null when there are none.
  [[nodiscard]] CDlgVirualVideo* VideoWindow() const { return m_video.get(); }
  [[nodiscard]] CDlgVirtualZoom* ZoomWindow() const { return m_zoom.get(); }

 protected:
  ~CFauxcamMgr() override;

 private:
  // Runs `route` on the main thread: at once there, else posted while the manager lives.
  template <typename Route>
  void OnMainThread(const BYTE* data, DWORD length, Route route);
  void RouteReceived(const BYTE* data, DWORD length);
  void RouteLocal(const BYTE* data, DWORD length);
  void DestroyZoom();
  void AnnounceLargeSize();
  void ReleaseRecorder();

  ServiceSource m_services;
  std::shared_ptr<VirtualCamera> m_camera;
  std::unique_ptr<CDlgVirualVideo> m_video;
  std::unique_ptr<CDlgVirtualZoom> m_zoom;
  bool m_zoomed = false;
  LONG m_sizeMode = 1;
  ComPtr<IClipvaultMgr> m_recorder;
  std::atomic<bool> m_recording{false};
  std::shared_ptr<CFauxcamMgr*> m_alive;
};

}  // namespace fauxcam
