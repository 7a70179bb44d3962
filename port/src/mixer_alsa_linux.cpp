// The mixer over ALSA's simple mixer elements: "Master", "PCM" and "Synth" for playback,
// "Mic" and "Capture" for recording. ALSA's switches say "on"; a mute control is the
// inverse of the switch.
#include <alsa/asoundlib.h>

#include "port/mixer.h"

namespace port {

Mixer::~Mixer() = default;

namespace {

// The simple element that serves a mixer line, and which side of it, capture or playback, the ALSA
// calls must use.
struct Element {
  const char* name;
  bool capture;
};

Element ElementOf(MixerLine line) {
  switch (line) {
    case MixerLine::WaveOut:
      return {"PCM", false};
    case MixerLine::Synthesizer:
      return {"Synth", false};
    case MixerLine::Microphone:
      return {"Mic", true};
    case MixerLine::Recording:
      return {"Capture", true};
    // Leaves the switch for the shared return, so a line value outside the enum also ends up at
    // "Master".
    case MixerLine::Speakers:
      break;
  }
  return {"Master", false};
}

// Turns ALSA's raw volumes, whose range need not start at 0, into a scale that does. Each public
// call finds its element anew and checks that it has the volume or switch for its direction before
// using it. With a raw range of 5 to 36, ControlMaximum gives 31, WriteControl with 10 sets raw
// 15, and ReadControl turns raw 15 back into 10. The object owns the handle and closes it when
// destroyed.
class AlsaMixer final : public Mixer {
 public:
  explicit AlsaMixer(snd_mixer_t* handle) : m_handle(handle) {}
  ~AlsaMixer() override { snd_mixer_close(m_handle); }

  // No value means that the element or the asked control is absent, or that its range cannot be
  // read; a present volume with a single step gives 0 instead.
  std::optional<DWORD> ControlMaximum(MixerLine line, MixerControlType type) override {
    const Element element = ElementOf(line);
    snd_mixer_elem_t* elem = Find(element);
    if (!elem) return std::nullopt;
    if (type == MixerControlType::Mute) {
      if (!HasSwitch(elem, element.capture)) return std::nullopt;
      return 1;
    }
    long min = 0;
    long max = 0;
    if (!HasVolume(elem, element.capture)) return std::nullopt;
    const int rc = element.capture ? snd_mixer_selem_get_capture_volume_range(elem, &min, &max)
                                   : snd_mixer_selem_get_playback_volume_range(elem, &min, &max);
    if (rc < 0 || max < min) return std::nullopt;
    return DWORD(max - min);
  }

  std::optional<DWORD> ReadControl(MixerLine line, MixerControlType type) override {
    const Element element = ElementOf(line);
    snd_mixer_elem_t* elem = Find(element);
    if (!elem) return std::nullopt;
    // One channel stands for the whole element, while WriteControl sets all channels alike.
    const auto channel = SND_MIXER_SCHN_FRONT_LEFT;
    if (type == MixerControlType::Mute) {
      if (!HasSwitch(elem, element.capture)) return std::nullopt;
      int on = 0;
      const int rc = element.capture ? snd_mixer_selem_get_capture_switch(elem, channel, &on)
                                     : snd_mixer_selem_get_playback_switch(elem, channel, &on);
      if (rc < 0) return std::nullopt;
      return on ? 0u : 1u;
    }
    if (!HasVolume(elem, element.capture)) return std::nullopt;
    long min = 0;
    long max = 0;
    long value = 0;
    const int rangeRc = element.capture ? snd_mixer_selem_get_capture_volume_range(elem, &min, &max)
                                        : snd_mixer_selem_get_playback_volume_range(elem, &min, &max);
    const int rc = element.capture ? snd_mixer_selem_get_capture_volume(elem, channel, &value)
                                   : snd_mixer_selem_get_playback_volume(elem, channel, &value);
    // A raw value below the minimum would wrap round to a huge DWORD in the subtraction, so it
    // counts as a failed read.
    if (rangeRc < 0 || rc < 0 || value < min) return std::nullopt;
    return DWORD(value - min);
  }

  bool WriteControl(MixerLine line, MixerControlType type, DWORD value) override {
    const Element element = ElementOf(line);
    snd_mixer_elem_t* elem = Find(element);
    if (!elem) return false;
    if (type == MixerControlType::Mute) {
      if (!HasSwitch(elem, element.capture)) return false;
      // Any nonzero value mutes, which turns the ALSA switch off.
      const int on = value ? 0 : 1;
      return (element.capture ? snd_mixer_selem_set_capture_switch_all(elem, on)
                              : snd_mixer_selem_set_playback_switch_all(elem, on)) >= 0;
    }
    if (!HasVolume(elem, element.capture)) return false;
    long min = 0;
    long max = 0;
    if ((element.capture ? snd_mixer_selem_get_capture_volume_range(elem, &min, &max)
                         : snd_mixer_selem_get_playback_volume_range(elem, &min, &max)) < 0)
      return false;
    // A value past the top is refused, not clamped: with a raw range of 5 to 36, 31 passes and 32
    // fails.
    if (long(value) > max - min) return false;
    const long raw = min + long(value);
    return (element.capture ? snd_mixer_selem_set_capture_volume_all(elem, raw)
                            : snd_mixer_selem_set_playback_volume_all(elem, raw)) >= 0;
  }

 private:
  snd_mixer_elem_t* Find(const Element& element) const {
    snd_mixer_selem_id_t* id = nullptr;
    // The id lies on this function's stack and serves the lookup alone. The element found belongs
    // to the mixer handle, so callers neither free it nor keep it past the handle's closing.
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, element.name);
    snd_mixer_elem_t* elem = snd_mixer_find_selem(m_handle, id);
    if (!elem) return nullptr;
    // The microphone counts only as a recording source.
    if (element.capture && !snd_mixer_selem_has_capture_volume(elem) && !snd_mixer_selem_has_capture_switch(elem))
      return nullptr;
    return elem;
  }
  static bool HasVolume(snd_mixer_elem_t* elem, bool capture) {
    return capture ? snd_mixer_selem_has_capture_volume(elem) : snd_mixer_selem_has_playback_volume(elem);
  }
  static bool HasSwitch(snd_mixer_elem_t* elem, bool capture) {
    return capture ? snd_mixer_selem_has_capture_switch(elem) : snd_mixer_selem_has_playback_switch(elem);
  }

  snd_mixer_t* m_handle;
};

}  // namespace

// The steps must keep this order: attach the card, register the simple element class, then load,
// which fills in the elements that Find searches. Until the last step succeeds the handle belongs
// to this function, which closes it on failure; after that AlsaMixer owns it. Null means that the
// mixer could not be opened.
std::unique_ptr<Mixer> OpenAlsaMixer(const QString& card) {
  snd_mixer_t* handle = nullptr;
  if (snd_mixer_open(&handle, 0) < 0 || !handle) return nullptr;
  const QByteArray name = card.toLocal8Bit();
  if (snd_mixer_attach(handle, name.constData()) < 0 || snd_mixer_selem_register(handle, nullptr, nullptr) < 0 ||
      snd_mixer_load(handle) < 0) {
    snd_mixer_close(handle);
    return nullptr;
  }
  return std::make_unique<AlsaMixer>(handle);
}

}  // namespace port
