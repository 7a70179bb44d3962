// Where Audio hands sound to the lesson recorder: the recorder while one is held, and the
// record mode that says which sound it wants (1 the own captured voice, 2 the mixed received
// voices, 0 none). Set on the main thread, read by the capture and mixer threads.
#pragma once

#include <atomic>
#include <mutex>

#include "port/com.h"
#include "port/types.h"
#include "port/visibility.h"

struct IClipvaultMgr;

namespace audio {

class ZV_TEST_API RecorderTap {
 public:
  static constexpr int kOwnVoice = 1;
  static constexpr int kReceivedVoices = 2;

  RecorderTap();
  ~RecorderTap();
  RecorderTap(const RecorderTap&) = delete;
  RecorderTap& operator=(const RecorderTap&) = delete;

  void Hold(IClipvaultMgr* recorder);
  void Release();
  bool IsHeld() const;
  void SetRecordMode(int mode) { m_mode = mode; }

  // Gives the block to the recorder when the record mode is `mode` and a recorder is held.
  void Hand(int mode, const BYTE* pcm, int len);

 private:
  mutable std::mutex m_lock;
  ComPtr<IClipvaultMgr> m_recorder;  // under m_lock
  std::atomic<int> m_mode{0};
};

}  // namespace audio
