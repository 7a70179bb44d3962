// FAST bodies from arbitrary bytes. A first byte below 6 picks one of the six templates and
// the rest is the body, decoded by the loop every data class uses. Any other first byte
// drives the codec's operators directly: each message's map is followed by calls whose tags
// (type, operator, template, field) and capacities come from the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QByteArray>

#include "fast_body.h"
#include "fast_codec.h"
#include "fast_codec_holder.h"
#include "fast_tag.h"

namespace {

void DriveOperators(FastCodec* codec, const uint8_t* data, size_t size) {
  const size_t split = size / 2;  // the first half drives the calls, the second is the input
  fast_reset_codec(codec);
  if (fast_attach_input(codec, data + split, int(size - split)) != 0) return;
  std::vector<char> text(1100);
  std::vector<uint8_t> bytes(1100);
  for (size_t i = 0; i + 2 < split; i += 3) {
    const uint32_t tag = fast::MakeTag(data[i] % 8, data[i] / 8 % 5, data[i + 1] % 16, data[i + 2] % 70);
    const int capacity = 1 + data[i + 2] * 4;
    if (data[i + 1] >= 0xF0) fast_decode_new_msg(codec);
    uint32_t u32;
    int32_t i32;
    uint64_t u64;
    int64_t i64;
    int length = capacity;
    switch (fast::TagType(tag)) {
      case fast::kU32:
        fast_decode_u32(codec, tag, &u32);
        break;
      case fast::kI32:
        fast_decode_i32(codec, tag, &i32);
        break;
      case fast::kU64:
        fast_decode_u64(codec, tag, &u64);
        break;
      case fast::kI64:
        fast_decode_i64(codec, tag, &i64);
        break;
      case fast::kStr:
        fast_decode_str(codec, tag, text.data(), capacity);
        break;
      default:
        fast_decode_bin(codec, tag, bytes.data(), &length);
        break;
    }
    (void)fast_error_text(codec);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const stock::FastTemplate* const templates[] = {&stock::kMarketDataUpdate,     &stock::kReferenceDataTemplate,
                                                         &stock::kMinuteDataTemplate,   &stock::kPreClosePxTemplate,
                                                         &stock::kRadarChartDataUpdate, &stock::kKLineTemplate};
  if (size == 0) return 0;
  static stock::CFastCodecHolder holder;
  if (data[0] >= 6) {
    if (FastCodec* codec = holder.GetCodec()) DriveOperators(codec, data + 1, size - 1);
    return 0;
  }
  const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  (void)stock::DecodeFastBody(holder, body, *templates[data[0]], [](const stock::FastRecord&) {});
  return 0;
}
