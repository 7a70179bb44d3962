/*
 * Picks the ping servers for a round, takes their host and port from the settings, and builds and
 * reads the packets exchanged with them. The functions share no state, so the caller matches
 * replies to requests.
 */
#include "connectors/ping_packets.h"

#include <cstring>

#include "storage/config.h"

namespace peerway {

namespace {

// No public ping servers are known yet: names that never resolve.
constexpr char16_t kDefaultHostPattern[] = u"ping%d.zv-peer.invalid";
constexpr int kReplySize = 16;

void PutBig16(QByteArray& out, WORD value) { out.append(char(value >> 8)).append(char(value)); }

}  // namespace

std::array<int, 3> PingServerIndices(int random15) {
  // Scales 0..32767 to 0..7. For example 16384 gives 3, and the round is then 4, 5, 6; a result of
  // 0 is raised to 1 so that the first index is 2.
  int g = random15 * 7 / 32767;
  if (g < 1) g = 1;
  std::array<int, 3> indices{};
  for (int& index : indices) {
    ++g;
    index = g % 8;
    if (index < 1) {
      ++g;
      index = 2;
    }
  }
  return indices;
}

QString PingServerHost(int index) {
  QString pattern = DOR::LoadStringW(QStringLiteral("LONGCONN_PING_HOST_PATTERN"));
  if (pattern.isEmpty()) pattern = QString::fromUtf16(kDefaultHostPattern);
  // The number goes in by replacement: a setting is never used as a format.
  return pattern.replace(QStringLiteral("%d"), QString::number(index));
}

WORD PingServerPort() {
  WORD port = 0;
  if (!DOR::Config::GetWord(QStringLiteral("LONGCONN_PING_PORT"), port) || port == 0) return kDefaultPingPort;
  return port;
}

QByteArray BuildPingRequest(BYTE mainVer, BYTE subVer, WORD serverNumber, DWORD ownUin) {
  QByteArray packet;
  packet.append(char(0x5A)).append(char(mainVer)).append(char(subVer));
  PutBig16(packet, kPingCommand);
  PutBig16(packet, serverNumber);
  // The Uin goes out as two halves, high half first: 0x12345678 becomes 12 34 56 78.
  PutBig16(packet, WORD(ownUin >> 16));
  PutBig16(packet, WORD(ownUin));
  return packet.append(char(0x02)).append(char(0x56));
}

bool ReadPingReply(const BYTE* data, int length, DWORD& address, WORD& port) {
  // The length is tested before any byte is read. A longer reply passes, with its end mark still
  // expected at offset 15.
  if (!data || length < kReplySize || data[0] != 0x5A || data[15] != 0x56) return false;
  if (WORD(data[3] << 8 | data[4]) != kPingCommand) return false;
  std::memcpy(&address, data + 9, sizeof address);
  port = WORD(data[13] << 8 | data[14]);
  return true;
}

}  // namespace peerway
