/*
 * Turns 16-bit frames into the recorder's 24-bit picture. Draw converts into a top-down scratch
 * canvas that persists between frames, then copies it flipped into the buffer that is not current.
 */
#include "recorder/recording_canvas.h"

#include <algorithm>
#include <cstring>

namespace clipvault {

void RecordingCanvas::Allocate() {
  for (std::vector<BYTE>& buffer : m_buffers) buffer.assign(kBytes, 0);
  m_scratch.assign(kBytes, 0);
  m_ready = 0;
  m_lastWidth = 394;
  m_lastHeight = 248;
}

void RecordingCanvas::Free() {
  for (std::vector<BYTE>& buffer : m_buffers) buffer = {};
  m_scratch = {};
  m_ready = 0;
}

void RecordingCanvas::Draw(int width, int height, const BYTE* pixels, std::size_t length) {
  if (!Allocated() || !pixels || width <= 0 || height <= 0) return;
  const int target = m_ready == 0 ? 1 : 0;
  if (width != m_lastWidth && height != m_lastHeight) {
    std::fill(m_scratch.begin(), m_scratch.end(), BYTE(0));
    m_lastWidth = width;
    m_lastHeight = height;
  }
  // A 394x248 frame starts at (55, 64). A frame larger than the canvas gets negative offsets, and
  // the range check below crops it evenly.
  const int x0 = (kWidth - width) / 2;
  const int y0 = (kHeight - height) / 2;
  const std::size_t count = std::size_t(width) * std::size_t(height);
  // Stops at the last whole pixel if the data is short; the remaining pixels keep what the scratch
  // held.
  for (std::size_t k = 0; k < count && 2 * k + 1 < length; ++k) {
    const int x = x0 + int(k % std::size_t(width));
    const int y = y0 + int(k / std::size_t(width));
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) continue;
    const unsigned value = unsigned(pixels[2 * k]) | unsigned(pixels[2 * k + 1]) << 8;
    BYTE* out = &m_scratch[(std::size_t(y) * kWidth + std::size_t(x)) * kBytesPerPixel];
    // Five bits become the top five of a byte: 0x7C00 gives red 248, green and blue 0.
    out[0] = BYTE((value & 0x1F) << 3);  // blue
    out[1] = BYTE((value >> 2) & 0xF8);  // green
    out[2] = BYTE((value >> 7) & 0xF8);  // red
  }
  const std::size_t row = std::size_t(kWidth) * kBytesPerPixel;
  std::vector<BYTE>& picture = m_buffers[std::size_t(target)];
  for (int y = 0; y < kHeight; ++y)
    std::memcpy(&picture[std::size_t(kHeight - 1 - y) * row], &m_scratch[std::size_t(y) * row], row);
  // Switched only after the whole copy, so Ready never names a half-written picture.
  m_ready = target;
}

}  // namespace clipvault
