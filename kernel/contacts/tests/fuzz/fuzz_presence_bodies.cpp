// The server's reply and push bodies of contacts and presence, and received contact fields:
// the first byte picks the decoder, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/contacts/cfa_codec.h"
#include "kernel/contacts/contact_field_schema.h"
#include "presence/finder_codecs.h"
#include "presence/folder_codecs.h"
#include "presence/relation_codecs.h"
#include "presence/right_codecs.h"
#include "presence/status_codecs.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace {

using Maker = std::function<HRESULT(IProtocolParseBase**)>;

template <typename Codec, typename... Args>
Maker Make(Args... args) {
  return [=](IProtocolParseBase** out) { return CPacketFieldCoder::Create<Codec>(out, args...); };
}

const std::vector<Maker>& Decoders() {
  static const std::vector<Maker> decoders = {
      Make<presence::CStatusPushCodec>(),
      Make<presence::CRichStatusPushCodec>(),
      Make<presence::CBuddyNoticeCodec>(true),
      Make<presence::CBuddyNoticeCodec>(false),
      Make<presence::CRelationNoticeCodec>(),
      Make<presence::CStatusCodec>(WORD(0)),
      Make<presence::CStatusCodec>(WORD(1)),
      Make<presence::CStatusCodec>(WORD(4)),
      Make<presence::CRelationCodec>(WORD(2)),
      Make<presence::CFolderCodec>(WORD(0)),
      Make<presence::CFolderCodec>(WORD(3)),
      Make<presence::CFolderCodec>(WORD(4)),
      Make<presence::CRightCodec>(WORD(5)),
      Make<presence::CRightCodec>(WORD(13)),
      Make<presence::CRightCodec>(WORD(14)),
      Make<presence::CFinderCodec>(WORD(11), WORD(3)),
      Make<presence::CFinderCodec>(WORD(11), WORD(4)),
      Make<presence::CFinderCodec>(WORD(17), WORD(12)),
      Make<CCFAInfoCodec>(),
  };
  return decoders;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t choice = data[0];
  CBuffer body(data + 1, DWORD(size - 1));
  if (choice < Decoders().size()) {
    ComPtr<IProtocolParseBase> codec;
    if (SUCCEEDED(Decoders()[choice](codec.put()))) {
      ComPtr<IBaseData> reply;
      (void)codec->Decode(body.GetBuffer(), reply.put(), nullptr);
    }
    return 0;
  }
  // A received contact field: id and type from the next three bytes.
  if (size < 4) return 0;
  ComPtr<IBaseData> target;
  if (!BaseData::CreateData(target.put())) return 0;
  CBuffer value(data + 4, DWORD(size - 4));
  (void)DecodeContactField(target.get(), WORD((data[1] << 8) | data[2]), data[3], value.GetBuffer());
  return 0;
}
