// Where the recording graph finds its filters: Grabfilter's push sources by class identifier,
// the H.264 encoder, the MP3 encoder that stands for "LAME Audio Encoder", and the video input
// devices. Tests put their own in to make a step fail.
#pragma once

#include <functional>

#include <QStringList>

#include "port/com.h"
#include "port/visibility.h"

struct AVCodec;
struct IPushSource;

namespace clipvault {

struct RecordFilters {
  std::function<HRESULT(REFCLSID clsid, IPushSource** source)> createSource;
  std::function<const AVCodec*()> videoEncoder;
  std::function<const AVCodec*()> mp3Encoder;
  std::function<QStringList()> videoInputDevices;
};

// Grabfilter from the program folder, libavcodec's encoders and Fauxcam's virtual camera.
ZV_TEST_API RecordFilters DefaultRecordFilters();

// The audio compressor whose name is `friendlyName` (letter case aside); null when none.
ZV_TEST_API const AVCodec* FindAudioCompressor(const RecordFilters& filters, const QString& friendlyName);
// True when a video input device is named "ZorVik Virtual Camera", letter case and all.
ZV_TEST_API bool HasVirtualCamera(const RecordFilters& filters);

}  // namespace clipvault
