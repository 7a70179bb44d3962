// Server bytes into the group message send reply and the group message push: the first byte
// picks the decoder, the rest is the body; a pushed message's body, with its picture
// descriptors, is then read as the group and discussion sessions read it.
#include "carried_body.h"
#include "groupsession/group_access.h"
#include "groupsession/group_msg_codec.h"
#include "groupsession/group_push_codec.h"
#include "interfaces/group_notices.h"
#include "testing/fuzz/codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace groupsession;
  using fuzz_support::MakeDecoder;
  static const std::vector<fuzz_support::Decoder> decoders = {
      MakeDecoder<GroupMsgSendCodec>(),
      MakeDecoder<GroupPushCodec>(GroupNotice::kGroupMessage),
  };
  const ComPtr<IBaseData> reply = fuzz_support::DecodePicked(decoders, data, size);
  fuzz_support::DecodeCarriedBody(reply.get(), u"bufMsg", fuzz_support::BodyForm::WithPictures);
  return 0;
}
