/*
 * Finds the listed device whose name yields the requested GUID and opens a period stream on it,
 * with the period count chosen by direction. A GUID is matched by converting each listed name and
 * comparing.
 */
#include "output/voice_stream.h"

#include "port/guid.h"

namespace audio {

std::optional<QString> DeviceNameOfGuid(port::SoundDevice& device, port::SoundDirection direction, const GUID& guid) {
  if (guid.IsNull()) return QStringView(port::SoundDevice::kDefaultName).toString();
  for (const port::SoundDeviceEntry& entry : device.Devices(direction))
    if (port::SoundDeviceGuid(entry.name) == guid) return entry.name;
  return std::nullopt;
}

std::unique_ptr<port::PeriodStream> OpenVoiceStream(port::SoundDirection direction, const GUID& guid) {
  const std::shared_ptr<port::SoundDevice> device = port::DefaultSoundDevice();
  // The null GUID resolves without a look at the list, so an empty list must be caught here.
  if (device->Devices(direction).empty()) return nullptr;
  const std::optional<QString> name = DeviceNameOfGuid(*device, direction, guid);
  if (!name) return nullptr;
  const int periods = direction == port::SoundDirection::Capture ? kCapturePeriods : kPlaybackPeriods;
  return device->OpenPeriods(direction, *name, kVoiceFormat, {kVoicePeriodBytes, periods});
}

}  // namespace audio
