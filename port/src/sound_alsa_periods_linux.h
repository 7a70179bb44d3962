// ALSA's side of period streams and device lists, for the ALSA sound device.
#pragma once

#include <memory>
#include <vector>

#include "port/sound.h"

namespace port::alsa {

// Sends ALSA's own messages nowhere, once for the process.
void QuietErrors();

std::unique_ptr<PeriodStream> OpenPeriodStream(const QByteArray& pcmName, SoundDirection direction,
                                               const PcmFormat& format, const PeriodLayout& layout);
// The hinted PCMs of that direction, in ALSA's order.
std::vector<SoundDeviceEntry> HintedDevices(SoundDirection direction);

}  // namespace port::alsa
