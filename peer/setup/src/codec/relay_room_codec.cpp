/*
 * Turns room requests into client-server packets and takes the server's packets apart again. For
 * sending, a builder fills a field bag from m_room, and Build has a body coder encode it into
 * m_packets, draws a sequence number and wraps the header around the result. For receiving,
 * SplitPacket must run first: it leaves the packet inside m_packets, where the reader that fits
 * the returned sub-command finds the body. Before Init has made m_packets and m_sequences,
 * builders and readers return false.
 */
#include "codec/relay_room_codec.h"

#include "codec/crc32.h"
#include "network/cs_protocol.h"
#include "network/seq_manager.h"
#include "shared/base_data.h"
#include "shared/field_coder.h"
#include "shared/text_log.h"

namespace peerway {
namespace {

constexpr DWORD kContentHead = 6;  // CRC-32 and length
constexpr DWORD kMaxContent = 0xFFFF;

}  // namespace

// Defined here, where both classes held by unique_ptr are complete; the header merely declares
// them, which is not enough to destroy them.
CRelayRoomCodec::CRelayRoomCodec() = default;
CRelayRoomCodec::~CRelayRoomCodec() = default;

bool CRelayRoomCodec::Init(const ServiceSource& services) {
  const DWORD uin = OwnUin(services);
  if (uin == 0) return false;
  m_packets = std::make_unique<CIMCSProtocol>();
  m_sequences = std::make_unique<CCcSeqManager>();
  ComPtr<IBaseData> options;
  if (!BaseData::CreateData(options.Put())) return false;
  options->SetDword(u"dwUin", uin);
  m_packets->SetOption(options.get());
  return true;
}

// Null when the bag cannot be made, so callers test the result before use. The room id is left out
// for the apply request, since the server hands it out in the answer to that request.
ComPtr<IBaseData> CRelayRoomCodec::NewBody(bool withRoomId) {
  ComPtr<IBaseData> body;
  if (!BaseData::CreateData(body.Put())) return {};
  body->SetMem(u"buf16SessionKey", m_room.sessionKey.GetBuffer());
  if (withRoomId) body->SetDword(u"dwRoomId", m_room.roomId);
  return body;
}

// The order matters: EncodeBody leaves the body in m_packets for EncodePacket to wrap. The
// sequence number is drawn after the body has been encoded, so a body that fails uses up no
// number.
bool CRelayRoomCodec::Build(WORD subCmd, IBaseData* body, CBuffer& packet) {
  if (!m_packets || !body) return false;
  ComPtr<IProtocolParseBase> coder;
  // Sub-commands other than apply and open are coded as room content.
  const RoomBody kind = subCmd == RoomCmd::kApplyRoom  ? RoomBody::ApplyRoom
                        : subCmd == RoomCmd::kOpenRoom ? RoomBody::OpenRoom
                                                       : RoomBody::Content;
  if (FAILED(CreateRoomBodyCoder(kind, coder.Put()))) return false;
  if (!m_packets->EncodeBody(0, body, coder.get())) return false;
  const WORD seq = m_sequences->GetNextSendSeq(m_room.targetUin, subCmd);
  if (!m_packets->EncodePacket(0, RoomCmd::kCommand, subCmd, seq, m_room.targetUin)) return false;
  return m_packets->GetPacketBuffer(packet) != 0;
}

bool CRelayRoomCodec::BuildApplyRoom(CBuffer& packet) {
  const ComPtr<IBaseData> body = NewBody(false);
  if (!body) return false;
  body->SetWord(u"wAppType", m_room.appType);
  body->SetDword(u"dwPeerIp", m_room.peerAddress);
  body->SetWord(u"wFriendVer", m_room.peerVersion);
  return Build(RoomCmd::kApplyRoom, body.get(), packet);
}

bool CRelayRoomCodec::BuildOpenRoom(CBuffer& packet) {
  const ComPtr<IBaseData> body = NewBody(true);
  return body && Build(RoomCmd::kOpenRoom, body.get(), packet);
}

bool CRelayRoomCodec::BuildContent(const BYTE* data, DWORD length, CBuffer& packet) {
  // An empty block is refused as well as a null one; the upper limit is what the two length bytes
  // of the head can express.
  if (!data || length == 0 || length > kMaxContent) return false;
  const ComPtr<IBaseData> body = NewBody(true);
  if (!body) return false;
  // The checksum covers the data alone, not the head, and ReadContent computes it over the same
  // range.
  const DWORD crc = Crc32(0, data, int(length));
  // High bytes go first. A length of 300 (0x012C) gives 0x01 and 0x2C as the last two head bytes.
  const BYTE head[kContentHead] = {BYTE(crc >> 24), BYTE(crc >> 16),   BYTE(crc >> 8),
                                   BYTE(crc),       BYTE(length >> 8), BYTE(length)};
  CBuffer content(head, kContentHead);
  if (!content.Append(data, length)) return false;
  body->SetWord(u"wContetType", RoomCmd::kRelayContent);
  body->SetMem(u"bufContent", content.GetBuffer());
  return Build(RoomCmd::kContent, body.get(), packet);
}

bool CRelayRoomCodec::SplitPacket(const BYTE* bytes, DWORD length, WORD& subCmd, WORD& seq) {
  if (!m_packets || !bytes || length == 0) return false;
  WORD cmd = 0;
  DWORD fromUin = 0;
  DWORD toUin = 0;
  return m_packets->DecodePacket(bytes, length, cmd, subCmd, seq, fromUin, toUin) != 0;
}

// DecodeBody gets no bytes here because it works on the packet that SplitPacket left in m_packets.
// A null body counts as failure, so after true the readers may use *body without a test of their
// own.
bool CRelayRoomCodec::ReadBody(RoomBody kind, IBaseData** body) {
  ComPtr<IProtocolParseBase> coder;
  if (!m_packets || FAILED(CreateRoomBodyCoder(kind, coder.Put()))) return false;
  return m_packets->DecodeBody(0, coder.get(), nullptr, nullptr, body) != 0 && *body;
}

// True means that an answer was read, not that the room was granted; the caller still has to look
// at retCode.
bool CRelayRoomCodec::ReadApplyAnswer(DWORD& retCode, DWORD& roomId) {
  ComPtr<IBaseData> answer;
  if (!ReadBody(RoomBody::ApplyRoom, answer.Put()) || FAILED(answer->GetDword(u"dwRetCode", &retCode))) return false;
  if (retCode == 0) (void)answer->GetDword(u"dwRoomId", &roomId);
  return true;
}

bool CRelayRoomCodec::ReadOpenAnswer(DWORD& retCode) {
  ComPtr<IBaseData> answer;
  return ReadBody(RoomBody::OpenRoom, answer.Put()) && SUCCEEDED(answer->GetDword(u"dwRetCode", &retCode));
}

bool CRelayRoomCodec::ReadNotice(WORD& contentType, DWORD& roomId) {
  ComPtr<IBaseData> notice;
  return ReadBody(RoomBody::ServerPush, notice.Put()) && SUCCEEDED(notice->GetWord(u"wContetType", &contentType)) &&
         SUCCEEDED(notice->GetDword(u"dwRoomId", &roomId));
}

// A missing room id does not fail the read: roomId is an optional extra, and its result is
// ignored.
bool CRelayRoomCodec::ReadContentAnswer(DWORD& retCode, DWORD& roomId) {
  ComPtr<IBaseData> answer;
  if (!ReadBody(RoomBody::Content, answer.Put()) || FAILED(answer->GetDword(u"dwRetCode", &retCode))) return false;
  (void)answer->GetDword(u"dwRoomId", &roomId);
  return true;
}

bool CRelayRoomCodec::ReadContent(CBuffer& data) {
  ComPtr<IBaseData> delivered;
  WORD contentType = 0;
  CBuffer content;
  // The size test comes last and protects the head bytes read below. Exactly 6 bytes pass and
  // stand for empty data.
  if (!ReadBody(RoomBody::ServerPush, delivered.Put()) || FAILED(delivered->GetWord(u"wContetType", &contentType)) ||
      contentType != RoomCmd::kRelayContent || !BaseData::GetMem(delivered.get(), u"bufContent", content) ||
      content.GetSize() < kContentHead)
    return false;
  const BYTE* p = content.GetData();
  const DWORD expected = DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | DWORD(p[3]);
  // The data size comes from the buffer: 306 bytes of content leave 300 of data.
  const DWORD size = content.GetSize() - kContentHead;
  if (Crc32(0, p + kContentHead, int(size)) != expected) {
    TextLog::Write(TextLog::kNormal, u"LCLog", QStringLiteral("==== LC CRC ERROR ===="));
    return false;
  }
  // `data` is written after the checksum has matched, so a refused packet leaves the caller's
  // buffer as it was.
  data.SetData(p + kContentHead, size);
  return true;
}

}  // namespace peerway
