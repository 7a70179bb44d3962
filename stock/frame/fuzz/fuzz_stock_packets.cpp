// Server bytes into the replies of the stock commands: the first byte picks the decoder, the
// rest is the body.
#include "market_packets.h"
#include "stock_packets.h"
#include "testing/fuzz/codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace stock;
  using fuzz_support::MakeDecoder;
  static const std::vector<fuzz_support::Decoder> decoders = {
      MakeDecoder<CCreateTunnelPacket>(),  MakeDecoder<CHeartbeatPacket>(),      MakeDecoder<CSelfStockChangedPacket>(),
      MakeDecoder<CReferenceDataPacket>(), MakeDecoder<CSubscribeStockPacket>(), MakeDecoder<CPatchMinutePacket>()};
  (void)fuzz_support::DecodePicked(decoders, data, size);
  return 0;
}
