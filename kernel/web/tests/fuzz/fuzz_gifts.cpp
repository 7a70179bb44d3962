// Server bytes into the gift replies and the gift and deposit notices: the first byte picks
// the decoder, the rest is the body.
#include "gifts/gift_codecs.h"
#include "testing/fuzz/codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gifts;
  using fuzz_support::MakeDecoder;
  static const std::vector<fuzz_support::Decoder> decoders = {
      MakeDecoder<CCSPresentGiftsCodec>(), MakeDecoder<CCSUpdateZVMoneyCodec>(),  MakeDecoder<CCSGiftConfigUrlCodec>(),
      MakeDecoder<CCSGiftNetUrlCodec>(),   MakeDecoder<CCSPresentGiftMsgCodec>(), MakeDecoder<CCSDepositMsgCodec>(),
  };
  (void)fuzz_support::DecodePicked(decoders, data, size);
  return 0;
}
