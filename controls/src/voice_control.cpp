/*
 * Converts between the mixer's raw values and a volume from 0 to m_range. Reads and writes first
 * ask for the control's maximum, which both proves that the line has the control and gives the
 * scale. Without a mixer, reads give 0 or false and writes fail.
 */
#include "widgetry/voice_control.h"

#include "port/mixer.h"

using port::MixerControlType;
using port::MixerLine;

namespace {

MixerLine LineOf(MixerDeice line) {
  switch (line) {
    case MixerDeice_Wave:
      return MixerLine::WaveOut;
    case MixerDeice_Synth:
      return MixerLine::Synthesizer;
    case MixerDeice_Mic:
      return MixerLine::Microphone;
    // Values not named above are treated as the speakers.
    default:
      return MixerLine::Speakers;
  }
}

}  // namespace

// Fills in lMaximum only, and leaves the structure alone when it returns false.
bool CVoiceControl::GetVolumeControl(MixerDeice line, MixerControlType type, MIXERCONTROL* control) const {
  if (!m_mixer || !control) return false;
  const auto maximum = m_mixer->ControlMaximum(LineOf(line), type);
  if (!maximum) return false;
  control->lMaximum = *maximum;
  return true;
}

unsigned CVoiceControl::GetVolume(MixerDeice line) const {
  MIXERCONTROL control;
  if (!GetVolumeControl(line, MixerControlType::Volume, &control) || control.lMaximum == 0) return 0;
  // A failed reading counts as a missing line, not as a volume.
  const auto raw = m_mixer->ReadControl(LineOf(line), MixerControlType::Volume);
  if (!raw) return 0;
  // Multiplied in 64 bits so that a large raw value cannot overflow. With range 100 and maximum
  // 65535, raw 32768 gives 50.
  return unsigned(std::uint64_t(*raw) * unsigned(m_range) / control.lMaximum);
}

bool CVoiceControl::SetVolume(MixerDeice line, long volume) {
  MIXERCONTROL control;
  if (!GetVolumeControl(line, MixerControlType::Volume, &control) || m_range == 0) return false;
  // The division cuts off the fraction: 50 of 100 with maximum 65535 writes 32767, which GetVolume
  // reads back as 49.
  const long long raw = (long long)(control.lMaximum) * volume / m_range;
  // A volume outside the range is refused, not clamped: 101 of 100 would give 66190, above 65535.
  if (raw < 0 || raw > (long long)control.lMaximum) return false;
  return m_mixer->WriteControl(LineOf(line), MixerControlType::Volume, DWORD(raw));
}

bool CVoiceControl::GetMute(MixerDeice line) const {
  if (!m_mixer) return false;
  // The microphone's mute is the recording input's.
  const MixerLine target = line == MixerDeice_Mic ? MixerLine::Recording : LineOf(line);
  // An input without a mute control reads as not muted.
  if (!m_mixer->ControlMaximum(target, MixerControlType::Mute)) return false;
  const auto value = m_mixer->ReadControl(target, MixerControlType::Mute);
  return value && *value > 0;
}

bool CVoiceControl::SetMute(MixerDeice line, bool mute) {
  MIXERCONTROL control;
  if (!GetVolumeControl(line, MixerControlType::Mute, &control)) return false;
  return m_mixer->WriteControl(LineOf(line), MixerControlType::Mute, mute ? 1 : 0);
}
