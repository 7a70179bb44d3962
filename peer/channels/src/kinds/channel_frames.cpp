/*
 * Builds the bytes of a TCP or UDP frame from one outgoing command and splits received bytes back
 * into header fields and payload. Each encoder writes the header into a byte stream, appends the
 * payload and assigns the caller's frame last, so a failed call leaves it unchanged. The decoders
 * copy nothing and keep no state.
 */
#include "kinds/channel_frames.h"

#include "interfaces/peer_channel.h"
#include "shared/byte_stream.h"

namespace channel_frames {

namespace {

// Each size counts the fields before the payload. TCP: 4 length, 2 command, 2 sequence, 1
// sub-command, a zero byte and the reply flag make 11; the raw form drops the last two. UDP: 4
// leading bytes, 8 for the Uins, 1 zero, 2 command, 2 sequence and 1 sub-command make 18.
constexpr DWORD kTcpHeader = 11;
constexpr DWORD kRawTcpHeader = 9;
constexpr DWORD kUdpHeader = 18;
constexpr DWORD kRawUdpHeader = 5;
constexpr BYTE kUdpKind = 3;
constexpr BYTE kRawUdpKind = 5;

WORD ReadWord(const BYTE* at) { return WORD(at[0] << 8 | at[1]); }

DWORD ReadUin(const BYTE* at) { return DWORD(at[0]) << 24 | DWORD(at[1]) << 16 | DWORD(at[2]) << 8 | at[3]; }

// Each big-endian byte inverted and XORed with the mask (its own inverse).
void WriteMaskedUin(CByteStream& out, DWORD uin, BYTE mask) {
  for (int shift = 24; shift >= 0; shift -= 8) (void)out.WriteU8(BYTE(~(uin >> shift) ^ mask));
}

DWORD ReadMaskedUin(const BYTE* at, BYTE mask) {
  // With mask 0x0F the byte 0x12 travels as 0xE2: inverted it is 0xED, then XORed. Here 0xE2 gives
  // 0xED again, and the inversion restores 0x12.
  const BYTE plain[4] = {BYTE(~(at[0] ^ mask)), BYTE(~(at[1] ^ mask)), BYTE(~(at[2] ^ mask)), BYTE(~(at[3] ^ mask))};
  return ReadUin(plain);
}

QByteArray Written(const CByteStream& out) {
  return QByteArray(reinterpret_cast<const char*>(out.WrittenData()), int(out.WrittenLength()));
}

}  // namespace

bool EncodeTcpFrame(const SendInfo& info, const BYTE* payload, DWORD length, QByteArray& frame) {
  static constexpr BYTE kNoPayload[1] = {0};
  CByteStream out;
  if (IsRawCommand(info.wCmd)) {
    if (length == 0) return false;
    (void)out.WriteU32(length + kRawTcpHeader);
    (void)out.WriteU16(info.wCmd, true);
    (void)out.WriteU16(info.wSeq, true);
    (void)out.WriteU8(info.cSubCmd);
  } else {
    // Replaced before the length is written, so an empty command makes a 12-byte frame whose
    // length field says 12.
    if (length == 0) {
      payload = kNoPayload;
      length = sizeof kNoPayload;
    }
    (void)out.WriteU32(length + kTcpHeader);
    (void)out.WriteU16(info.wCmd, true);
    (void)out.WriteU16(info.wSeq, true);
    (void)out.WriteU8(info.cSubCmd);
    (void)out.WriteU8(0);  // never enciphered
    (void)out.WriteU8(info.bNeedReply ? 1 : 0);
  }
  if (!out.WriteBytes(payload, length)) return false;
  frame = Written(out);
  return true;
}

bool DecodeTcpFrame(const BYTE* frame, DWORD size, DecodedFrame& decoded) {
  if (!frame) return false;
  const auto header = [&](DWORD headerSize) {
    decoded.header = PacketHeader{0, ReadWord(frame + 6), ReadWord(frame + 4), frame[8]};
    decoded.payload = frame + headerSize;
    decoded.payloadLength = size - headerSize;
  };
  // The size is tested first, so the command at offset 4 is read only when it is there. A raw
  // frame needs at least 10 bytes, one of them payload.
  if (size > kRawTcpHeader && IsRawCommand(ReadWord(frame + 4))) {
    header(kRawTcpHeader);
    return true;
  }
  if (size > kTcpHeader - 1) {
    header(kTcpHeader);
    return true;
  }
  return false;
}

bool EncodeUdpFrame(const SendInfo& info, const BYTE* payload, DWORD length, const UdpIdentity& identity, BYTE mask,
                    QByteArray& frame) {
  CByteStream out;
  if (IsRawCommand(info.wCmd)) {
    if (length == 0) return false;
    (void)out.WriteU8(kRawUdpKind);
    (void)out.WriteU16(info.wSeq, true);
    (void)out.WriteU16(info.wCmd, true);
  } else {
    (void)out.WriteU8(kUdpKind);
    (void)out.WriteU8(identity.mainVersion);
    (void)out.WriteU8(identity.subVersion);
    (void)out.WriteU8(mask);
    WriteMaskedUin(out, identity.selfUin, mask);
    WriteMaskedUin(out, identity.targetUin, mask);
    (void)out.WriteU8(0);  // never enciphered
    (void)out.WriteU16(info.wCmd, true);
    (void)out.WriteU16(info.wSeq, true);
    (void)out.WriteU8(info.cSubCmd);
  }
  // Nothing stands in for an empty payload over UDP: a normal command is then just its 18 header
  // bytes, which DecodeUdpFrame accepts.
  if (length && !out.WriteBytes(payload, length)) return false;
  frame = Written(out);
  return true;
}

bool DecodeUdpFrame(const BYTE* frame, DWORD size, const UdpIdentity& identity, DecodedFrame& decoded) {
  if (!frame) return false;
  if (size > kRawUdpHeader && frame[0] == kRawUdpKind && IsRawCommand(ReadWord(frame + 3))) {
    // The target is reported as the sender, and cSubCmd is 0 because the raw form does not carry
    // it. The sequence comes before the command here, the reverse of the normal form.
    decoded.header = PacketHeader{identity.targetUin, ReadWord(frame + 1), ReadWord(frame + 3), 0};
    decoded.payload = frame + kRawUdpHeader;
    decoded.payloadLength = size - kRawUdpHeader;
    return true;
  }
  if (size < kUdpHeader || frame[1] < 1) return false;
  const BYTE mask = frame[3];
  const DWORD from = ReadMaskedUin(frame + 4, mask);
  if (from != identity.targetUin || ReadMaskedUin(frame + 8, mask) != identity.selfUin) return false;
  decoded.header = PacketHeader{from, ReadWord(frame + 15), ReadWord(frame + 13), frame[17]};
  decoded.payload = frame + kUdpHeader;
  decoded.payloadLength = size - kUdpHeader;
  return true;
}

}  // namespace channel_frames
