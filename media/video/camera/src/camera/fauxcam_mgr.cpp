/*
 * Runs the video window and the zoom window over one shared camera, and keeps the video center,
 * the room and the recorder in step with them. Pictures are brought to the main thread, then go to
 * the zoom window while it is open, else to the video window. StartVideo looks up the recorder,
 * and StopVideo and CloseVideo let go of it. Missing windows and services are passed over, and the
 * interface calls defined here answer S_OK even then.
 */
#include "camera/fauxcam_mgr.h"

#include <vector>

#include "camera/region_dialog.h"
#include "camera/video_window.h"
#include "camera/zoom_window.h"
#include "capture/virtual_camera.h"
#include "interfaces/clipvault.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/video_center.h"
#include "picture/image_format.h"
#include "port/main_thread.h"
#include "port/post_to_main.h"
#include "push/video_service.h"
#include "shared/module_log.h"

namespace fauxcam {
namespace {

void LogVideoStop() { ModuleLog::Write(u"-", __LINE__, u"--", 2, u"CDlgVirualVideo", u"  结束视频"); }

// The mode 1 size is the main window's video size again.
void StoreSmallVideoSize(const ServiceSource& services) {
  if (const ComPtr<IHomedeckSetting> settings = FindService<IHomedeckSetting>(services))
    (void)settings->SetVideoWindowSize(1);
}

}  // namespace

CFauxcamMgr::CFauxcamMgr() : CFauxcamMgr(PlatformService) {}

CFauxcamMgr::CFauxcamMgr(ServiceSource services)
    : CFauxcamMgr(std::move(services), std::make_shared<VirtualCamera>()) {}

// m_alive holds the manager's address; posted pictures carry only a weak pointer to it, so they do
// not keep it alive.
CFauxcamMgr::CFauxcamMgr(ServiceSource services, std::shared_ptr<VirtualCamera> camera)
    : m_services(std::move(services)), m_camera(std::move(camera)), m_alive(std::make_shared<CFauxcamMgr*>(this)) {}

CFauxcamMgr::~CFauxcamMgr() {
  // Expires before the windows go, so a picture still waiting in the main thread's queue finds no
  // manager.
  m_alive.reset();
  m_zoom.reset();
  m_video.reset();
}

HRESULT CFauxcamMgr::CreateVideoWnd(HWND parent, HWND* window, BSTR server, LONG port, DWORD ownUin, LONG teacher,
                                    DWORD room, DWORD subRoom) {
  // A window from an earlier call goes first, and the size mode starts again at 1.
  m_video.reset();
  m_sizeMode = 1;
  StoreSmallVideoSize(m_services);
  m_video = std::make_unique<CDlgVirualVideo>(this, m_services, m_camera);
  m_video->SetRoom({QString::fromUtf16(server ? server : u""), port, ownUin, teacher, room, subRoom});
  m_video->Create(CDlgVirualVideo::kTemplateId, CWnd::FromHandle(parent));
  if (window) *window = m_video->GetSafeHwnd();
  // Comes after the window is made, because the size is also passed on to m_video. A null server
  // above counts as an empty name.
  if (teacher) SetCaptureSize(1, kSmallPicture.width, kSmallPicture.height);
  return S_OK;
}

HRESULT CFauxcamMgr::StartVideo() {
  // Kept until video stops or closes; if the service was not found, the next start looks again.
  if (!m_recorder) m_recorder = FindService<IClipvaultMgr>(m_services);
  if (m_video) m_video->StartVideo();
  return S_OK;
}

void CFauxcamMgr::ReleaseRecorder() { m_recorder = nullptr; }

HRESULT CFauxcamMgr::CloseVideo() {
  ReleaseRecorder();
  if (const ComPtr<IVideoCenter> center = FindService<IVideoCenter>(m_services)) center->DisConnect();
  // The zoom window closes while the video window still exists, since CloseZoom takes the parent
  // and the mode from it.
  if (m_zoom) CloseZoom();
  m_video.reset();
  return S_OK;
}

HRESULT CFauxcamMgr::StopVideo() {
  ReleaseRecorder();
  if (m_video) {
    // Only a teacher's window has its capture stopped here; the window itself stays, unlike in
    // CloseVideo.
    if (m_video->IsTeacher()) m_video->Capture().StopCapture();
    m_video->SetVideoOff();
    LogVideoStop();
  }
  if (const ComPtr<IVideoCenter> center = FindService<IVideoCenter>(m_services)) center->DisConnect();
  return S_OK;
}

HRESULT CFauxcamMgr::SetCaptureSize(LONG mode, LONG width, LONG height) {
  // When the camera does not load, the size mode and the windows stay as they are too.
  if (!m_camera->Load()) return S_OK;
  m_camera->InputCatchWnd(0);
  m_camera->SetCatchRect(width, height);
  return SetSizeMode(mode, width, height);
}

HRESULT CFauxcamMgr::SelectRegion() {
  if (!m_video) return S_OK;
  CDlgVirualVideoSetting dialog(m_services, m_camera, m_video.get());
  // The modal dialog handles messages while it is open, so the video window may have gone by the
  // time it returns. Any answer but OK changes nothing.
  if (*dialog.DoModal() != IDOK || !m_video) return S_OK;
  AnnounceLargeSize();
  m_video->SetMode(2);
  if (m_zoom) m_zoom->SetMode(2);
  if (CWnd* parent = m_video->GetParent()) parent->SendMessage(kMsgRegionChosen, WPARAM(2));
  ApplyCaptureFormat();
  // No picture of the old size goes out after this.
  if (const ComPtr<IVideoCenter> center = FindService<IVideoCenter>(m_services)) center->ClearImages();
  return S_OK;
}

// The room's administrators and owner tell the room that the picture is now 504x376.
void CFauxcamMgr::AnnounceLargeSize() {
  const ComPtr<IGroupMgr> groups = FindService<IGroupMgr>(m_services);
  ComPtr<IGroup> group;
  // Without a group for the room nobody is told, but SelectRegion still goes on to change the
  // mode.
  if (!groups || FAILED(groups->GetGroup(m_video->RoomOf().room, group.Put())) || !group) return;
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  if (FAILED(group->GetSelfRole(&admin, &owner)) || (!admin && !owner)) return;
  (void)group->VideoSizeNotify(m_video->RoomOf().subRoom, 2, WORD(kLargePicture.width), WORD(kLargePicture.height),
                               nullptr);
}

HRESULT CFauxcamMgr::ApplyCaptureFormat() {
  if (m_video) m_video->Capture().SetCaptureFormat();
  return S_OK;
}

HRESULT CFauxcamMgr::SetSizeMode(LONG mode, LONG width, LONG height) {
  m_sizeMode = mode;
  if (!m_video) return S_OK;
  // The windows take their mode from the width; the mode argument is only stored, and GetSizeMode
  // answers with the video window's.
  const int windowMode = SizeModeForWidth(width);
  m_video->SetMode(windowMode);
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"CFauxcamMgr", u"重新设置了视频的大小 模式=%d  宽度= %d   高度 = %d",
                   windowMode, int(width), int(height));
  if (m_zoom) m_zoom->SetMode(windowMode);
  return S_OK;
}

HRESULT CFauxcamMgr::GetSizeMode(LONG* mode) {
  // Without a video window the caller's value is left untouched.
  if (mode && m_video) *mode = m_video->Mode();
  return S_OK;
}

HRESULT CFauxcamMgr::OpenZoom() {
  if (m_zoom) return S_OK;
  m_zoom = std::make_unique<CDlgVirtualZoom>(this);
  // The zoom window opens in the video window's mode, or in mode 1 when there is no video window.
  m_zoom->SetMode(m_video ? m_video->Mode() : 1);
  m_zoom->Create(CDlgVirtualZoom::kTemplateId, nullptr);
  m_zoom->ShowWindow(SW_SHOW);
  m_zoomed = true;
  return S_OK;
}

// Clearing the flag sends later pictures back to the video window.
void CFauxcamMgr::DestroyZoom() {
  m_zoomed = false;
  m_zoom.reset();
}

HRESULT CFauxcamMgr::CloseZoom() {
  // The parent is told before the zoom window is destroyed. ZoomClosed does the same teardown
  // without this message.
  if (m_video && m_video->GetParent()) m_video->GetParent()->SendMessage(kMsgZoomClosed, WPARAM(m_video->Mode()));
  DestroyZoom();
  return S_OK;
}

HRESULT CFauxcamMgr::ZoomClosed() {
  DestroyZoom();
  return S_OK;
}

template <typename Route>
void CFauxcamMgr::OnMainThread(const BYTE* data, DWORD length, Route route) {
  // Null data with a length is dropped, while null with length 0 goes on as an empty picture.
  if (!data && length) return;
  if (port::IsMainThread()) {
    (this->*route)(data, length);
    return;
  }
  // The bytes are copied into the posted call, because the caller's buffer need not last until the
  // main thread gets to it.
  port::PostToMain(std::weak_ptr<CFauxcamMgr*>(m_alive),
                   [bytes = std::vector<BYTE>(data, data + length), route](CFauxcamMgr* manager) {
                     (manager->*route)(bytes.data(), DWORD(bytes.size()));
                   });
}

HRESULT CFauxcamMgr::OnRecvImage(const BYTE* data, DWORD length) {
  OnMainThread(data, length, &CFauxcamMgr::RouteReceived);
  return S_OK;
}

HRESULT CFauxcamMgr::OnLocalImage(const BYTE* data, DWORD length) {
  OnMainThread(data, length, &CFauxcamMgr::RouteLocal);
  return S_OK;
}

void CFauxcamMgr::RouteReceived(const BYTE* data, DWORD length) {
  if (m_zoomed && m_zoom)
    m_zoom->ReceiveImage(data, length);
  else if (m_video)
    m_video->ReceiveImage(data, length);
}

void CFauxcamMgr::RouteLocal(const BYTE* data, DWORD length) {
  if (m_zoomed && m_zoom)
    m_zoom->ShowLocalFrame(data, length);
  else if (m_video)
    m_video->ShowLocalFrame(data, length);
}

HRESULT CFauxcamMgr::SetTeacher(LONG teacher) {
  if (!m_video) return S_OK;
  m_video->SetTeacher(teacher);
  StoreSmallVideoSize(m_services);
  // Set on its own first, because SetCaptureSize leaves early when the camera does not load, and
  // the windows must still return to the small size.
  SetSizeMode(1, kSmallPicture.width, kSmallPicture.height);
  SetCaptureSize(1, kSmallPicture.width, kSmallPicture.height);
  return S_OK;
}

HRESULT CFauxcamMgr::StopPreview(LONG) {
  if (m_video && m_video->IsVideoOn()) m_video->StopVideo();
  return S_OK;
}

HRESULT CFauxcamMgr::IsZoomed(LONG* zoomed) {
  if (zoomed) *zoomed = m_zoomed ? 1 : 0;
  return S_OK;
}

HRESULT CFauxcamMgr::SetRecording(LONG recording) {
  m_recording = recording != 0;
  return S_OK;
}

// The length argument is ignored: the byte count comes from the mode, so data must hold a full
// picture of that size. Mode 1 selects size 1, and every other mode size 2. Nothing is pushed
// until StartVideo has found the recorder and recording is on.
HRESULT CFauxcamMgr::OnRecordImage(LONG mode, const BYTE* data, LONG) {
  if (!m_recorder || !m_recording || !data) return S_OK;
  const PictureSize size = PictureSizeOf(mode == 1 ? 1 : 2);
  m_recorder->PushVideoFrame(size.width, size.height, 16, 0, data, LONG(size.Bytes()));
  return S_OK;
}

}  // namespace fauxcam
