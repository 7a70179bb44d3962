// FAST bodies from arbitrary bytes: the first byte picks one of the six templates, the rest is
// the body, decoded by the loop every data class uses.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "fast_body.h"
#include "fast_codec_holder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const stock::FastTemplate* const templates[] = {&stock::kMarketDataUpdate,     &stock::kReferenceDataTemplate,
                                                         &stock::kMinuteDataTemplate,   &stock::kPreClosePxTemplate,
                                                         &stock::kRadarChartDataUpdate, &stock::kKLineTemplate};
  if (size == 0) return 0;
  static stock::CFastCodecHolder holder;
  const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  (void)stock::DecodeFastBody(holder, body, *templates[data[0] % 6], [](const stock::FastRecord&) {});
  return 0;
}
