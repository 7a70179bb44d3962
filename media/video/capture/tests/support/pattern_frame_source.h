// A frame source for tests: a picture of the catch size whose colours follow the position and
// the number of the frame, delivered as the camera delivers its frames.
#pragma once

#include <atomic>

#include <QImage>

#include "capture/frame_source.h"
#include "capture/rgb555_frame.h"

namespace fauxcam_testing {

class PatternFrameSource final : public fauxcam::FrameSource {
 public:
  static QImage Pattern(int width, int height, int frameNumber) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) picture.setPixel(x, y, qRgb(x * 8 % 256, y * 8 % 256, frameNumber * 8 % 256));
    return picture;
  }

  bool Grab(const fauxcam::CatchSettings& settings, const std::shared_ptr<fauxcam::CaptureStop>&,
            std::vector<BYTE>& frame) override {
    fauxcam::ToRgb555BottomUp(Pattern(settings.width, settings.height, m_grabs++), frame);
    return true;
  }

 private:
  std::atomic<int> m_grabs{0};
};

}  // namespace fauxcam_testing
