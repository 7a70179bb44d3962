#include "recording/recorder_tap.h"

#include "interfaces/clipvault.h"

namespace audio {

RecorderTap::RecorderTap() = default;
RecorderTap::~RecorderTap() = default;

void RecorderTap::Hold(IClipvaultMgr* recorder) {
  const std::lock_guard guard(m_lock);
  m_recorder = recorder;
}

void RecorderTap::Release() {
  ComPtr<IClipvaultMgr> released;
  {
    const std::lock_guard guard(m_lock);
    released = std::move(m_recorder);
  }
}

bool RecorderTap::IsHeld() const {
  const std::lock_guard guard(m_lock);
  return bool(m_recorder);
}

void RecorderTap::Hand(int mode, const BYTE* pcm, int len) {
  if (m_mode != mode || len <= 0) return;
  ComPtr<IClipvaultMgr> recorder;
  {
    const std::lock_guard guard(m_lock);
    recorder = m_recorder;
  }
  // Called outside the lock: a release on the main thread does not wait for the recorder.
  if (recorder) recorder->PushAudioData(pcm, LONG(len));
}

}  // namespace audio
