// The teacher side's frame handling: compresses every captured frame and sends it in full when
// it changed, or the short "unchanged" image when it did not. While the picture stands still,
// timer 1001 forces a full frame every 6 seconds. Runs on the window's thread.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"

namespace fauxcam {

class ZV_TEST_API FrameSender {
 public:
  static constexpr UINT_PTR kFullFrameTimer = 1001;
  static constexpr UINT kFullFrameMs = 6000;
  // Compressed frames above this are dropped.
  static constexpr std::size_t kMaxFullFrame = 200000;

  using Send = std::function<void(const BYTE* data, DWORD length)>;
  explicit FrameSender(Send send);
  ~FrameSender();
  FrameSender(const FrameSender&) = delete;
  FrameSender& operator=(const FrameSender&) = delete;

  void OnFrame(std::span<const BYTE> frame);
  [[nodiscard]] bool TimerRunning() const;

 private:
  void StopTimer();
  void OnTimer();

  Send m_send;
  std::vector<BYTE> m_lastSent;
  bool m_forceFull = false;
};

}  // namespace fauxcam
