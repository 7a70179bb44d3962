#include "connectors/auth_packet.h"

namespace auth_packet {

namespace {

constexpr int kCommandOffset = 4;
constexpr int kUinOffset = 11;

void PutBigEndian(QByteArray& bytes, int offset, DWORD value, int width) {
  for (int i = 0; i < width; ++i) bytes[offset + i] = char(value >> (8 * (width - 1 - i)));
}

DWORD ReadBigEndian(const BYTE* data, int width) {
  DWORD value = 0;
  for (int i = 0; i < width; ++i) value = value << 8 | data[i];
  return value;
}

}  // namespace

QByteArray Build(WORD seq, DWORD ownUin) {
  QByteArray packet(kSize, '\0');
  for (int i = 0; i < 4; ++i) packet[i] = char(DWORD(kSize) >> (8 * i));
  PutBigEndian(packet, kCommandOffset, kCmdAuthData, 2);
  PutBigEndian(packet, kCommandOffset + 2, seq, 2);
  PutBigEndian(packet, kUinOffset, ownUin, 4);
  return packet;
}

bool IsFrom(const BYTE* data, int length, DWORD peerUin) {
  // The sender's Uin is what ties the connection to the peer of this session: a packet too
  // short to carry it proves nothing.
  if (!data || length < kUinOffset + 4) return false;
  return ReadBigEndian(data + kCommandOffset, 2) == kCmdAuthData && ReadBigEndian(data + kUinOffset, 4) == peerUin;
}

}  // namespace auth_packet
