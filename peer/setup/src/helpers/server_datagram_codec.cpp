/*
 * Packs and unpacks the datagrams exchanged with a server: a 12-byte clear header, then an
 * encrypted part holding a 30-byte header and the body. SetOption supplies the Uin, version and
 * session key that both directions use. Decode checks a datagram and keeps its fields in
 * m_received; DecodeBody then turns them into a data object, so it must follow a successful
 * Decode.
 */
#include "helpers/server_datagram_codec.h"

#include <cstring>
#include <vector>

#include "codec/tea_cipher.h"
#include "common/time_util.h"
#include "shared/base_data.h"
#include "shared/field_coder.h"
#include "shared/md5.h"
#include "shared/misc_util.h"
#include "shared/str_util.h"
#include "storage/config.h"

namespace peerway {
namespace {

// Byte 0 is zero, 1 and 2 the version, 3 the mask, 4 to 7 the masked sender and 8 to 11 the masked
// receiver.
constexpr DWORD kOuterSize = 12;
// Digest in bytes 0 to 15, command at 16, sequence at 18, time at 20, face at 24 and last change
// time at 26.
constexpr DWORD kInnerSize = 30;
constexpr DWORD kDigestSize = 16;
constexpr DWORD kSessionKeySize = 16;

// What the key is made from when no setting names another; the sync server holds the same.
constexpr char16_t kDefaultKeyText[] = u"ZV peer datagram key";

void WriteWord(BYTE* p, WORD value) {
  p[0] = BYTE(value >> 8);
  p[1] = BYTE(value);
}

void WriteDword(BYTE* p, DWORD value) {
  p[0] = BYTE(value >> 24);
  p[1] = BYTE(value >> 16);
  p[2] = BYTE(value >> 8);
  p[3] = BYTE(value);
}

WORD ReadWord(const BYTE* p) { return WORD(p[0] << 8 | p[1]); }

// Each byte is widened to DWORD before the shift; as an int, a first byte of 0x80 or more would be
// shifted into the sign bit.
DWORD ReadDword(const BYTE* p) { return DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | DWORD(p[3]); }

// Each big-endian byte of the Uin inverted and xor the mask byte; the same undoes it.
void WriteMaskedUin(BYTE* p, DWORD uin, BYTE mask) {
  WriteDword(p, uin);
  // With mask 0x5A, 0x12 becomes 0xB7, and 0xB7 becomes 0x12 again. The cast drops the upper bits
  // that ~ sets when the byte is promoted to int.
  for (int i = 0; i < 4; ++i) p[i] = BYTE(~p[i] ^ mask);
}

DWORD ReadMaskedUin(const BYTE* p, BYTE mask) {
  BYTE plain[4];
  for (int i = 0; i < 4; ++i) plain[i] = BYTE(~p[i] ^ mask);
  return ReadDword(plain);
}

// `key` needs room for the 16 bytes of an MD5 digest. The constructor calls this once, so a
// changed setting affects only codecs made later.
void MakeDatagramKey(BYTE* key) {
  QString text = DOR::LoadStringW(QStringLiteral("LONGCONN_DATAGRAM_KEY"));
  if (text.isEmpty()) text = QString::fromUtf16(kDefaultKeyText);
  const QByteArray bytes = StrUtil::WideToUtf8(text);
  Md5Digest::Digest(bytes.constData(), std::size_t(bytes.size()), key);
}

}  // namespace

CServerDatagramCodec::CServerDatagramCodec() { MakeDatagramKey(m_key); }

CServerDatagramCodec::~CServerDatagramCodec() = default;

void CServerDatagramCodec::Digest(DWORD uin, BYTE* out) const {
  BYTE material[4 + kSessionKeySize] = {};
  WriteDword(material, uin);
  // A session key of another size is not copied into the digest; both ends must hold the same key
  // for their digests to match.
  if (m_sessionKey.GetSize() == kSessionKeySize) std::memcpy(material + 4, m_sessionKey.GetData(), kSessionKeySize);
  Md5Digest::Digest(material, sizeof material, out);
}

bool CServerDatagramCodec::Encode(WORD cmdNo, WORD seq, DWORD toUin, IBaseData* body, IProtocolParseBase* coder,
                                  IBuffer** datagram) {
  if (!datagram) return false;
  *datagram = nullptr;
  if (!coder) return false;
  ComPtr<IBuffer> coded;
  if (FAILED(coder->Encode(body, coded.Put())) || !coded) return false;
  BYTE* bodyBytes = nullptr;
  DWORD bodySize = 0;
  if (FAILED(coded->GetData(&bodyBytes)) || FAILED(coded->GetSize(&bodySize))) return false;

  // Zero-filled because face and last change time, bytes 24 to 29, are not written when sending.
  std::vector<BYTE> inner(kInnerSize + bodySize, 0);
  // Made with the receiver's Uin, since the receiver checks it against a digest of its own.
  Digest(toUin, inner.data());
  WriteWord(&inner[16], cmdNo);
  WriteWord(&inner[18], seq);
  DWORD now = 0;
  (void)TimeUtil::GetServerTime32(&now);  // the local clock until the first synchronisation
  WriteDword(&inner[20], now);
  // With an empty body the vector ends at kInnerSize, so indexing there would be out of range.
  if (bodySize) std::memcpy(&inner[kInnerSize], bodyBytes, bodySize);

  // The cipher text is longer than its input, so room for the largest growth is reserved; `sized`
  // below then takes just the bytes used.
  CBuffer out(kOuterSize + DWORD(inner.size()) + Tea::kMaxGrowth);
  BYTE* p = out.GetData();
  if (!p) return false;
  const BYTE mask = BYTE(MiscUtil::MakeUniqueId());
  p[0] = 0;
  p[1] = m_mainVer;
  p[2] = m_subVer;
  p[3] = mask;
  WriteMaskedUin(p + 4, m_uin, mask);
  WriteMaskedUin(p + 8, toUin, mask);
  DWORD cipherLength = 0;
  Tea::Encrypt(inner.data(), DWORD(inner.size()), m_key, p + kOuterSize, &cipherLength);
  CBuffer sized(p, kOuterSize + cipherLength);
  IBuffer* buffer = sized.GetBuffer();
  if (!buffer) return false;
  // `sized` gives up its own reference on return; this one belongs to the caller.
  buffer->AddRef();
  *datagram = buffer;
  return true;
}

bool CServerDatagramCodec::Decode(const BYTE* data, DWORD length, DWORD& fromUin, WORD& cmdNo, WORD& seq) {
  // A datagram needs at least one byte after the outer header, and main version 0 is refused.
  if (!data || length <= kOuterSize || data[1] == 0) return false;
  const BYTE mask = data[3];
  // Datagrams for another Uin are dropped before the cost of decrypting them.
  if (ReadMaskedUin(data + 8, mask) != m_uin) return false;
  const DWORD cipherLength = length - kOuterSize;
  std::vector<BYTE> inner(cipherLength);
  // Goes in as the room in `inner` and comes back as the plain length, which must cover the inner
  // header.
  DWORD innerLength = cipherLength;
  if (!Tea::Decrypt(data + kOuterSize, cipherLength, m_key, inner.data(), &innerLength) || innerLength < kInnerSize)
    return false;
  // Only a datagram made for this Uin and session key is taken.
  BYTE expected[kDigestSize];
  Digest(m_uin, expected);
  if (std::memcmp(expected, inner.data(), kDigestSize) != 0) return false;

  Received received;
  std::memcpy(received.digest, inner.data(), kDigestSize);
  received.cmdNo = ReadWord(&inner[16]);
  received.seq = ReadWord(&inner[18]);
  received.dateTime = ReadDword(&inner[20]);
  received.face = ReadWord(&inner[24]);
  received.lastChangeTime = ReadDword(&inner[26]);
  received.fromUin = ReadMaskedUin(data + 4, mask);
  received.mainVer = data[1];
  received.subVer = data[2];
  received.firstByte = data[0];
  received.body.SetData(inner.data() + kInnerSize, innerLength - kInnerSize);
  // No check follows, so a refused datagram leaves the previous m_received in place.
  m_received = std::move(received);
  fromUin = m_received.fromUin;
  cmdNo = m_received.cmdNo;
  seq = m_received.seq;
  return true;
}

bool CServerDatagramCodec::DecodeBody(IProtocolParseBase* coder, IBaseData** body) {
  if (!body) return false;
  *body = nullptr;
  ComPtr<IBaseData> result;
  if (coder) {
    CBuffer kept = m_received.body;
    if (FAILED(coder->Decode(kept.GetBuffer(), result.Put(), nullptr))) return false;
  }
  // Reached without a coder, or when the coder succeeds but yields no object: the caller then gets
  // the raw body bytes.
  if (!result) {
    if (!BaseData::CreateData(result.Put())) return false;
    result->SetMem(u"bufBodyBuf", m_received.body.GetBuffer());
  }
  const Received& r = m_received;
  result->SetWord(u"wCmdNo", r.cmdNo);
  result->SetWord(u"wSeq", r.seq);
  result->SetDword(u"dwFromUin", r.fromUin);
  result->SetWord(u"wFace", r.face);
  result->SetDword(u"dwLastChangeTime", r.lastChangeTime);
  result->SetDword(u"dwDateTime", r.dateTime);
  CBuffer digest(r.digest, kDigestSize);
  // Under this name the result carries the received digest, not the session key given to
  // SetOption.
  result->SetMem(u"buf16SessionKey", digest.GetBuffer());
  result->SetByte(u"cMainVer", r.mainVer);
  result->SetByte(u"cSubVer", r.subVer);
  *body = result.Detach();
  return true;
}

HRESULT CServerDatagramCodec::GetOption(IBaseData** options) {
  if (!options) return E_INVALIDARG;
  *options = nullptr;
  if (!m_options && !BaseData::CreateData(m_options.Put())) return E_OUTOFMEMORY;
  *options = ComPtr<IBaseData>(m_options).Detach();
  return S_OK;
}

HRESULT CServerDatagramCodec::SetOption(IBaseData* options) {
  if (!options) return E_INVALIDARG;
  ComPtr<IBaseData> own;
  // `own` is m_options itself, created here if needed, so the writes below keep it in step with
  // the members.
  if (FAILED(GetOption(own.Put()))) return E_OUTOFMEMORY;
  CBuffer key;
  if (BaseData::GetMem(options, u"buf16SessionKey", key)) {
    m_sessionKey = key;
    own->SetMem(u"buf16SessionKey", key.GetBuffer());
  }
  // Only fields present in `options` are taken over: passing just a version keeps the earlier Uin
  // and session key.
  if (SUCCEEDED(options->GetDword(u"dwUin", &m_uin))) own->SetDword(u"dwUin", m_uin);
  if (SUCCEEDED(options->GetByte(u"cMainVer", &m_mainVer))) own->SetByte(u"cMainVer", m_mainVer);
  if (SUCCEEDED(options->GetByte(u"cSubVer", &m_subVer))) own->SetByte(u"cSubVer", m_subVer);
  return S_OK;
}

}  // namespace peerway
