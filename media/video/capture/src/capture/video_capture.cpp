#include "capture/video_capture.h"

#include <QStringList>

#include "capture/capture_worker.h"
#include "capture/virtual_camera.h"
#include "port/hresult.h"

namespace fauxcam {

namespace {

// The video input devices in their order: the virtual camera, when it has a source.
QStringList VideoInputDevices() {
  QStringList devices;
  if (VirtualCamera::Load()) devices << QString::fromUtf16(VirtualCamera::kDeviceName);
  return devices;
}

constexpr int kFormatWidth = 504;
constexpr int kFormatHeight = 376;

}  // namespace

CVideoCapture::CVideoCapture() = default;

CVideoCapture::~CVideoCapture() { StopCapture(); }

int CVideoCapture::FindVirtualCamera() {
  return static_cast<int>(VideoInputDevices().indexOf(QString::fromUtf16(VirtualCamera::kDeviceName)));
}

LONG CVideoCapture::StartCapture(int device, HWND owner, int left, int top, int right, int bottom,
                                 VideoFrameTarget* target) {
  if (!target) return E_POINTER;
  StopCapture();
  // The virtual camera is the only device there is.
  if (device < 0 || device >= VideoInputDevices().size()) return 1;
  VirtualCamera* camera = VirtualCamera::Load();
  const std::shared_ptr<FrameSource> source = camera ? camera->Source() : nullptr;
  if (!source) return 1;
  m_owner = owner;
  SetVideoRect(left, top, right, bottom);
  m_worker = std::make_unique<CaptureWorker>(*camera, source, *target, VirtualCamera::FrameInterval());
  return 0;
}

void CVideoCapture::StopCapture() { m_worker.reset(); }

void CVideoCapture::SetVideoRect(int left, int top, int right, int bottom) { m_videoRect = {left, top, right, bottom}; }

void CVideoCapture::SetCaptureFormat() {
  if (VirtualCamera* camera = VirtualCamera::Load()) camera->SetCatchRect(kFormatWidth, kFormatHeight);
}

}  // namespace fauxcam
