// The two packet kinds of a media stream, carried in raw messages of a long connection:
// payload packets (one numbered piece of a frame, "wCmd" 45) and command packets ("wCmd"
// 43). Both begin with a header byte: the version in the high four bits, bit 3 set when a
// command carries data. Multi-byte values are big-endian.
#pragma once

#include <QByteArray>

#include "interfaces/peer_stream.h"
#include "packet_carrier.h"
#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;

namespace peerway {

inline constexpr BYTE kStreamPacketVersion = 1;
// More packets than this make no frame.
inline constexpr WORD kMaxPacketsPerFrame = 256;

// Commands: 1 to 32 are dropped on receipt, 33 to 64 are the stream's own, the rest (0, 65
// and above) the application's, which sends only 65 to 128.
inline constexpr WORD kStreamSizeProbe = 34;
inline constexpr WORD kStreamSizeProbeAnswer = 35;
inline constexpr WORD kStreamPacketSize = 36;
enum class StreamCommandKind { kIgnored, kStreamControl, kApplication };
ZV_TEST_API StreamCommandKind ClassifyStreamCommand(WORD command);

struct StreamPayloadPacket {
  StreamFrameInfo info;
  QByteArray payload;  // this packet's part of the frame
};

struct StreamCommandPacket {
  BYTE version = kStreamPacketVersion;
  WORD command = 0;
  bool hasData = false;
  QByteArray data;
};

ZV_TEST_API QByteArray EncodeStreamPayload(const StreamFrameInfo& info, const BYTE* part, DWORD length);
// Reads the fields as they are; the counts are the frame engine's to judge.
[[nodiscard]] ZV_TEST_API bool DecodeStreamPayload(const BYTE* bytes, DWORD length, StreamPayloadPacket& packet);

// False when the data does not fit its 16-bit length.
[[nodiscard]] ZV_TEST_API bool EncodeStreamCommand(const StreamCommandPacket& command, QByteArray& packet);
[[nodiscard]] ZV_TEST_API bool DecodeStreamCommand(const BYTE* bytes, DWORD length, StreamCommandPacket& packet);
// The command as its data object: "cVersion", "bExtension", "wCommand", and "bufCmdData"
// when it carries data.
ZV_TEST_API ComPtr<IBaseData> StreamCommandData(const StreamCommandPacket& command);

// The end that sends: the sub-commands differ.
enum class StreamEnd { kSender, kReceiver };
enum class StreamPacketKind { kPayload, kReliableCommand, kUnreliableCommand };
ZV_TEST_API SendInfo StreamPacketCarrier(StreamPacketKind kind, StreamEnd end);

}  // namespace peerway
