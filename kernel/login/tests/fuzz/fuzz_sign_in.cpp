// Server bytes into the sign-in replies (server choice, pre-login, login, kick-off) and the
// service ticket reply: the first byte picks the decoder, the rest is the body.
#include "services/service_ticket_mgr.h"
#include "session/login_codecs.h"
#include "testing/fuzz/codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz_support::MakeDecoder;
  static const std::vector<fuzz_support::Decoder> decoders = {
      MakeDecoder<CCSSelectServerCodec>(), MakeDecoder<CCSPreLoginCodec>(),    MakeDecoder<CCSLoginCodec>(),
      MakeDecoder<CCSKeepAliveCodec>(),    MakeDecoder<CCSKickOffPushCodec>(), MakeDecoder<kernel::CTicketCodec>(),
  };
  (void)fuzz_support::DecodePicked(decoders, data, size);
  return 0;
}
