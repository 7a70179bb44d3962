// The capture of the given virtual camera's frames for the video window that owns this object:
// finds the camera among the video input devices and hands every frame to the frame target,
// on a capture worker thread, while capturing runs.
#pragma once

#include <memory>

#include <QStringList>

#include "port/types.h"
#include "port/visibility.h"

namespace fauxcam {

class CaptureWorker;
class VirtualCamera;
class VideoFrameTarget;

class ZV_TEST_API CVideoCapture {
 public:
  explicit CVideoCapture(std::shared_ptr<VirtualCamera> camera);
  // Stops capturing as StopCapture does.
  ~CVideoCapture();
  CVideoCapture(const CVideoCapture&) = delete;
  CVideoCapture& operator=(const CVideoCapture&) = delete;

  // The index of the device named "ZorVik Virtual Camera" (exactly), or -1.
  int FindVirtualCamera();
  // 0 once frames go to `target`; 1 for a negative index or a device that cannot be bound;
  // E_POINTER without a target. A capture already running is stopped first.
  LONG StartCapture(int device, HWND owner, int left, int top, int right, int bottom, VideoFrameTarget* target);
  // Returns once the worker has ended: no frame reaches the target afterwards.
  void StopCapture();
  void SetVideoRect(int left, int top, int right, int bottom);
  // Asks the camera for 504x376 frames (379,008 bytes each); nothing without a camera.
  void SetCaptureFormat();

  [[nodiscard]] bool IsRunning() const { return m_worker != nullptr; }
  [[nodiscard]] HWND Owner() const { return m_owner; }
  [[nodiscard]] RECT VideoRect() const { return m_videoRect; }

 private:
  // The video input devices in their order: the camera, when it can take pictures.
  QStringList VideoInputDevices();

  std::shared_ptr<VirtualCamera> m_camera;
  HWND m_owner = nullptr;
  RECT m_videoRect{};
  std::unique_ptr<CaptureWorker> m_worker;
};

}  // namespace fauxcam
