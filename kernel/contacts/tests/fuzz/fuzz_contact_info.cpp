// Server bytes into the contact information replies and pushes: the first byte picks the
// decoder (the rich-information and remark replies once for each request they answer), the
// rest is the body.
#include "info/contact_codecs.h"
#include "testing/fuzz/codec_fuzz.h"

namespace {

using fuzz_support::Decoder;
using fuzz_support::MakeDecoder;

template <typename Codec>
Decoder Answering(WORD subCommand) {
  return fuzz_support::WithRequest(MakeDecoder<Codec>(),
                                   [subCommand](IBaseData* request) { request->SetWord(u"wSubCmdNo:", subCommand); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace contacts;
  static const std::vector<Decoder> decoders = {
      MakeDecoder<CCSBasicInfoCodec>(),           MakeDecoder<CCSAllBuddyInfoCodec>(),
      MakeDecoder<CCSContactInfoPushCodec>(),     Answering<CCSRichInfoCodec>(kUploadRichSub),
      Answering<CCSRichInfoCodec>(kFetchRichSub), Answering<CCSRemarkCodec>(kUploadRemarkSub),
      Answering<CCSRemarkCodec>(kRemarkPageSub),
  };
  (void)fuzz_support::DecodePicked(decoders, data, size);
  return 0;
}
