// Server bytes into the profile replies and pushes (levels, long nicknames, heads): the first
// byte picks the decoder, the rest is the body.
#include "info/profile_codecs.h"
#include "testing/fuzz/codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace contacts;
  using fuzz_support::MakeDecoder;
  static const std::vector<fuzz_support::Decoder> decoders = {
      MakeDecoder<CCSBuddyLevelListCodec>(), MakeDecoder<CCSBuddyLevelCodec>(),
      MakeDecoder<CCSLevelTableCodec>(),     MakeDecoder<CCSLevelPushCodec>(),
      MakeDecoder<CCSLongNickFetchCodec>(),  MakeDecoder<CCSLongNickUploadCodec>(),
      MakeDecoder<CCSLongNickPushCodec>(),   MakeDecoder<CCSCustomHeadPushCodec>(),
      MakeDecoder<CCSSysHeadPushCodec>(),
  };
  (void)fuzz_support::DecodePicked(decoders, data, size);
  return 0;
}
