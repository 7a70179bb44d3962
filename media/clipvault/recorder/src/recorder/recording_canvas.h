// The recording's picture: each RGB 5-5-5 video frame drawn centred on a black 504x376 canvas
// and kept as a bottom-up 24-bit picture, double-buffered so that the latest finished one can
// be read while the next is drawn.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"

namespace clipvault {

class ZV_TEST_API RecordingCanvas {
 public:
  static constexpr int kWidth = 504;
  static constexpr int kHeight = 376;
  static constexpr int kBytesPerPixel = 3;
  static constexpr std::size_t kBytes = std::size_t(kWidth) * kHeight * kBytesPerPixel;  // 568512

  // Zeroed buffers; the last frame size becomes 394x248.
  void Allocate();
  void Free();
  [[nodiscard]] bool Allocated() const { return !m_scratch.empty(); }

  // Draws a frame of width x height pixels, two bytes each, from at most `length` bytes; a
  // frame whose width and height both differ from the last one's starts on black.
  void Draw(int width, int height, const BYTE* pixels, std::size_t length);
  // The latest finished picture (bottom-up rows); empty while not allocated.
  [[nodiscard]] const std::vector<BYTE>& Ready() const { return m_buffers[std::size_t(m_ready)]; }

 private:
  std::array<std::vector<BYTE>, 2> m_buffers;
  std::vector<BYTE> m_scratch;  // top-down rows
  int m_ready = 0;
  int m_lastWidth = 394;
  int m_lastHeight = 248;
};

}  // namespace clipvault
