/*
 * Presents the virtual camera as a device list of at most one entry and runs at most one worker on
 * it. StartCapture replaces a running worker with one that feeds the given target; StopCapture
 * destroys the worker, which joins its thread, so the target must live until then.
 */
#include "capture/video_capture.h"

#include <utility>

#include "capture/capture_worker.h"
#include "capture/virtual_camera.h"
#include "port/hresult.h"

namespace fauxcam {

namespace {

constexpr int kFormatWidth = 504;
constexpr int kFormatHeight = 376;

}  // namespace

CVideoCapture::CVideoCapture(std::shared_ptr<VirtualCamera> camera) : m_camera(std::move(camera)) {}

CVideoCapture::~CVideoCapture() { StopCapture(); }

QStringList CVideoCapture::VideoInputDevices() {
  QStringList devices;
  if (m_camera && m_camera->Load()) devices << QString::fromUtf16(VirtualCamera::kDeviceName);
  return devices;
}

int CVideoCapture::FindVirtualCamera() {
  // -1 when the camera doesn't load, which StartCapture refuses with 1.
  return static_cast<int>(VideoInputDevices().indexOf(QString::fromUtf16(VirtualCamera::kDeviceName)));
}

LONG CVideoCapture::StartCapture(int device, HWND owner, int left, int top, int right, int bottom,
                                 VideoFrameTarget* target) {
  if (!target) return E_POINTER;
  // Comes before the device checks, so a start refused there leaves nothing running, while a null
  // target leaves the old capture as it was.
  StopCapture();
  // The virtual camera is the only device there is.
  if (device < 0 || device >= VideoInputDevices().size()) return 1;
  const std::shared_ptr<FrameSource> source = m_camera->Source();
  if (!source) return 1;
  m_owner = owner;
  SetVideoRect(left, top, right, bottom);
  m_worker = std::make_unique<CaptureWorker>(*m_camera, source, *target, VirtualCamera::FrameInterval());
  return 0;
}

void CVideoCapture::StopCapture() { m_worker.reset(); }

void CVideoCapture::SetVideoRect(int left, int top, int right, int bottom) { m_videoRect = {left, top, right, bottom}; }

void CVideoCapture::SetCaptureFormat() {
  if (m_camera && m_camera->Load()) m_camera->SetCatchRect(kFormatWidth, kFormatHeight);
}

}  // namespace fauxcam
