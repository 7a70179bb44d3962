// What takes the virtual camera's pictures: the screen grab, or a pattern in tests.
#pragma once

#include <memory>
#include <vector>

#include <QtGui/qwindowdefs.h>

#include "port/types.h"

namespace fauxcam {

class CaptureStop;

// What the camera is set to catch: a window (0: none) scaled into the size, or a region of the
// size centred on the primary screen.
struct CatchSettings {
  WId window = 0;
  int width = 394;
  int height = 248;
};

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Runs on the capture worker: one frame of the settings' size, RGB 5-5-5 rows bottom-up of
  // exactly width * height * 2 bytes. False when no picture was taken, or once `stop` is raised.
  [[nodiscard]] virtual bool Grab(const CatchSettings& settings, const std::shared_ptr<CaptureStop>& stop,
                                  std::vector<BYTE>& frame) = 0;
};

}  // namespace fauxcam
