// Where captured frames go: the video window's frame handling.
#pragma once

#include "port/types.h"

namespace fauxcam {

class VideoFrameTarget {
 public:
  // On the capture worker thread: one frame, RGB 5-5-5 rows bottom-up of width * height * 2
  // bytes, `sampleTime` seconds after the capture started.
  virtual void OnFrame(double sampleTime, BYTE* bytes, long length) = 0;

 protected:
  ~VideoFrameTarget() = default;
};

}  // namespace fauxcam
