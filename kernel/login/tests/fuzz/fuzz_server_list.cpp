// Server bytes into the two server list replies: the first byte picks the decoder, the rest
// is the body.
#include "services/server_list_codecs.h"
#include "testing/fuzz/codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz_support::MakeDecoder;
  static const std::vector<fuzz_support::Decoder> decoders = {
      MakeDecoder<kernel::CServerListCodec>(),
      MakeDecoder<kernel::CMiscServerListCodec>(),
  };
  (void)fuzz_support::DecodePicked(decoders, data, size);
  return 0;
}
