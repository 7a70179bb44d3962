// The mixer thread: waits until every current speaker has decoded sound waiting, pulls an equal
// amount from each into a staging slot of his own, mixes the first ten into one stream and
// passes it to the playback side (and to the recorder while it records the received voices).
// With one speaker it polls every millisecond and passes his sound on unmixed; with several it
// looks every 100 ms, and the amount pulled grows by 3200 bytes per round spent waiting.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "decoders/user_decoder_map.h"
#include "port/messages.h"
#include "port/stoppable_thread.h"
#include "port/types.h"
#include "port/visibility.h"

namespace audio {

class CSoundOutPut;
class RecorderTap;

class ZV_TEST_API CSpeakerMixer {
 public:
  using Clock = std::function<DWORD()>;
  static constexpr int kThreadStopMs = 3000;
  static constexpr int kSlotBytes = 64000;
  static constexpr int kMixedAtMost = 10;
  static constexpr int kStepBytes = 3200;
  static constexpr int kPullAtMost = 32000;

  // The three outlive the mixer; `now` gives the millisecond tick count.
  CSpeakerMixer(CUserDecoderMap& speakers, CSoundOutPut& output, RecorderTap& recorder, Clock now = GetTickCount);
  ~CSpeakerMixer();
  CSpeakerMixer(const CSpeakerMixer&) = delete;
  CSpeakerMixer& operator=(const CSpeakerMixer&) = delete;

  // The thread; when it ends it forgets every speaker. False when it already runs (Start) or
  // did not end in time (Stop).
  bool Start();
  bool Stop();

  // One round of the thread, for tests that drive it by hand while it does not run; the
  // wait in milliseconds before the next round.
  int MixCycle();

 private:
  struct Pulled {
    const BYTE* bytes;
    int length;
  };

  // Every speaker's look; false when one had nothing new (no sound is taken then).
  bool LookAtEverySpeaker(std::size_t speakers, bool& allWaiting);
  void PullFromEverySpeaker(std::size_t speakers);
  void MixAndPassOn();
  void PassOn(const BYTE* pcm, int len);

  CUserDecoderMap& m_speakers;
  CSoundOutPut& m_output;
  RecorderTap& m_recorder;
  Clock m_now;
  int m_waitMs = 1000;
  int m_pullBytes = kPullAtMost;
  int m_step = 1;
  DWORD m_stepResetAt = 0;
  float m_gain = 1.0f;  // MixPcmFrames's
  // A slot for every speaker the map can hold; the mix takes the first ten.
  std::vector<std::array<BYTE, kSlotBytes>> m_slots;
  std::vector<Pulled> m_pulled;
  std::vector<std::int16_t> m_mixed;
  port::StoppableThread m_thread;
};

}  // namespace audio
