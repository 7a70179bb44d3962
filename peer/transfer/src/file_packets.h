// The packets a file sender and a file receiver exchange inside raw messages of a long
// connection: type byte, transfer cookie, then the body of the type; integers big-endian.
// Encoders give the whole packet; decoders read one from a received payload and refuse what
// does not fit its type.
#pragma once

#include <QByteArray>
#include <QString>

#include "file_identity.h"
#include "packet_carrier.h"
#include "port/types.h"
#include "port/visibility.h"

namespace peerway {

enum FilePacketType : BYTE {
  PT_SIZE_CONFIRM = 'P',     // sender: chunk size, as a probe padded with that many zero bytes
  PT_RE_SIZE_CONFIRM = 'Q',  // receiver: the probe's chunk size, padded alike
  PT_SHAKE = 'R',            // sender: the file's size, chunking, name and identity
  PT_RE_SHAKE = 'S',         // receiver: accepted, and the chunk to start from
  PT_DATA = 'T',             // sender: one full chunk
  PT_RE_DATA = 'U',          // receiver: acknowledges one chunk (and a run before it)
  PT_OVER = 'V',             // sender: the tail after the last full chunk
  PT_RE_OVER = 'W',          // receiver: the tail arrived
  PT_CONTROL = 'a',          // either end: pause, resume, stop
};

enum FileControlCode : BYTE { kControlPause = 1, kControlResume = 2, kControlStop = 3 };

inline constexpr DWORD kFilePacketHeadSize = 5;
inline constexpr DWORD kShakePacketSize = 562;
inline constexpr DWORD kReShakePacketSize = 14;
inline constexpr DWORD kDataPacketHeadSize = 9;
// Three counters, then four reserved zero bytes the peer's packet carries.
inline constexpr DWORD kReDataPacketSize = 21;
inline constexpr DWORD kOverPacketHeadSize = 13;
inline constexpr DWORD kControlPacketSize = 6;
inline constexpr DWORD kSizeConfirmHeadSize = 9;

// The only chunk sizes: LAN and TCP, LAN without large chunks, Internet UDP.
inline constexpr DWORD kLargeChunkSize = 10000;
inline constexpr DWORD kMediumChunkSize = 8000;
inline constexpr DWORD kSmallChunkSize = 1000;
constexpr bool IsValidChunkSize(DWORD size) {
  return size == kLargeChunkSize || size == kMediumChunkSize || size == kSmallChunkSize;
}

// A name of this many UTF-16 units or more does not fit the offer with its terminator.
inline constexpr qsizetype kMaxOfferNameUnits = 128;
// `PT_RE_DATA` without a run of five present chunks before its index.
inline constexpr DWORD kNoRunEnd = 0x7FFFFFFF;

struct FilePacketHead {
  FilePacketType type = PT_SIZE_CONFIRM;
  DWORD cookie = 0;
};

struct FileOffer {  // `PT_SHAKE`
  DWORD fileSize = 0;
  DWORD chunkCount = 0;  // fileSize / chunkSize, rounded down
  DWORD chunkSize = 0;
  // Decoded: the peer's name made safe (PathUtil::SafeBaseName).
  QString fileName;
  FileIdentity identity;
};

struct FileOfferReply {  // `PT_RE_SHAKE`
  DWORD chunkSize = 0;
  DWORD startIndex = 0;  // whole chunks the receiver already holds
};

struct FileChunk {  // `PT_DATA`; the bytes point into the decoded payload
  DWORD index = 0;
  const BYTE* bytes = nullptr;
  DWORD length = 0;
};

struct FileChunkAck {  // `PT_RE_DATA`
  DWORD chunkSize = 0;
  DWORD index = 0;
  DWORD runEnd = kNoRunEnd;
};

struct FileTail {   // `PT_OVER`; the bytes point into the decoded payload
  DWORD index = 0;  // the chunk count
  const BYTE* bytes = nullptr;
  DWORD length = 0;
};

// The end that sends a packet: the TCP and UDP senders carry `PT_OVER` differently, the two
// ends `PT_CONTROL`.
enum class FileEnd { kTcpSender, kUdpSender, kReceiver };
ZV_TEST_API SendInfo FilePacketCarrier(FilePacketType type, FileEnd end);

// A payload of at least 5 bytes whose type byte lies in 80 to 98.
[[nodiscard]] ZV_TEST_API bool DecodeFilePacketHead(const BYTE* payload, DWORD length, FilePacketHead& head);

// `PT_SIZE_CONFIRM` (probe: padded with chunkSize zero bytes) and `PT_RE_SIZE_CONFIRM` (always
// padded). Only the three chunk sizes are coded, so a peer's size never sizes our padding.
[[nodiscard]] ZV_TEST_API bool EncodeSizeConfirm(DWORD cookie, DWORD chunkSize, bool probe, QByteArray& packet);
[[nodiscard]] ZV_TEST_API bool EncodeSizeConfirmReply(DWORD cookie, DWORD chunkSize, QByteArray& packet);
// The chunk size of either; the padding is not looked at.
[[nodiscard]] ZV_TEST_API bool DecodeSizeConfirm(const BYTE* payload, DWORD length, DWORD& chunkSize);

// False for a name of kMaxOfferNameUnits units or more, a chunk size not of the three, or a
// chunk count that is not fileSize / chunkSize.
[[nodiscard]] ZV_TEST_API bool EncodeOffer(DWORD cookie, const FileOffer& offer, QByteArray& packet);
// Refuses a short packet and an offer whose chunking does not hold (chunk size not of the
// three, chunk count not fileSize / chunkSize).
[[nodiscard]] ZV_TEST_API bool DecodeOffer(const BYTE* payload, DWORD length, FileOffer& offer);

ZV_TEST_API QByteArray EncodeOfferReply(DWORD cookie, const FileOfferReply& reply);
[[nodiscard]] ZV_TEST_API bool DecodeOfferReply(const BYTE* payload, DWORD length, FileOfferReply& reply);

ZV_TEST_API QByteArray EncodeChunk(DWORD cookie, DWORD index, const BYTE* bytes, DWORD length);
[[nodiscard]] ZV_TEST_API bool DecodeChunk(const BYTE* payload, DWORD length, FileChunk& chunk);

ZV_TEST_API QByteArray EncodeChunkAck(DWORD cookie, const FileChunkAck& ack);
[[nodiscard]] ZV_TEST_API bool DecodeChunkAck(const BYTE* payload, DWORD length, FileChunkAck& ack);

ZV_TEST_API QByteArray EncodeTail(DWORD cookie, DWORD index, const BYTE* bytes, DWORD length);
// Refuses a tail length beyond the bytes present.
[[nodiscard]] ZV_TEST_API bool DecodeTail(const BYTE* payload, DWORD length, FileTail& tail);

ZV_TEST_API QByteArray EncodeTailReply(DWORD cookie);

ZV_TEST_API QByteArray EncodeControl(DWORD cookie, FileControlCode code);
[[nodiscard]] ZV_TEST_API bool DecodeControl(const BYTE* payload, DWORD length, BYTE& code);

// The next transfer cookie of this process: 1, 2, ... and after 0xFFFFFFFF again 1, never 0.
ZV_TEST_API DWORD NextTransferCookie();
constexpr DWORD CookieAfter(DWORD cookie) { return cookie == 0xFFFFFFFF ? 1 : cookie + 1; }

}  // namespace peerway
