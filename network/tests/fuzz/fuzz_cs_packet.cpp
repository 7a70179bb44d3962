// The client-server packet decoder: any input is either refused or taken apart into a
// header and a body that lies exactly between the header and the end marker, with and
// without deciphering; a reply coder reads that body as it reads it alone, and a key handed
// with the packet comes back with the reply.
#include <cstdlib>
#include <cstring>

#include "network/cs_protocol.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"

namespace {

// A reply as the server shapes most of them: a return code and message, then a list.
class ReturnListCodec final : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData*) override {
    DecodeField(u"dwRetCode", BVT_DWORD);
    DecodeStrZ(u"strRetMsg", 0);
    if (GetReplyNumber(u"dwRetCode") != 0) return;
    DecodeBeginArray(u"arrItems", 2, TRUE);
    DecodeArrayMember(u"dwId", BVT_DWORD);
    DecodeArrayMemberStrZ(u"strName", 0);
    DecodeArrayMemberMem(u"bufData", 1);
    DecodeEndArray();
  }
};

ComPtr<IProtocolParseBase> ReplyCodec() {
  ComPtr<IProtocolParseBase> codec;
  if (FAILED(CPacketFieldCoder::Create<ReturnListCodec>(codec.Put()))) std::abort();
  return codec;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CIMCSProtocol codec;
  {
    ComPtr<IBaseData> options;
    if (!BaseData::CreateData(options.Put())) return 0;
    const BYTE key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    CBuffer keyBuffer(key, sizeof key);
    options->SetMem(u"buf16SessionKey", keyBuffer.GetBuffer());
    codec.SetOption(options.get());
  }
  WORD cmd = 0, subCmd = 0, seq = 0;
  DWORD fromUin = 0, toUin = 0;
  if (!codec.DecodePacket(data, DWORD(size), cmd, subCmd, seq, fromUin, toUin)) return 0;
  if (size < CsPacket::kOverhead || data[0] != CsPacket::kStartMarker || data[size - 1] != CsPacket::kEndMarker)
    std::abort();
  if (cmd != CsPacket::ReadWordBE(data + CsPacket::kCommandOffset)) std::abort();

  CIMCSProtocol copy(codec);
  CIMCSProtocol withCoder(codec);
  CIMCSProtocol withKey(codec);
  ComPtr<IBaseData> plain;
  if (!codec.DecodeBody(0, nullptr, nullptr, nullptr, plain.Put()) || !plain) std::abort();
  CBuffer body;
  if (!BaseData::GetMem(plain.get(), u"bufBodyBuf", body)) std::abort();
  const std::size_t bodySize = size - CsPacket::kOverhead;
  if (body.GetSize() != bodySize) std::abort();
  if (bodySize && std::memcmp(body.GetData(), data + CsPacket::kHeaderSize, bodySize) != 0) std::abort();

  ComPtr<IBaseData> deciphered;
  if (!copy.DecodeBody(1, nullptr, nullptr, nullptr, deciphered.Put()) || !deciphered) std::abort();
  CBuffer clear;
  if (!BaseData::GetMem(deciphered.get(), u"bufBodyBuf", clear) || clear.GetSize() != bodySize) std::abort();

  const ComPtr<IProtocolParseBase> coder = ReplyCodec();
  ComPtr<IBaseData> alone;
  const bool readsAlone = SUCCEEDED(coder->Decode(body.GetBuffer(), alone.Put(), nullptr)) && alone;
  ComPtr<IBaseData> reply;
  const bool reads = withCoder.DecodeBody(0, coder.get(), nullptr, nullptr, reply.Put()) && reply;
  if (reads != readsAlone || (reads && reply->Compare(alone.get()) != S_OK)) std::abort();

  ComPtr<IBaseArray> keys;
  if (!BaseData::CreateArray(keys.Put())) return 0;
  const BYTE otherKey[16] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  CBuffer otherKeyBuffer(otherKey, sizeof otherKey);
  if (FAILED(keys->AddMem(otherKeyBuffer.GetBuffer()))) return 0;
  ComPtr<IBaseData> keyed;
  if (withKey.DecodeBody(1, coder.get(), keys.get(), nullptr, keyed.Put()) && keyed) {
    CBuffer keyBack;
    if (!BaseData::GetMem(keyed.get(), u"bufCsCmdDecryptKey", keyBack) || keyBack.GetSize() != sizeof otherKey ||
        std::memcmp(keyBack.GetData(), otherKey, sizeof otherKey) != 0)
      std::abort();
  }
  return 0;
}
