// Server bytes into the banner list reply.
#include "banners/server_banner_mgr.h"
#include "testing/fuzz/codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, so the decoder list is built on the first input and reused for the later ones.
  static const std::vector<fuzz_support::Decoder> decoders = {
      fuzz_support::MakeDecoder<banners::CCSServerBannerCodec>(),
  };
  (void)fuzz_support::DecodePicked(decoders, data, size);
  return 0;
}
