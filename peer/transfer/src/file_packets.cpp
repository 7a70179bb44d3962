// Coding of the file-transfer packets.
#include "file_packets.h"

#include <atomic>

#include "shared/byte_stream.h"
#include "shared/path_util.h"

namespace peerway {
namespace {

// Builds and parses the file-transfer packets, which share a head of one type byte and a four-byte
// cookie. Encoders start with WriteHead and return what Written copies out of the stream. The
// decoders of single packet types go through ReadAfterHead, which checks type and length before
// any field is read; they skip the cookie, which DecodeFilePacketHead delivers. FilePacketCarrier
// separately chooses how a packet type is sent.
constexpr BYTE kLowestType = 80;
constexpr BYTE kHighestType = 98;
constexpr BYTE kShakeFlag = 1;
constexpr qsizetype kOfferNameUnits = 256;
constexpr DWORD kReDataReserved = 4;

QByteArray Written(const CByteStream& stream) {
  return QByteArray(reinterpret_cast<const char*>(stream.WrittenData()), qsizetype(stream.WrittenLength()));
}

// Starts a packet with its type and cookie.
void WriteHead(CByteStream& stream, FilePacketType type, DWORD cookie) {
  (void)stream.WriteU8(type);
  (void)stream.WriteU32(cookie, true);
}

// Positions a reader after the head of a packet of `type` that holds at least `minimum` bytes.
bool ReadAfterHead(CByteStream& stream, const BYTE* payload, DWORD length, FilePacketType type, DWORD minimum) {
  // The length tests come before payload[0] is read and also keep the subtraction below from
  // wrapping.
  if (!payload || length < minimum || length < kFilePacketHeadSize || payload[0] != type) return false;
  return stream.SetData(payload + kFilePacketHeadSize, length - kFilePacketHeadSize, true);
}

// Padding adds chunkSize zero bytes after the field, so 1000 gives 5 + 4 + 1000 = 1009 bytes. Both
// callers validate chunkSize first, since it sets how much is appended.
QByteArray SizeConfirm(FilePacketType type, DWORD cookie, DWORD chunkSize, bool padded) {
  CByteStream stream;
  WriteHead(stream, type, cookie);
  (void)stream.WriteU32(chunkSize, true);
  QByteArray packet = Written(stream);
  if (padded) packet.append(qsizetype(chunkSize), '\0');
  return packet;
}

}  // namespace

SendInfo FilePacketCarrier(FilePacketType type, FileEnd end) {
  // Takes the interval before the limit, while RawMessage wants the limit first: the 2, 2, 3 of
  // PT_SHAKE become 2 copies, limit 3, interval 2.
  const auto reliable = [type](BYTE copies, BYTE interval, BYTE limit) {
    return RawMessage(CMD_LT_RAW_MSG, type, true, copies, limit, interval);
  };
  // A type without a case, such as PT_DATA, leaves the switch for the unreliable carrier at the
  // end, and so does PT_OVER from any end but the UDP sender.
  switch (type) {
    case PT_SHAKE:
      return reliable(2, 2, 3);
    case PT_RE_SHAKE:
      return reliable(3, 2, 5);
    case PT_OVER:
      if (end == FileEnd::kUdpSender) return reliable(2, 2, 8);
      break;
    case PT_RE_OVER:
      return reliable(5, 2, 5);
    case PT_CONTROL:
      return reliable(5, 2, end == FileEnd::kReceiver ? 10 : 20);
    default:
      break;
  }
  return RawMessage(kUnreliableRawMessage, type, false);
}

bool DecodeFilePacketHead(const BYTE* payload, DWORD length, FilePacketHead& head) {
  if (!payload || length < kFilePacketHeadSize) return false;
  // Only the range is checked, so a type inside it may still be one that no decoder here handles.
  if (payload[0] < kLowestType || payload[0] > kHighestType) return false;
  CByteStream stream;
  DWORD cookie = 0;
  if (!stream.SetData(payload + 1, length - 1, true) || !stream.ReadU32(&cookie, true)) return false;
  head.type = FilePacketType(payload[0]);
  head.cookie = cookie;
  return true;
}

// The probe flag decides whether the packet is padded to carry a chunk's worth of bytes; the reply
// is padded in every case. On an invalid size the packet is left as it was.
bool EncodeSizeConfirm(DWORD cookie, DWORD chunkSize, bool probe, QByteArray& packet) {
  if (!IsValidChunkSize(chunkSize)) return false;
  packet = SizeConfirm(PT_SIZE_CONFIRM, cookie, chunkSize, probe);
  return true;
}

bool EncodeSizeConfirmReply(DWORD cookie, DWORD chunkSize, QByteArray& packet) {
  if (!IsValidChunkSize(chunkSize)) return false;
  packet = SizeConfirm(PT_RE_SIZE_CONFIRM, cookie, chunkSize, true);
  return true;
}

bool DecodeSizeConfirm(const BYTE* payload, DWORD length, DWORD& chunkSize) {
  // The empty packet is refused here because payload[0] is read before ReadAfterHead can check the
  // length.
  if (!payload || length == 0 || (payload[0] != PT_SIZE_CONFIRM && payload[0] != PT_RE_SIZE_CONFIRM)) return false;
  CByteStream stream;
  return ReadAfterHead(stream, payload, length, FilePacketType(payload[0]), kSizeConfirmHeadSize) &&
         stream.ReadU32(&chunkSize, true);
}

bool EncodeOffer(DWORD cookie, const FileOffer& offer, QByteArray& packet) {
  // The chunk size is validated ahead of the division by it. The count covers full chunks only:
  // 2500 bytes in chunks of 1000 must give 2, with 500 bytes left over.
  if (offer.fileName.size() >= kMaxOfferNameUnits || !IsValidChunkSize(offer.chunkSize) ||
      offer.chunkCount != offer.fileSize / offer.chunkSize)
    return false;
  CByteStream stream;
  WriteHead(stream, PT_SHAKE, cookie);
  (void)stream.WriteU8(kShakeFlag);
  (void)stream.WriteU32(offer.fileSize, true);
  (void)stream.WriteU32(offer.chunkCount, true);
  (void)stream.WriteU32(offer.chunkSize, true);
  // The name fills its whole field, zeros after its end, so the digests sit at a fixed place: 5 +
  // 1 + 12 + 512 = 530. Units are written without the second argument the 32-bit fields pass, and
  // DecodeOffer reads them the same way; change both together.
  for (qsizetype i = 0; i < kOfferNameUnits; ++i)
    (void)stream.WriteU16(i < offer.fileName.size() ? offer.fileName[i].unicode() : WORD(0));
  (void)stream.WriteBytes(offer.identity.content.data(), DWORD(offer.identity.content.size()));
  (void)stream.WriteBytes(offer.identity.name.data(), DWORD(offer.identity.name.size()));
  packet = Written(stream);
  return true;
}

bool DecodeOffer(const BYTE* payload, DWORD length, FileOffer& offer) {
  CByteStream stream;
  BYTE flag = 0;
  FileOffer read;
  if (!ReadAfterHead(stream, payload, length, PT_SHAKE, kShakePacketSize) || !stream.ReadU8(&flag) ||
      !stream.ReadU32(&read.fileSize, true) || !stream.ReadU32(&read.chunkCount, true) ||
      !stream.ReadU32(&read.chunkSize, true))
    return false;
  // The same rule as in EncodeOffer, so a count that disagrees with the sizes rejects the offer
  // before the name is read.
  if (!IsValidChunkSize(read.chunkSize) || read.chunkCount != read.fileSize / read.chunkSize) return false;
  WORD units[kOfferNameUnits];
  for (WORD& unit : units)
    if (!stream.ReadU16(&unit)) return false;
  units[kOfferNameUnits - 1] = 0;  // the name always ends within its field
  QString name;
  for (const WORD unit : units) {
    if (unit == 0) break;
    name.append(QChar(char16_t(unit)));
  }
  if (!stream.ReadBytes(read.identity.content.data(), int(read.identity.content.size())) ||
      !stream.ReadBytes(read.identity.name.data(), int(read.identity.name.size())))
    return false;
  // The peer chose this name, so it is reduced to a base name before use. The name digest stays as
  // received and is not computed again from the result.
  read.fileName = PathUtil::SafeBaseName(name);
  // Assigned last, so a packet that fails part way leaves the caller's offer unchanged.
  offer = std::move(read);
  return true;
}

QByteArray EncodeOfferReply(DWORD cookie, const FileOfferReply& reply) {
  CByteStream stream;
  WriteHead(stream, PT_RE_SHAKE, cookie);
  (void)stream.WriteU8(kShakeFlag);
  (void)stream.WriteU32(reply.chunkSize, true);
  (void)stream.WriteU32(reply.startIndex, true);
  return Written(stream);
}

bool DecodeOfferReply(const BYTE* payload, DWORD length, FileOfferReply& reply) {
  CByteStream stream;
  BYTE flag = 0;
  FileOfferReply read;
  // The flag is read to step over its byte; its value decides nothing.
  if (!ReadAfterHead(stream, payload, length, PT_RE_SHAKE, kReShakePacketSize) || !stream.ReadU8(&flag) ||
      !stream.ReadU32(&read.chunkSize, true) || !stream.ReadU32(&read.startIndex, true))
    return false;
  reply = read;
  return true;
}

// The packet does not state the chunk's length; DecodeChunk derives it from the packet's length.
QByteArray EncodeChunk(DWORD cookie, DWORD index, const BYTE* bytes, DWORD length) {
  CByteStream stream;
  WriteHead(stream, PT_DATA, cookie);
  (void)stream.WriteU32(index, true);
  (void)stream.WriteBytes(bytes, length);
  return Written(stream);
}

bool DecodeChunk(const BYTE* payload, DWORD length, FileChunk& chunk) {
  CByteStream stream;
  DWORD index = 0;
  if (!ReadAfterHead(stream, payload, length, PT_DATA, kDataPacketHeadSize) || !stream.ReadU32(&index, true))
    return false;
  // Points into payload rather than copying, so payload must stay alive while the chunk is used. A
  // packet of just the head gives length 0.
  chunk = {index, payload + kDataPacketHeadSize, length - kDataPacketHeadSize};
  return true;
}

QByteArray EncodeChunkAck(DWORD cookie, const FileChunkAck& ack) {
  CByteStream stream;
  WriteHead(stream, PT_RE_DATA, cookie);
  (void)stream.WriteU32(ack.chunkSize, true);
  (void)stream.WriteU32(ack.index, true);
  (void)stream.WriteU32(ack.runEnd, true);
  (void)stream.WriteU32(0, true);  // reserved
  return Written(stream);
}

bool DecodeChunkAck(const BYTE* payload, DWORD length, FileChunkAck& ack) {
  CByteStream stream;
  FileChunkAck read;
  // The reserved bytes are not required.
  if (!ReadAfterHead(stream, payload, length, PT_RE_DATA, kReDataPacketSize - kReDataReserved) ||
      !stream.ReadU32(&read.chunkSize, true) || !stream.ReadU32(&read.index, true) ||
      !stream.ReadU32(&read.runEnd, true))
    return false;
  ack = read;
  return true;
}

// Unlike a chunk, the tail carries its own length, written before the index.
QByteArray EncodeTail(DWORD cookie, DWORD index, const BYTE* bytes, DWORD length) {
  CByteStream stream;
  WriteHead(stream, PT_OVER, cookie);
  (void)stream.WriteU32(length, true);
  (void)stream.WriteU32(index, true);
  (void)stream.WriteBytes(bytes, length);
  return Written(stream);
}

bool DecodeTail(const BYTE* payload, DWORD length, FileTail& tail) {
  CByteStream stream;
  DWORD tailLength = 0;
  DWORD index = 0;
  // ReadAfterHead runs first, so length is at least the head size and the subtraction cannot wrap.
  // Bytes beyond tailLength are ignored.
  if (!ReadAfterHead(stream, payload, length, PT_OVER, kOverPacketHeadSize) || !stream.ReadU32(&tailLength, true) ||
      !stream.ReadU32(&index, true) || tailLength > length - kOverPacketHeadSize)
    return false;
  tail = {index, payload + kOverPacketHeadSize, tailLength};
  return true;
}

QByteArray EncodeTailReply(DWORD cookie) {
  CByteStream stream;
  WriteHead(stream, PT_RE_OVER, cookie);
  return Written(stream);
}

QByteArray EncodeControl(DWORD cookie, FileControlCode code) {
  CByteStream stream;
  WriteHead(stream, PT_CONTROL, cookie);
  (void)stream.WriteU8(code);
  return Written(stream);
}

// Any code value is passed on; deciding which ones mean something is left to the caller.
bool DecodeControl(const BYTE* payload, DWORD length, BYTE& code) {
  CByteStream stream;
  return ReadAfterHead(stream, payload, length, PT_CONTROL, kControlPacketSize) && stream.ReadU8(&code);
}

DWORD NextTransferCookie() {
  static std::atomic<DWORD> last{0};
  DWORD previous = last.load();
  // A failed exchange reloads previous with the current value, so the next try starts from another
  // thread's cookie and no step is handed out twice.
  while (!last.compare_exchange_weak(previous, CookieAfter(previous))) {
  }
  // After success previous still holds the replaced value, so this gives the cookie just stored;
  // reading last again could return a later one.
  return CookieAfter(previous);
}

}  // namespace peerway
