// Stream packets byte for byte, their decoders' refusals, carriers and command ranges.
#include <gtest/gtest.h>

#include "stream_packets.h"
#include "stream_test_host.h"

using namespace peerway;

namespace {

// Points into the array's own buffer, so the array must outlive the use of the pointer.
const BYTE* bytesOf(const QByteArray& packet) { return reinterpret_cast<const BYTE*>(packet.constData()); }
DWORD sizeOf(const QByteArray& packet) { return DWORD(packet.size()); }

TEST(StreamPackets, PayloadPacketByteForByte) {
  const StreamFrameInfo info{7, 2, 1, 0x01020304};
  const QByteArray packet = EncodeStreamPayload(info, reinterpret_cast<const BYTE*>("abc"), 3);
  // The bytes are 10, type 07, count 0002, number 0001, block 01020304, length 00000003 and then
  // "abc". Numbers go highest byte first, and the header takes 14 bytes.
  EXPECT_EQ(packet.toHex(), "1007000200010102030400000003616263");

  StreamPayloadPacket read;
  ASSERT_TRUE(DecodeStreamPayload(bytesOf(packet), sizeOf(packet), read));
  EXPECT_EQ(read.info.cPayloadType, 7);
  EXPECT_EQ(read.info.wPacketCount, 2);
  EXPECT_EQ(read.info.wPacketSeqNum, 1);
  EXPECT_EQ(read.info.dwBlockSeqNum, 0x01020304u);
  EXPECT_EQ(read.payload, "abc");

  // The length must not reach past the packet; trailing bytes are ignored.
  EXPECT_FALSE(DecodeStreamPayload(bytesOf(packet), sizeOf(packet) - 1, read));
  // 13 bytes are one short of the header, so the length field itself is cut off.
  EXPECT_FALSE(DecodeStreamPayload(bytesOf(packet), 13, read));
  // The claimed length is the largest 32-bit value. Added to the 14 header bytes in 32 bits it
  // would wrap round to 13 and seem to fit, so the check must not rely on such a sum.
  const QByteArray claimsMore = QByteArray::fromHex("10070002000101020304ffffffff616263");
  EXPECT_FALSE(DecodeStreamPayload(bytesOf(claimsMore), sizeOf(claimsMore), read));
  // The joined array is a temporary that lives until the end of the full expression, which covers
  // the decoding.
  EXPECT_TRUE(DecodeStreamPayload(bytesOf(packet + "zz"), sizeOf(packet) + 2, read));
}

TEST(StreamPackets, CommandPacketsByteForByte) {
  struct Case {
    StreamCommandPacket command;
    QByteArray hex;
  };
  // 70 is 0x46 and 36 is 0x24. The first byte is 10 without data and 18 with it, and a 16-bit
  // length follows only in the second form. The last case has data of length zero, which stays
  // distinct from having none.
  const Case cases[] = {
      {{1, 70, false, {}}, "100046"},
      {{1, 36, true, QByteArray::fromHex("000003e8")}, "1800240004000003e8"},
      {{1, 80, true, {}}, "1800500000"},
  };
  for (const auto& c : cases) {
    QByteArray packet;
    ASSERT_TRUE(EncodeStreamCommand(c.command, packet));
    EXPECT_EQ(packet.toHex(), c.hex);
    StreamCommandPacket read;
    ASSERT_TRUE(DecodeStreamCommand(bytesOf(packet), sizeOf(packet), read)) << c.hex.constData();
    EXPECT_EQ(read.command, c.command.command);
    EXPECT_EQ(read.hasData, c.command.hasData);
    EXPECT_EQ(read.data, c.command.data);
  }
  QByteArray packet;
  // The length field has 16 bits and ends at 65535; 65536 would be written as 0, so encoding
  // refuses it.
  EXPECT_FALSE(EncodeStreamCommand({1, 70, true, QByteArray(65536, 'x')}, packet));

  StreamCommandPacket read;
  // In order: nothing at all, no command, half a command, the data flag without a length, and a
  // length of 5 with only four bytes behind it.
  for (const char* hex : {"", "10", "1000", "180024", "1800240005000003e8"}) {
    const QByteArray bytes = QByteArray::fromHex(hex);
    EXPECT_FALSE(DecodeStreamCommand(bytesOf(bytes), sizeOf(bytes), read)) << hex;
  }
  // The version is the high four bits, the extension bit 3; the other bits are not read.
  const QByteArray odd = QByteArray::fromHex("2f0046000161");
  ASSERT_TRUE(DecodeStreamCommand(bytesOf(odd), sizeOf(odd), read));
  // 2f is 0010 1111 in binary, so the version is 2 and bit 3 announces data. A version other than
  // 1 is passed on to the caller, not refused.
  EXPECT_EQ(read.version, 2);
  EXPECT_TRUE(read.hasData);
  EXPECT_EQ(read.data, "a");
}

TEST(StreamPackets, CommandAsItsDataObject) {
  const ComPtr<IBaseData> withData = StreamCommandData({1, 70, true, "xy"});
  ASSERT_TRUE(withData);
  BYTE version = 0;
  BOOL extension = FALSE;
  WORD command = 0;
  EXPECT_EQ(withData->GetByte(u"cVersion", &version), S_OK);
  EXPECT_EQ(withData->GetBool(u"bExtension", &extension), S_OK);
  EXPECT_EQ(withData->GetWord(u"wCommand", &command), S_OK);
  EXPECT_EQ(version, 1);
  EXPECT_EQ(extension, TRUE);
  EXPECT_EQ(command, 70);
  EXPECT_EQ(peerway_test::memOf(withData.get(), u"bufCmdData"), "xy");

  // Without data the field is left out altogether, not stored as an empty buffer.
  const ComPtr<IBaseData> bare = StreamCommandData({1, 71, false, {}});
  EXPECT_EQ(bare->IsType(u"bufCmdData", 0), S_OK);  // absent
}

TEST(StreamPackets, CarriersAndCommandRanges) {
  struct Carrier {
    StreamPacketKind kind;
    StreamEnd end;
    WORD command;
    BYTE sub;
    bool reliable;
  };
  // Each end has its own subcommand, the receiver's being one above the sender's. Payload and
  // unreliable commands share 40 and 41, so only the command, 45 or 43, tells them apart.
  const Carrier carriers[] = {
      {StreamPacketKind::kPayload, StreamEnd::kSender, 45, 40, false},
      {StreamPacketKind::kPayload, StreamEnd::kReceiver, 45, 41, false},
      {StreamPacketKind::kReliableCommand, StreamEnd::kSender, 43, 38, true},
      {StreamPacketKind::kReliableCommand, StreamEnd::kReceiver, 43, 39, true},
      {StreamPacketKind::kUnreliableCommand, StreamEnd::kSender, 43, 40, false},
      {StreamPacketKind::kUnreliableCommand, StreamEnd::kReceiver, 43, 41, false},
  };
  for (const auto& c : carriers) {
    const SendInfo carrier = StreamPacketCarrier(c.kind, c.end);
    EXPECT_EQ(carrier.wCmd, c.command);
    EXPECT_EQ(carrier.cSubCmd, c.sub);
    EXPECT_EQ(carrier.bNeedReply, c.reliable);
    // The sending and retry settings are the same for every carrier, including those that ask for
    // no reply.
    EXPECT_EQ(carrier.cPacketNumPerTime, 3);
    EXPECT_EQ(carrier.cRetryLimit, 3);
    EXPECT_EQ(carrier.cRetryInterval, 2);
  }

  struct Range {
    WORD command;
    StreamCommandKind kind;
  };
  // The values sit on the edges of the ranges: 1 to 32 are ignored, 33 to 64 control the stream,
  // and 65 upwards belong to the application, as does 0.
  const Range ranges[] = {
      {0, StreamCommandKind::kApplication},    {1, StreamCommandKind::kIgnored},
      {20, StreamCommandKind::kIgnored},       {32, StreamCommandKind::kIgnored},
      {33, StreamCommandKind::kStreamControl}, {64, StreamCommandKind::kStreamControl},
      {65, StreamCommandKind::kApplication},   {70, StreamCommandKind::kApplication},
      {500, StreamCommandKind::kApplication},
  };
  for (const auto& r : ranges) EXPECT_EQ(ClassifyStreamCommand(r.command), r.kind) << r.command;
}

}  // namespace
