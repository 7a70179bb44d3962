// The client-server packet decoder: any input is either refused or taken apart into a
// header and a body that lies exactly between the header and the end marker, with and
// without deciphering.
#include <cstdlib>
#include <cstring>

#include "network/cs_protocol.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CIMCSProtocol codec;
  {
    ComPtr<IBaseData> options;
    if (!BaseData::CreateData(options.put())) return 0;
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
  ComPtr<IBaseData> plain;
  if (!codec.DecodeBody(0, nullptr, nullptr, nullptr, plain.put()) || !plain) std::abort();
  CBuffer body;
  if (!BaseData::GetMem(plain.get(), u"bufBodyBuf", body)) std::abort();
  const std::size_t bodySize = size - CsPacket::kOverhead;
  if (body.GetSize() != bodySize) std::abort();
  if (bodySize && std::memcmp(body.GetData(), data + CsPacket::kHeaderSize, bodySize) != 0) std::abort();

  ComPtr<IBaseData> deciphered;
  if (!copy.DecodeBody(1, nullptr, nullptr, nullptr, deciphered.put()) || !deciphered) std::abort();
  CBuffer clear;
  if (!BaseData::GetMem(deciphered.get(), u"bufBodyBuf", clear) || clear.GetSize() != bodySize) std::abort();
  return 0;
}
