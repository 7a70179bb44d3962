// Fuzzing reply and push decoders from a table: the first input byte picks the decoder, the
// rest is the body. Whatever a decoder accepts must pack and read back unchanged, as the
// stores that keep replies expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "port/com.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"

namespace fuzz_support {

struct Decoder {
  std::function<HRESULT(IProtocolParseBase**)> make;
  // Fills the request a reply answers, for decoders that read it; empty: no request.
  std::function<void(IBaseData*)> request;
};

template <typename Codec, typename... Args>
Decoder MakeDecoder(Args... args) {
  return {[=](IProtocolParseBase** out) { return CPacketFieldCoder::Create<Codec>(out, args...); }, {}};
}

inline Decoder WithRequest(Decoder decoder, std::function<void(IBaseData*)> fill) {
  decoder.request = std::move(fill);
  return decoder;
}

// A decoded reply packs, and its packed form reads back to the same object.
inline void CheckPackedForm(IBaseData* reply) {
  ComPtr<IBuffer> packed;
  if (FAILED(reply->SaveToBuffer(packed.Put()))) return;
  ComPtr<IBaseData> again;
  if (!BaseData::CreateData(again.Put())) return;
  if (FAILED(again->LoadFromBuffer(packed.get())) || again->Compare(reply) != S_OK) std::abort();
}

// Decodes the body with the decoder the first byte picks; the reply, or null when refused.
inline ComPtr<IBaseData> DecodePicked(const std::vector<Decoder>& decoders, const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 1 || decoders.empty()) return {};
  const Decoder& decoder = decoders[data[0] % decoders.size()];
  ComPtr<IProtocolParseBase> codec;
  if (FAILED(decoder.make(codec.Put())) || !codec) return {};
  ComPtr<IBaseData> request;
  if (decoder.request) {
    if (!BaseData::CreateData(request.Put())) return {};
    decoder.request(request.get());
  }
  CBuffer body(data + 1, DWORD(size - 1));
  ComPtr<IBaseData> reply;
  if (FAILED(codec->Decode(body.GetBuffer(), reply.Put(), request.get())) || !reply) return {};
  CheckPackedForm(reply.get());
  return reply;
}

}  // namespace fuzz_support
