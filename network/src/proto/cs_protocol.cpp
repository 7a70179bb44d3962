#include "network/cs_protocol.h"

#include <array>
#include <cstring>
#include <optional>

#include "network/xxtea.h"
#include "proto_log.h"
#include "shared/base_data.h"
#include "shared/field_coder.h"

namespace {

using Key = std::array<BYTE, Xxtea::kKeySize>;

// The 16 key bytes of a stored key; a shorter key is padded with zeros so that nothing is
// read beyond it. None for an empty key.
std::optional<Key> KeyOf(const CBuffer& stored) {
  if (stored.IsEmpty()) return std::nullopt;
  Key key{};
  std::memcpy(key.data(), stored.GetData(), std::min<std::size_t>(stored.GetSize(), key.size()));
  return key;
}

std::optional<Key> MemKey(IBaseData* data, LPCWSTR name) {
  CBuffer value;
  if (!data || !BaseData::GetMem(data, name, value)) return std::nullopt;
  return KeyOf(value);
}

// Enciphers or deciphers the bytes where they are.
void CipherInPlace(CBuffer& bytes, const BYTE* key, bool encrypt) {
  if (!key || bytes.GetSize() < 4) return;
  if (encrypt)
    Xxtea::EncryptBytes(bytes.GetData(), bytes.GetSize(), key);
  else
    Xxtea::DecryptBytes(bytes.GetData(), bytes.GetSize(), key);
}

// Whether the caller's reference is the only one (the count after one more is then 2).
bool SolelyHeld(IBuffer* buffer) {
  const ULONG count = buffer->AddRef();
  buffer->Release();
  return count == 2;
}

// The coder's body: its block when no one else holds the buffer (the coder may keep it),
// else a copy of its bytes.
void TakeBody(IBuffer* coded, CBuffer& body) {
  DWORD size = 0;
  BYTE* block = nullptr;
  IBuffer* holder = nullptr;
  if (SolelyHeld(coded) && SUCCEEDED(coded->GetSize(&size)) && size > 0 && (holder = body.GetBuffer()) &&
      SUCCEEDED(coded->Detach(&block)) && block && SUCCEEDED(holder->Attach(block, size)))
    return;
  body = coded;
}

void Transform(const CBuffer& source, const BYTE* key, CBuffer& destination, bool encrypt) {
  CBuffer scratch(source);
  CipherInPlace(scratch, key, encrypt);
  if (scratch.IsEmpty())
    destination.Release();
  else
    destination = std::move(scratch);
}

}  // namespace

CIMCSProtocol::CIMCSProtocol() = default;
CIMCSProtocol::CIMCSProtocol(const CIMCSProtocol& other) = default;
CIMCSProtocol& CIMCSProtocol::operator=(const CIMCSProtocol& other) = default;
CIMCSProtocol::~CIMCSProtocol() = default;

void CIMCSProtocol::SetOption(IBaseData* option) {
  if (!option) return;
  CBuffer key;
  if (option->IsType(u"buf16SessionKey", BVT_MEM) == S_OK && BaseData::GetMem(option, u"buf16SessionKey", key))
    m_sessionKey = std::move(key);
  DWORD uin = 0;
  if (SUCCEEDED(option->GetDword(u"dwUin", &uin))) m_uin = uin;
  BYTE byte = 0;
  if (SUCCEEDED(option->GetByte(u"cMainVer", &byte))) m_mainVer = byte;
  if (SUCCEEDED(option->GetByte(u"cSubVer", &byte))) m_subVer = byte;
  if (SUCCEEDED(option->GetByte(u"cSourceType", &byte))) m_sourceType = byte;
}

int CIMCSProtocol::GetPacketBuffer(CBuffer& buffer) {
  if (m_packet.IsEmpty()) return 0;
  buffer = std::move(m_packet);
  m_packet.Release();
  m_pendingBody.Release();
  m_bodyInPacket = false;
  return 1;
}

int CIMCSProtocol::EncodeBody(int bCrypt, IBaseData* data, IProtocolParseBase* parse) {
  if (!data || !parse) return 0;
  std::optional<Key> key;
  if (bCrypt) {
    key = MemKey(data, u"bufCsCmdCryptKey");
    if (!key) key = KeyOf(m_sessionKey);
  }
  ComPtr<IBuffer> coded;
  if (FAILED(parse->Encode(data, coded.Put())) || !coded) return 0;
  CBuffer body;
  TakeBody(coded.get(), body);
  if (key) CipherInPlace(body, key->data(), true);
  if (body.IsEmpty())
    m_pendingBody.Release();
  else
    m_pendingBody = std::move(body);
  m_bodyInPacket = false;
  return 1;
}

int CIMCSProtocol::EncodePacket(int bCrypt, WORD wCmd, WORD wSubCmd, WORD wSeq, DWORD dwToUin) {
  // The packet is framed around the pending body where it lies, which then stays pending
  // inside it until GetPacketBuffer; a second EncodePacket only writes the header again.
  if (!m_bodyInPacket) {
    const DWORD pendingSize = m_pendingBody.GetSize();
    IBuffer* frame = m_pendingBody.GetBuffer();
    BYTE* bytes = nullptr;
    if (!frame || FAILED(frame->SetSize(DWORD(pendingSize + CsPacket::kOverhead), &bytes))) return 0;  // out of memory
    std::memmove(bytes + CsPacket::kHeaderSize, bytes, pendingSize);
    m_packet = std::move(m_pendingBody);
    m_pendingBody.Release();
    m_bodyInPacket = true;
  }
  BYTE* p = m_packet.GetData();
  const DWORD bodySize = m_packet.GetSize() - DWORD(CsPacket::kOverhead);
  CsPacket::Header header;
  header.mainVer = m_mainVer;
  header.subVer = m_subVer;
  header.length = bodySize + DWORD(CsPacket::kOverhead);
  header.cmd = wCmd;
  header.subCmd = wSubCmd;
  header.seq = wSeq;
  header.fromUin = m_uin;
  header.toUin = dwToUin;
  header.crypt = BYTE(bCrypt & 0xFF);
  header.sourceType = m_sourceType;
  CsPacket::WriteHeader(header, p);
  p[CsPacket::kHeaderSize + bodySize] = CsPacket::kEndMarker;
  return 1;
}

int CIMCSProtocol::DecodePacket(const BYTE* packet, DWORD length, WORD& cmd, WORD& subCmd, WORD& seq, DWORD& fromUin,
                                DWORD& toUin) {
  if (!packet || length == 0 || packet[0] != CsPacket::kStartMarker || packet[length - 1] != CsPacket::kEndMarker)
    return 0;
  if (length < CsPacket::kAddressedSize) return 0;  // the header fields would lie beyond the data
  cmd = CsPacket::ReadWordBE(packet + CsPacket::kCommandOffset);
  subCmd = CsPacket::ReadWordBE(packet + CsPacket::kSubCommandOffset);
  seq = WORD(CsPacket::ReadDwordBE(packet + CsPacket::kSequenceOffset) & 0xFFFF);
  fromUin = CsPacket::ReadDwordBE(packet + CsPacket::kFromUinOffset);
  toUin = CsPacket::ReadDwordBE(packet + CsPacket::kToUinOffset);
  if (length < CsPacket::kOverhead) return 0;
  const DWORD bodySize = length - DWORD(CsPacket::kOverhead);
  if (!m_receivedBody.SetData(packet + CsPacket::kHeaderSize, bodySize)) m_receivedBody.Release();
  return 1;
}

int CIMCSProtocol::DecodeBody(int bDecrypt, IProtocolParseBase* parse, IBaseArray* keys, IBaseData* context,
                              IBaseData** result) {
  if (!result) return 0;
  *result = nullptr;

  std::optional<Key> arrayKey;
  CBuffer arrayKeyValue;
  std::optional<Key> key;
  if (bDecrypt) {
    ComPtr<IBuffer> first;
    if (keys && SUCCEEDED(keys->GetMem(0, first.Put())) && first) {
      arrayKeyValue = first.get();
      arrayKey = KeyOf(arrayKeyValue).value_or(Key{});  // an empty value is still the array's key
    }
    key = arrayKey ? arrayKey : KeyOf(m_sessionKey);
    if (!key) {
      ProtoLog::Cs(__LINE__, ProtoLog::kNormal, u"无法解开ServerEcho数据！");
      return 0;
    }
  }
  // The body is deciphered where it lies; a failed decoding puts it back as it came.
  CBuffer& body = m_receivedBody;
  if (key) CipherInPlace(body, key->data(), false);
  const auto keepBody = [&] {
    if (key) CipherInPlace(body, key->data(), true);
    return 0;
  };

  ComPtr<IBaseData> decoded;
  if (parse) {
    if (FAILED(parse->Decode(body.GetBuffer(), decoded.Put(), context)) || !decoded) {
      ProtoLog::Cs(__LINE__, 1, u"SeverEcho数据解码失败!");
      return keepBody();
    }
  } else {
    if (!BaseData::CreateData(decoded.Put())) return keepBody();
    decoded->SetMem(u"bufBodyBuf", body.GetBuffer());
  }
  if (arrayKey) decoded->SetMem(u"bufCsCmdDecryptKey", arrayKeyValue.GetBuffer());
  ClearReceivedBody();
  *result = decoded.Detach();
  return 1;
}

// The buffer object stays for the next packet's body unless the coder kept it.
void CIMCSProtocol::ClearReceivedBody() {
  IBuffer* held = m_receivedBody.PeekBuffer();
  if (held && SolelyHeld(held))
    (void)held->Clear();
  else
    m_receivedBody.Release();
}

void CIMCSProtocol::EncryptBody(const CBuffer& source, const BYTE* key, CBuffer& destination) {
  Transform(source, key, destination, true);
}

int CIMCSProtocol::DecryptBody(const CBuffer& source, const BYTE* key, CBuffer& destination) {
  Transform(source, key, destination, false);
  return 1;
}
