// Volume and mute of one of four sound lines through an opened mixer, scaled to the caller's
// range. No window and no thread: every call goes to the mixer at once.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

namespace port {
class Mixer;
enum class MixerControlType;
}  // namespace port

using HMIXER = port::Mixer*;

enum MixerDeice {
  MixerDeice_Wave = 1,
  MixerDeice_Synth = 2,
  MixerDeice_Mic = 3,
  MixerDeice_Speakers = 0,  // any other value
};

// A found control: its maximum raw value.
struct MIXERCONTROL {
  DWORD lMaximum = 0;
};

class ZV_TEST_API CVoiceControl {
 public:
  CVoiceControl() = default;
  explicit CVoiceControl(int range) : m_range(range) {}

  void SetMixer(HMIXER mixer) { m_mixer = mixer; }
  // The volume scaled to the range; 0 when the line, its control or the reading is missing.
  unsigned GetVolume(MixerDeice line) const;
  bool SetVolume(MixerDeice line, long volume);
  // True when the line's mute control reads above 0 (the microphone's is the recording
  // input's).
  bool GetMute(MixerDeice line) const;
  bool SetMute(MixerDeice line, bool mute);
  bool GetVolumeControl(MixerDeice line, port::MixerControlType type, MIXERCONTROL* control) const;

 private:
  int m_range = 100;
  HMIXER m_mixer = nullptr;
};
