/*
 * Supplies the default set of filter lookups and the two name searches that run on any such set.
 * The searches treat an unset function as nothing found, so a partly filled RecordFilters still
 * works with them.
 */
#include "graph/record_filters.h"

#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "interfaces/grabfilter.h"
#include "port/module.h"

namespace clipvault {
namespace {

// The recording graph asks for its compressor by this name, so a change here without one there
// makes it fall back to PCM.
constexpr char16_t kMp3CompressorName[] = u"LAME Audio Encoder";
constexpr char16_t kVirtualCameraName[] = u"ZorVik Virtual Camera";

QString ProgramFile(const char16_t* name) { return port::ProgramFolder() + u'/' + QString::fromUtf16(name); }

// Grabfilter stays loaded once loaded: filters made from it may live on in any graph.
const port::Module* Grabfilter() {
  // Loaded once, on first use, and the result is kept: a failed load stays null and is not tried
  // again.
  static const port::Module* module = port::Module::Load(ProgramFile(u"libGrabfilter.so")).release();
  return module;
}

HRESULT CreateGrabfilterSource(REFCLSID clsid, IPushSource** source) {
  if (!source) return E_POINTER;
  *source = nullptr;
  const port::Module* module = Grabfilter();
  return module ? module->CreateInstance(clsid, uuidof<IPushSource>(), reinterpret_cast<void**>(source))
                : CO_E_DLLNOTFOUND;
}

// The virtual camera is Fauxcam's, in this process, wherever Fauxcam is installed.
QStringList InstalledVideoInputDevices() {
  // Only the file's presence is checked; the library is not loaded.
  if (!QFileInfo::exists(ProgramFile(u"libFauxcam.so"))) return {};
  return {QString::fromUtf16(kVirtualCameraName)};
}

}  // namespace

RecordFilters DefaultRecordFilters() {
  return {
      CreateGrabfilterSource,
      [] { return avcodec_find_encoder(AV_CODEC_ID_H264); },
      [] { return avcodec_find_encoder(AV_CODEC_ID_MP3); },
      InstalledVideoInputDevices,
  };
}

const AVCodec* FindAudioCompressor(const RecordFilters& filters, const QString& friendlyName) {
  if (friendlyName.compare(QString::fromUtf16(kMp3CompressorName), Qt::CaseInsensitive) != 0) return nullptr;
  // Also null when libavcodec was built without an MP3 encoder, which callers see just like an
  // unknown name.
  return filters.mp3Encoder ? filters.mp3Encoder() : nullptr;
}

bool HasVirtualCamera(const RecordFilters& filters) {
  return filters.videoInputDevices && filters.videoInputDevices().contains(QString::fromUtf16(kVirtualCameraName));
}

}  // namespace clipvault
