// The voice link's sound streams on the process's sound device: the sound format (16-bit PCM,
// 2 channels, 8000 Hz, 32000 bytes a second) in periods of 1280 bytes, two for capture and
// four for playback. Callers name a device by its GUID: GUID_NULL the default device, any other
// the listed device whose name-based GUID it is.
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "port/sound.h"
#include "port/visibility.h"

namespace audio {

inline constexpr port::PcmFormat kVoiceFormat{8000, 2};
inline constexpr int kVoicePeriodBytes = 1280;
inline constexpr int kCapturePeriods = 2;
inline constexpr int kPlaybackPeriods = 4;

// The name to open, or nothing when no listed device has that GUID.
ZV_TEST_API std::optional<QString> DeviceNameOfGuid(port::SoundDevice& device, port::SoundDirection direction,
                                                    const GUID& guid);
// A stopped stream on the default sound device, or null when that direction lists no device,
// the GUID names none or the device refuses.
ZV_TEST_API std::unique_ptr<port::PeriodStream> OpenVoiceStream(port::SoundDirection direction, const GUID& guid);

}  // namespace audio
