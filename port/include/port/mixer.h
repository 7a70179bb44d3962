// The sound card's mixer: volume and mute of a few lines (master output, wave output,
// synthesizer, microphone input and the recording input), read and written as raw control
// values from 0 to the control's maximum. The ALSA simple mixer stands behind it; tests use
// a fake.
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace port {

enum class MixerLine { Speakers, WaveOut, Synthesizer, Microphone, Recording };
enum class MixerControlType { Volume, Mute };

class ZV_API Mixer {
 public:
  virtual ~Mixer();

  // The control's largest raw value (its smallest counts as 0); nothing when the line or
  // its control does not exist.
  virtual std::optional<DWORD> ControlMaximum(MixerLine line, MixerControlType type) = 0;
  // The raw value of the first channel (1 or 0 for a mute); nothing when it cannot be read.
  virtual std::optional<DWORD> ReadControl(MixerLine line, MixerControlType type) = 0;
  // Sets every channel; false when the control does not exist or refuses the value.
  virtual bool WriteControl(MixerLine line, MixerControlType type, DWORD value) = 0;
};

// The simple mixer of an ALSA card ("default", "hw:0", ...); null when it cannot be opened.
ZV_API std::unique_ptr<Mixer> OpenAlsaMixer(const QString& card = QStringLiteral("default"));

}  // namespace port
