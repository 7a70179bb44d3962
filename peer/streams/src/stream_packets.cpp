// Coding of stream packets.
#include "stream_packets.h"

#include <limits>

#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/byte_stream.h"

namespace peerway {
namespace {

constexpr BYTE kExtensionBit = 0x08;
constexpr WORD kLastIgnoredCommand = 32;
constexpr WORD kLastStreamCommand = 64;
constexpr BYTE kSenderPayloadSub = 40;
constexpr BYTE kReceiverPayloadSub = 41;
constexpr BYTE kSenderCommandSub = 38;
constexpr BYTE kReceiverCommandSub = 39;

BYTE HeaderByte(BYTE version, bool extension) { return BYTE((version << 4) | (extension ? kExtensionBit : 0)); }

QByteArray Written(const CByteStream& stream) {
  return QByteArray(reinterpret_cast<const char*>(stream.WrittenData()), qsizetype(stream.WrittenLength()));
}

// A length-prefixed block of the reader's bytes; false when fewer remain.
bool ReadBlock(CByteStream& stream, DWORD length, QByteArray& out) {
  if (length > stream.Remaining()) return false;
  QByteArray block(qsizetype(length), Qt::Uninitialized);
  if (length > 0 && !stream.ReadBytes(block.data(), int(length))) return false;
  out = std::move(block);
  return true;
}

}  // namespace

StreamCommandKind ClassifyStreamCommand(WORD command) {
  if (command >= 1 && command <= kLastIgnoredCommand) return StreamCommandKind::kIgnored;
  if (command > kLastIgnoredCommand && command <= kLastStreamCommand) return StreamCommandKind::kStreamControl;
  return StreamCommandKind::kApplication;
}

QByteArray EncodeStreamPayload(const StreamFrameInfo& info, const BYTE* part, DWORD length) {
  CByteStream stream;
  (void)stream.WriteU8(HeaderByte(kStreamPacketVersion, false));
  (void)stream.WriteU8(info.cPayloadType);
  (void)stream.WriteU16(info.wPacketCount, true);
  (void)stream.WriteU16(info.wPacketSeqNum, true);
  (void)stream.WriteU32(info.dwBlockSeqNum, true);
  (void)stream.WriteU32(length, true);
  (void)stream.WriteBytes(part, length);
  return Written(stream);
}

bool DecodeStreamPayload(const BYTE* bytes, DWORD length, StreamPayloadPacket& packet) {
  CByteStream stream;
  BYTE header = 0;
  DWORD payloadLength = 0;
  StreamPayloadPacket read;
  if (!bytes || !stream.SetData(bytes, length, true) || !stream.ReadU8(&header) ||
      !stream.ReadU8(&read.info.cPayloadType) || !stream.ReadU16(&read.info.wPacketCount, true) ||
      !stream.ReadU16(&read.info.wPacketSeqNum, true) || !stream.ReadU32(&read.info.dwBlockSeqNum, true) ||
      !stream.ReadU32(&payloadLength, true) || !ReadBlock(stream, payloadLength, read.payload))
    return false;
  packet = std::move(read);
  return true;
}

bool EncodeStreamCommand(const StreamCommandPacket& command, QByteArray& packet) {
  if (command.data.size() > std::numeric_limits<WORD>::max()) return false;
  CByteStream stream;
  (void)stream.WriteU8(HeaderByte(command.version, command.hasData));
  (void)stream.WriteU16(command.command, true);
  if (command.hasData) {
    (void)stream.WriteU16(WORD(command.data.size()), true);
    (void)stream.WriteBytes(command.data.constData(), DWORD(command.data.size()));
  }
  packet = Written(stream);
  return true;
}

bool DecodeStreamCommand(const BYTE* bytes, DWORD length, StreamCommandPacket& packet) {
  CByteStream stream;
  BYTE header = 0;
  StreamCommandPacket read;
  if (!bytes || !stream.SetData(bytes, length, true) || !stream.ReadU8(&header) || !stream.ReadU16(&read.command, true))
    return false;
  read.version = BYTE(header >> 4);
  read.hasData = (header & kExtensionBit) != 0;
  if (read.hasData) {
    WORD dataLength = 0;
    if (!stream.ReadU16(&dataLength, true) || !ReadBlock(stream, dataLength, read.data)) return false;
  }
  packet = std::move(read);
  return true;
}

ComPtr<IBaseData> StreamCommandData(const StreamCommandPacket& command) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return {};
  (void)data->SetByte(u"cVersion", command.version);
  (void)data->SetBool(u"bExtension", command.hasData ? TRUE : FALSE);
  (void)data->SetWord(u"wCommand", command.command);
  if (command.hasData) {
    CBuffer buffer(command.data.constData(), DWORD(command.data.size()));
    (void)data->SetMem(u"bufCmdData", buffer.GetBuffer());
  }
  return data;
}

SendInfo StreamPacketCarrier(StreamPacketKind kind, StreamEnd end) {
  const bool sender = end == StreamEnd::kSender;
  switch (kind) {
    case StreamPacketKind::kPayload:
      return RawMessage(kUnreliableRawMessage, sender ? kSenderPayloadSub : kReceiverPayloadSub, false);
    case StreamPacketKind::kReliableCommand:
      return RawMessage(CMD_LT_RAW_MSG, sender ? kSenderCommandSub : kReceiverCommandSub, true);
    case StreamPacketKind::kUnreliableCommand:
      break;
  }
  return RawMessage(CMD_LT_RAW_MSG, sender ? kSenderPayloadSub : kReceiverPayloadSub, false);
}

}  // namespace peerway
