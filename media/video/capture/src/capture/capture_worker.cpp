#include "capture/capture_worker.h"

#include <vector>

#include "capture/capture_stop.h"
#include "capture/video_frame_target.h"
#include "capture/virtual_camera.h"

namespace fauxcam {

CaptureWorker::CaptureWorker(const VirtualCamera& camera, std::shared_ptr<FrameSource> source, VideoFrameTarget& target,
                             std::chrono::milliseconds interval)
    : m_camera(camera),
      m_source(std::move(source)),
      m_target(target),
      m_interval(interval),
      m_stop(std::make_shared<CaptureStop>()),
      m_thread([this] { Run(); }) {}

// Cooperative: the worker sees the stop between frames, in its pause and while it waits for a
// picture; once this returns, no frame reaches the target any more.
CaptureWorker::~CaptureWorker() {
  m_stop->Raise();
  m_thread.join();
}

void CaptureWorker::Run() {
  const auto started = std::chrono::steady_clock::now();
  std::vector<BYTE> frame;
  do {
    const CatchSettings settings = m_camera.Settings();
    const std::size_t frameBytes =
        static_cast<std::size_t>(settings.width) * static_cast<std::size_t>(settings.height) * 2;
    if (!m_source->Grab(settings, m_stop, frame) || frame.size() != frameBytes || m_stop->Raised()) continue;
    const std::chrono::duration<double> sampleTime = std::chrono::steady_clock::now() - started;
    try {
      m_target.OnFrame(sampleTime.count(), frame.data(), static_cast<long>(frame.size()));
    } catch (...) {  // the target's failure ends neither the frame loop nor the program
    }
  } while (m_stop->Pause(m_interval));
}

}  // namespace fauxcam
