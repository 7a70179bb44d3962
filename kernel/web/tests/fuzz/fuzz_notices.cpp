// Server bytes into the system notice push and the abuse report reply: the first byte picks
// the decoder, the rest is the body.
#include "notices/abuse_report_mgr.h"
#include "notices/sys_notice_mgr.h"
#include "testing/fuzz/codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz_support::MakeDecoder;
  static const std::vector<fuzz_support::Decoder> decoders = {
      MakeDecoder<web_notices::CCSSysMsgCodec>(),
      MakeDecoder<web_notices::CCSSpitefulReportCodec>(),
  };
  (void)fuzz_support::DecodePicked(decoders, data, size);
  return 0;
}
