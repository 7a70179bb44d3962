// Server bytes into the discussion replies, one per sub-command: the first byte picks the
// decoder, the rest is the body.
#include "discuss/discuss_codecs.h"
#include "testing/fuzz/codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace discuss;
  using fuzz_support::MakeDecoder;
  static const std::vector<fuzz_support::Decoder> decoders = {
      MakeDecoder<DiscussCodec>(DiscussSub::kCreate), MakeDecoder<DiscussCodec>(DiscussSub::kMembers),
      MakeDecoder<DiscussCodec>(DiscussSub::kInfo),   MakeDecoder<DiscussCodec>(DiscussSub::kRename),
      MakeDecoder<DiscussCodec>(DiscussSub::kQuit),   MakeDecoder<DiscussCodec>(DiscussSub::kMessage),
  };
  (void)fuzz_support::DecodePicked(decoders, data, size);
  return 0;
}
