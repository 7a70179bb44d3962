// Server bytes into the one-to-one message replies and pushes: the first byte picks the
// decoder, the rest is the body; a pushed message's body is then read as the session reads it.
#include "carried_body.h"
#include "core/session_codecs.h"
#include "testing/fuzz/codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sessions;
  using fuzz_support::MakeDecoder;
  static const std::vector<fuzz_support::Decoder> decoders = {
      MakeDecoder<CBuddyMsgCodec>(),
      MakeDecoder<CBuddyMsgPushCodec>(),
      MakeDecoder<CTempMsgCodec>(),
      MakeDecoder<CTempMsgPushCodec>(),
  };
  const ComPtr<IBaseData> reply = fuzz_support::DecodePicked(decoders, data, size);
  fuzz_support::DecodeCarriedBody(reply.get(), u"bufMsg", fuzz_support::BodyForm::Plain);
  fuzz_support::DecodeCarriedBody(reply.get(), u"bufMsgWordLen", fuzz_support::BodyForm::Plain);
  return 0;
}
