// The server's reply and push bodies of contacts and presence, and received contact fields:
// the first byte picks the decoder, the rest is the body.
#include <cstddef>
#include <cstdint>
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
#include "testing/fuzz/codec_fuzz.h"

namespace {

using fuzz_support::MakeDecoder;

// Built on the first call and reused for later inputs. An entry's position is the byte that
// selects it, so new decoders belong at the end: inserting one earlier changes what saved inputs
// exercise.
const std::vector<fuzz_support::Decoder>& Decoders() {
  static const std::vector<fuzz_support::Decoder> decoders = {
      MakeDecoder<presence::CStatusPushCodec>(),
      MakeDecoder<presence::CRichStatusPushCodec>(),
      MakeDecoder<presence::CBuddyNoticeCodec>(true),
      MakeDecoder<presence::CBuddyNoticeCodec>(false),
      MakeDecoder<presence::CRelationNoticeCodec>(),
      MakeDecoder<presence::CStatusCodec>(WORD(0)),
      MakeDecoder<presence::CStatusCodec>(WORD(1)),
      MakeDecoder<presence::CStatusCodec>(WORD(4)),
      MakeDecoder<presence::CRelationCodec>(WORD(2)),
      MakeDecoder<presence::CFolderCodec>(WORD(0)),
      MakeDecoder<presence::CFolderCodec>(WORD(3)),
      MakeDecoder<presence::CFolderCodec>(WORD(4)),
      MakeDecoder<presence::CRightCodec>(WORD(5)),
      MakeDecoder<presence::CRightCodec>(WORD(13)),
      MakeDecoder<presence::CRightCodec>(WORD(14)),
      MakeDecoder<presence::CFinderCodec>(WORD(11), WORD(3)),
      MakeDecoder<presence::CFinderCodec>(WORD(11), WORD(4)),
      MakeDecoder<presence::CFinderCodec>(WORD(17), WORD(12)),
      MakeDecoder<CCFAInfoCodec>(),
  };
  return decoders;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The selector byte itself must exist before data[0] is read.
  if (size < 1) return 0;
  // The table has 19 entries, so bytes 0 to 18 pick a decoder and 19 to 255 go on to the contact
  // field below.
  if (data[0] < Decoders().size()) {
    (void)fuzz_support::DecodePicked(Decoders(), data, size);
    return 0;
  }
  // A received contact field: id and type from the next three bytes.
  if (size < 4) return 0;
  ComPtr<IBaseData> target;
  if (!BaseData::CreateData(target.Put())) return 0;
  // The first four bytes are selector, id (high byte first) and type. Input 20 01 02 05 in hex
  // gives id 0x0102, type 5 and an empty value; the size check above keeps size - 4 from wrapping
  // around.
  CBuffer value(data + 4, DWORD(size - 4));
  (void)DecodeContactField(target.get(), WORD((data[1] << 8) | data[2]), data[3], value.GetBuffer());
  return 0;
}
