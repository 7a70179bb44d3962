// The virtual camera's pictures on X11: Qt's screen grab of the set window, scaled into the
// catch size, or of a region of that size centred on the primary screen.
#pragma once

#include "capture/frame_source.h"

namespace fauxcam {

class ScreenGrabSource final : public FrameSource {
 public:
  // The source where a screen grab is possible (an X11 desktop); null elsewhere.
  static std::unique_ptr<FrameSource> IfAvailable();

  // The grab itself runs on the main thread, which owns the screens; the worker waits for it
  // or for its stop.
  bool Grab(const CatchSettings& settings, const std::shared_ptr<CaptureStop>& stop, std::vector<BYTE>& frame) override;
};

}  // namespace fauxcam
