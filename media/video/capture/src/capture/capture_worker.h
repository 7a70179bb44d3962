// The thread that takes the virtual camera's frames at its frame rate and hands each to the
// frame target, until its owner stops it.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

namespace fauxcam {

class CaptureStop;
class FrameSource;
class VideoFrameTarget;
class VirtualCamera;

class CaptureWorker {
 public:
  CaptureWorker(const VirtualCamera& camera, std::shared_ptr<FrameSource> source, VideoFrameTarget& target,
                std::chrono::milliseconds interval);
  ~CaptureWorker();
  CaptureWorker(const CaptureWorker&) = delete;
  CaptureWorker& operator=(const CaptureWorker&) = delete;

 private:
  void Run();

  const VirtualCamera& m_camera;
  std::shared_ptr<FrameSource> m_source;
  VideoFrameTarget& m_target;
  std::chrono::milliseconds m_interval;
  std::shared_ptr<CaptureStop> m_stop;
  std::thread m_thread;
};

}  // namespace fauxcam
