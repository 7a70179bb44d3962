// The virtual camera: the program's one video input device, "ZorVik Virtual Camera". It takes
// pictures of the window InputCatchWnd sets, scaled into the size SetCatchRect sets, or of a
// region of that size centred on the primary screen. The video service owns it and hands it to
// the video window's capture and the region dialog.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

#include "capture/frame_source.h"
#include "port/visibility.h"

namespace fauxcam {

class ZV_TEST_API VirtualCamera {
 public:
  static constexpr char16_t kDeviceName[] = u"ZorVik Virtual Camera";

  // Takes its pictures from the screen, when there is one to grab.
  VirtualCamera() = default;
  // Takes its pictures from `source` only.
  explicit VirtualCamera(std::shared_ptr<FrameSource> source);

  // Whether pictures can be taken here: the source is there (the screen grab found on demand).
  bool Load();

  // The window to catch; 0 catches the region centred on the screen.
  void InputCatchWnd(WId window);
  // The size of the frames; sizes below one pixel are refused.
  void SetCatchRect(int width, int height);

  [[nodiscard]] CatchSettings Settings() const;
  [[nodiscard]] std::shared_ptr<FrameSource> Source() const;
  // The pause between two frames: the frame rate setting, 5 a second unless set.
  [[nodiscard]] static std::chrono::milliseconds FrameInterval();

 private:
  mutable std::mutex m_mutex;
  CatchSettings m_settings;
  std::shared_ptr<FrameSource> m_source;
  bool m_fixedSource = false;
};

}  // namespace fauxcam
