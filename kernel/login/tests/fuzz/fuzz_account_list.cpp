// Server bytes into the account list replies (buddies, channels, groups, discussions): the
// first byte picks the decoder, the rest is the body.
#include "services/account_list_codecs.h"
#include "testing/fuzz/codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz_support::MakeDecoder;
  static const std::vector<fuzz_support::Decoder> decoders = {
      MakeDecoder<kernel::CBuddyListCodec>(),
      MakeDecoder<kernel::CChannelListCodec>(),
      MakeDecoder<kernel::CGroupListCodec>(),
      MakeDecoder<kernel::CDiscussListCodec>(),
  };
  (void)fuzz_support::DecodePicked(decoders, data, size);
  return 0;
}
