// What the channel-kind tests share: the two Uins, a signed-in source of services, the peer's
// frames as the wire carries them, and the relay server's packets.
#pragma once

#include <QByteArray>
#include <QString>

#include "codec/crc32.h"
#include "codec/relay_room_codec.h"
#include "interfaces/peer_channel.h"
#include "kernel/version.h"
#include "kinds/channel_frames.h"
#include "network/cs_packet_header.h"
#include "shared/base_data.h"
#include "shared/service_source.h"
#include "testing/stubs/signed_in_services.h"

namespace kinds_test {

using testing_stubs::SignedInServices;

inline constexpr DWORD kOwnUin = 10001;
inline constexpr DWORD kPeerUin = 20002;
inline constexpr DWORD kRoomId = 0x0101;

inline const BYTE* Bytes(const QByteArray& bytes) { return reinterpret_cast<const BYTE*>(bytes.constData()); }

inline SendInfo Info(WORD cmd, BYTE sub, WORD seq, bool needReply = false) {
  SendInfo info;
  info.wCmd = cmd;
  info.cSubCmd = sub;
  info.wSeq = seq;
  info.bNeedReply = needReply;
  return info;
}

// The settings a user gives Send: a reliable packet is tried twice, a second apart.
inline ComPtr<IBaseData> SendSettings(WORD cmd, bool reliable = false, BYTE sub = 0) {
  ComPtr<IBaseData> settings;
  (void)BaseData::CreateData(settings.Put());
  (void)settings->SetWord(SendInfoKey::kCmd, cmd);
  (void)settings->SetByte(SendInfoKey::kSubCmd, sub);
  (void)settings->SetBool(SendInfoKey::kNeedReply, reliable);
  (void)settings->SetByte(SendInfoKey::kPacketNumPerTime, 1);
  (void)settings->SetByte(SendInfoKey::kRetryLimit, 1);
  (void)settings->SetByte(SendInfoKey::kRetryInterval, 1);
  return settings;
}

inline HRESULT SendBytes(ILongCnnChannel* channel, WORD cmd, const QByteArray& payload, bool reliable = false) {
  return channel->Send(SendSettings(cmd, reliable).get(), Bytes(payload), DWORD(payload.size()));
}

// A frame the peer sends over TCP.
inline QByteArray PeerTcpFrame(WORD cmd, BYTE sub, WORD seq, const QByteArray& payload = QByteArray()) {
  QByteArray frame;
  (void)channel_frames::EncodeTcpFrame(Info(cmd, sub, seq), Bytes(payload), DWORD(payload.size()), frame);
  return frame;
}

// The peer's frames to us carry the version of the peer's client.
inline constexpr BYTE kPeerMainVersion = 3;
inline constexpr BYTE kPeerSubVersion = 1;

inline QByteArray PeerUdpFrame(WORD cmd, BYTE sub, WORD seq, const QByteArray& payload = QByteArray(),
                               DWORD peerUin = kPeerUin) {
  const channel_frames::UdpIdentity peer{peerUin, kOwnUin, kPeerMainVersion, kPeerSubVersion};
  QByteArray frame;
  (void)channel_frames::EncodeUdpFrame(Info(cmd, sub, seq), Bytes(payload), DWORD(payload.size()), peer, 0x3C, frame);
  return frame;
}

// One of our UDP frames read field by field: kind 3, the client's version bytes, the mask,
// both Uins (each byte inverted and masked), no cipher, command, sequence, sub-command.
struct OurUdpFrame {
  BYTE mainVersion = 0;
  BYTE subVersion = 0;
  DWORD fromUin = 0;
  DWORD toUin = 0;
  WORD cmd = 0;
  WORD seq = 0;
  BYTE sub = 0;
  QByteArray payload;
};
inline bool ReadOurUdpFrame(const QByteArray& frame, OurUdpFrame& read) {
  if (frame.size() < 18 || frame[0] != 3 || frame[12] != 0) return false;
  const auto byte = [&](int at) { return BYTE(frame[at]); };
  const BYTE mask = byte(3);
  const auto uin = [&](int at) {
    DWORD value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | BYTE(~(byte(at + i) ^ mask));
    return value;
  };
  read = {byte(1),  byte(2),      uin(4), uin(8), WORD(byte(13) << 8 | byte(14)), WORD(byte(15) << 8 | byte(16)),
          byte(17), frame.mid(18)};
  return true;
}

// A Hire from the peer: its session id and whether it is the active end.
inline QByteArray HireBody(DWORD sessionId, bool active) {
  QByteArray body(5, '\0');
  for (int i = 0; i < 4; ++i) body[i] = char(sessionId >> (24 - 8 * i));
  body[4] = active ? 1 : 0;
  return body;
}

// A packet of the relay server to the own Uin (command 22).
inline QByteArray ServerPacket(WORD subCmd, const QByteArray& body) {
  CsPacket::Header header;
  header.length = DWORD(body.size() + CsPacket::kOverhead);
  header.cmd = 22;
  header.subCmd = subCmd;
  header.seq = 77;
  header.toUin = kOwnUin;
  QByteArray packet(CsPacket::kHeaderSize, '\0');
  CsPacket::WriteHeader(header, reinterpret_cast<BYTE*>(packet.data()));
  return packet + body + char(CsPacket::kEndMarker);
}

inline QByteArray BigEndian(DWORD value, int bytes) {
  QByteArray out;
  for (int i = bytes - 1; i >= 0; --i) out.append(char(value >> (8 * i)));
  return out;
}

// The server forwarding the peer's bytes (sub-command 13, content type 8210).
inline QByteArray Relayed(const QByteArray& data) {
  const QByteArray content =
      BigEndian(peerway::Crc32(0, Bytes(data), int(data.size())), 4) + BigEndian(DWORD(data.size()), 2) + data;
  return ServerPacket(13, BigEndian(kRoomId, 4) + BigEndian(8210, 2) + BigEndian(DWORD(content.size()), 2) + content);
}

// A server push about the room (sub-command 7).
inline QByteArray RoomNotice(WORD contentType) {
  return ServerPacket(7, BigEndian(kRoomId, 4) + BigEndian(contentType, 2) + BigEndian(0, 2));
}

// The server's answer to our relay data (sub-command 8).
inline QByteArray ContentAnswer(DWORD retCode) { return ServerPacket(8, BigEndian(retCode, 4) + QByteArray(1, '\0')); }

// What one relay-data packet we sent carries, or nothing when it is none.
inline QByteArray RelayedData(const QByteArray& packet) {
  CsPacket::Header header;
  if (!CsPacket::ReadHeader(Bytes(packet), std::size_t(packet.size()), header) || header.subCmd != 8) return {};
  // Body: session key (1 + 16), room id (4), content type (2), content length (2), CRC (4), length (2).
  constexpr int kDataAt = int(CsPacket::kHeaderSize) + 17 + 4 + 2 + 2 + 4 + 2;
  return packet.mid(kDataAt, packet.size() - kDataAt - 1);
}

// A room codec of the own Uin towards the peer, as the room hands it to the channel.
inline std::unique_ptr<peerway::CRelayRoomCodec> RoomCodec() {
  auto codec = std::make_unique<peerway::CRelayRoomCodec>();
  if (!codec->Init(SignedInServices(kOwnUin))) return nullptr;
  codec->RoomData().targetUin = kPeerUin;
  codec->RoomData().roomId = kRoomId;
  codec->RoomData().sessionKey = CBuffer(QByteArray(16, '\0').constData(), 16);
  return codec;
}

}  // namespace kinds_test
