// The file-transfer packets byte for byte, their decoders' refusals and their carriers.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "file_packets.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace peerway;

namespace {

// The pointer borrows the array's own storage, so the packet must outlive every use of it.
const BYTE* bytesOf(const QByteArray& packet) { return reinterpret_cast<const BYTE*>(packet.constData()); }
DWORD sizeOf(const QByteArray& packet) { return DWORD(packet.size()); }

FileOffer sampleOffer() {
  FileOffer offer;
  offer.fileSize = 25000;
  offer.chunkSize = 10000;
  // The count covers whole chunks only: 25000 / 10000 = 2. The remaining 5000 bytes are left for
  // the tail packet.
  offer.chunkCount = 2;
  offer.fileName = u"ab.txt"_s;
  // Every identity byte is different, so a shifted, swapped or truncated digest shows up in the
  // layout test.
  for (BYTE i = 0; i < 16; ++i) {
    offer.identity.content[i] = BYTE(0xA0 + i);
    offer.identity.name[i] = BYTE(0xB0 + i);
  }
  return offer;
}

TEST(FilePackets, FixedPacketsByteForByte) {
  struct Case {
    const char* what;
    QByteArray packet;
    QByteArray hex;
  };
  const BYTE chunk[] = {'x', 'y', 'z'};
  const BYTE tail[] = {'a', 'b'};
  // Numbers go out with the high byte first: 10000 is 00002710. A tail carries its length before
  // its index, the reverse of the argument order of EncodeTail: index 3 with two bytes gives
  // 00000002 00000003. The acknowledgements end in four zero bytes after the run end. The size
  // checks below pick rows by index, so a new row belongs at the end.
  const Case cases[] = {
      {"offer reply", EncodeOfferReply(0x01020304, {10000, 2}), "5301020304010000271000000002"},
      {"chunk", EncodeChunk(5, 2, chunk, 3), "54000000050000000278797a"},
      {"chunk ack", EncodeChunkAck(7, {1000, 9, 8}), "5500000007000003e8000000090000000800000000"},
      {"ack without run", EncodeChunkAck(7, {1000, 3, kNoRunEnd}), "5500000007000003e8000000037fffffff00000000"},
      {"tail", EncodeTail(7, 3, tail, 2),
       "56000000070000000200000003"
       "6162"},
      {"empty tail", EncodeTail(7, 2, nullptr, 0), "56000000070000000000000002"},
      {"tail reply", EncodeTailReply(7), "5700000007"},
      {"pause", EncodeControl(0xFFFFFFFE, kControlPause), "61fffffffe01"},
      {"resume", EncodeControl(1, kControlResume), "610000000102"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.packet.toHex(), c.hex) << c.what;
  EXPECT_EQ(cases[0].packet.size(), qsizetype(kReShakePacketSize));
  EXPECT_EQ(cases[2].packet.size(), qsizetype(kReDataPacketSize));
  EXPECT_EQ(cases[7].packet.size(), qsizetype(kControlPacketSize));
}

TEST(FilePackets, SizeConfirmationsArePaddedWithTheirSizeAndOnlyTheThreeSizesAreCoded) {
  QByteArray packet;
  ASSERT_TRUE(EncodeSizeConfirm(9, 1000, false, packet));
  // Without padding the packet is nine bytes: type, four bytes of cookie and four of size, where
  // 3e8 is 1000.
  EXPECT_EQ(packet.toHex(), "5000000009000003e8");
  ASSERT_TRUE(EncodeSizeConfirm(9, 10000, true, packet));
  // With padding, as many zero bytes follow as the size field names, so 10000 makes a packet of
  // 10009 bytes.
  EXPECT_EQ(packet.size(), 9 + 10000);
  EXPECT_EQ(packet.mid(9), QByteArray(10000, '\0'));
  ASSERT_TRUE(EncodeSizeConfirmReply(9, 8000, packet));
  EXPECT_EQ(packet.left(9).toHex(),
            "5100000009"
            "00001f40");
  EXPECT_EQ(packet.size(), 9 + 8000);
  DWORD size = 0;
  // The packet read here is the reply, type 51, so this one decoder also serves the answering
  // direction.
  ASSERT_TRUE(DecodeSizeConfirm(bytesOf(packet), sizeOf(packet), size));
  EXPECT_EQ(size, 8000u);

  // A peer's odd size must not size our answer's padding.
  for (const DWORD odd : {0u, 4000u, 9000u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(EncodeSizeConfirm(9, odd, true, packet)) << odd;
    EXPECT_FALSE(EncodeSizeConfirmReply(9, odd, packet)) << odd;
  }
  // Decoding does not judge the size: nine bytes that claim 0xFFFFFFFF without any padding are
  // still read. The limit to the three sizes is kept by the encoders, so code that uses a decoded
  // size for anything else has to check it itself.
  const QByteArray odd = QByteArray::fromHex("5100000009ffffffff");
  ASSERT_TRUE(DecodeSizeConfirm(bytesOf(odd), sizeOf(odd), size));
  EXPECT_EQ(size, 0xFFFFFFFFu);
}

TEST(FilePackets, OfferLayout) {
  QByteArray packet;
  ASSERT_TRUE(EncodeOffer(0x0A0B0C0D, sampleOffer(), packet));
  ASSERT_EQ(packet.size(), qsizetype(kShakePacketSize));
  // Type 52, the cookie, a byte of 1, then the file size (61a8 is 25000), the chunk count and the
  // chunk size, 18 bytes in all. The count stands before the chunk size.
  EXPECT_EQ(packet.left(18).toHex(), "520a0b0c0d01000061a80000000200002710");
  // Name units are little-endian, unlike the numbers around them. The field is always 512 bytes,
  // filled up with zeros, so the two digests stay at the fixed offsets 530 and 546 and the packet
  // ends at 562.
  QByteArray name = QByteArray::fromHex("610062002e00740078007400");
  name.append(512 - name.size(), '\0');
  EXPECT_EQ(packet.mid(18, 512), name);
  EXPECT_EQ(packet.mid(530, 16).toHex(), "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
  EXPECT_EQ(packet.mid(546, 16).toHex(), "b0b1b2b3b4b5b6b7b8b9babbbcbdbebf");

  FileOffer decoded;
  ASSERT_TRUE(DecodeOffer(bytesOf(packet), sizeOf(packet), decoded));
  EXPECT_EQ(decoded.fileSize, 25000u);
  EXPECT_EQ(decoded.chunkCount, 2u);
  EXPECT_EQ(decoded.chunkSize, 10000u);
  EXPECT_EQ(decoded.fileName, u"ab.txt"_s);
  EXPECT_EQ(decoded.identity, sampleOffer().identity);
}

TEST(FilePackets, OffersThatCannotBeSent) {
  FileOffer offer = sampleOffer();
  QByteArray packet;
  // The encoder's limit of 127 units is tighter than the 256 units the field has on the wire. The
  // decoder accepts longer names, up to 255 units.
  offer.fileName = QString(127, u'n');
  EXPECT_TRUE(EncodeOffer(1, offer, packet));
  offer.fileName = QString(128, u'n');  // no room for the terminator
  EXPECT_FALSE(EncodeOffer(1, offer, packet));
  offer = sampleOffer();
  // 25000 / 10000 is 2, so a count rounded up to take in the rest is refused.
  offer.chunkCount = 3;
  EXPECT_FALSE(EncodeOffer(1, offer, packet));
  offer = sampleOffer();
  // A chunk size of zero must be refused before the count is checked by dividing by it.
  offer.chunkSize = 0;
  EXPECT_FALSE(EncodeOffer(1, offer, packet));
}

// Builds the packet from parts, so that a test can set what no encoder of ours writes.
QByteArray rawOffer(DWORD fileSize, DWORD count, DWORD chunkSize, const QString& name) {
  FileOffer offer = sampleOffer();
  // An empty name leaves the whole field zero, so the units written below are followed by a
  // terminator unless they fill the field.
  offer.fileName.clear();
  offer.fileSize = 30000;
  offer.chunkSize = 10000;
  offer.chunkCount = 3;
  QByteArray packet;
  // The template must itself pass the encoder, hence 30000 bytes in 3 chunks of 10000. Only
  // afterwards are the fields overwritten with values the encoder might refuse.
  EXPECT_TRUE(EncodeOffer(1, offer, packet));
  const auto putU32 = [&packet](qsizetype at, DWORD value) {
    // Writes the high byte first: 30000 is 0x7530 and becomes 00 00 75 30.
    for (int i = 0; i < 4; ++i) packet[at + i] = char(value >> (24 - 8 * i));
  };
  putU32(6, fileSize);
  putU32(10, count);
  putU32(14, chunkSize);
  // 256 units fill the field to its last byte, 18 + 2 * 256 = 530, where the content digest
  // begins. One unit more would overwrite that digest.
  for (qsizetype i = 0; i < name.size() && i < 256; ++i) {
    packet[18 + 2 * i] = char(name[i].unicode() & 0xFF);
    packet[19 + 2 * i] = char(name[i].unicode() >> 8);
  }
  return packet;
}

TEST(FilePackets, PeerOffersAreCheckedAndTheirNamesMadeSafe) {
  struct Case {
    const char* what;
    QByteArray packet;
    bool taken;
    QString name;
  };
  // A bad name is repaired and the offer taken, while bad numbers refuse the offer. Only what
  // follows the last separator survives, a reserved device name gets an underscore in front, and a
  // name without a terminator loses its last unit, 256 becoming 255. The row with chunks of 4000
  // has the right count, 30000 / 4000 = 7, so its refusal comes from the chunk size alone.
  // Likewise 561 bytes is one short of a full offer.
  const Case cases[] = {
      {"plain", rawOffer(30000, 3, 10000, u"a.txt"_s), true, u"a.txt"_s},
      {"climbing name", rawOffer(30000, 3, 10000, u"..\\..\\evil.so"_s), true, u"evil.so"_s},
      {"device name", rawOffer(30000, 3, 10000, u"con"_s), true, u"_con"_s},
      {"dots only", rawOffer(30000, 3, 10000, u".."_s), true, u"_"_s},
      {"name fills its field", rawOffer(30000, 3, 10000, QString(256, u'q')), true, QString(255, u'q')},
      {"zero chunk size", rawOffer(30000, 3, 0, u"a"_s), false, {}},
      {"odd chunk size", rawOffer(30000, 7, 4000, u"a"_s), false, {}},
      {"count not size / chunk", rawOffer(30000, 4, 10000, u"a"_s), false, {}},
      {"short", rawOffer(30000, 3, 10000, u"a"_s).left(561), false, {}},
  };
  for (const auto& c : cases) {
    FileOffer offer;
    // ASSERT ends the test on a wrong verdict, so the name check below looks only at offers that
    // were really decoded.
    ASSERT_EQ(DecodeOffer(bytesOf(c.packet), sizeOf(c.packet), offer), c.taken) << c.what;
    if (c.taken) {
      EXPECT_EQ(offer.fileName, c.name) << c.what;
    }
  }
}

TEST(FilePackets, DecodersRefuseShortForeignAndOverlongPackets) {
  FilePacketHead head;
  // The head needs five bytes, type and cookie. The first two inputs are too short, while 4f (79)
  // and 63 (99) lie just outside the accepted types on either side.
  for (const char* hex : {"", "52000000", "4f00000001", "6300000001"}) {
    const QByteArray packet = QByteArray::fromHex(hex);
    EXPECT_FALSE(DecodeFilePacketHead(bytesOf(packet), sizeOf(packet), head)) << hex;
  }
  for (const char* hex : {"5000000001", "6200000001"}) {  // the bounds 80 and 98
    const QByteArray packet = QByteArray::fromHex(hex);
    EXPECT_TRUE(DecodeFilePacketHead(bytesOf(packet), sizeOf(packet), head)) << hex;
  }
  // Seventeen bytes: type 55, cookie 7, chunk size 10000, index 9 and run end 0xFF.
  const QByteArray ack = QByteArray::fromHex("55000000070000271000000009000000ff");
  ASSERT_TRUE(DecodeFilePacketHead(bytesOf(ack), sizeOf(ack), head));
  EXPECT_EQ(head.type, PT_RE_DATA);
  EXPECT_EQ(head.cookie, 7u);

  // An acknowledgement reads with the reserved bytes (21 bytes, as sent here) and without
  // them (17); shorter ones do not.
  for (const QByteArray& whole : {ack + QByteArray(4, '\0'), ack}) {
    // Both passes run the same checks, so the trace adds the packet length that tells them apart
    // in a failure message.
    SCOPED_TRACE(whole.size());
    FileChunkAck read;
    ASSERT_TRUE(DecodeChunkAck(bytesOf(whole), sizeOf(whole), read));
    EXPECT_EQ(read.chunkSize, 10000u);
    EXPECT_EQ(read.index, 9u);
    EXPECT_EQ(read.runEnd, 0xFFu);
  }
  FileChunkAck read;
  // At 16 bytes the run end is incomplete, so the packet is refused rather than read with a
  // missing byte.
  EXPECT_FALSE(DecodeChunkAck(bytesOf(ack), sizeOf(ack) - 1, read));
  EXPECT_EQ(EncodeChunkAck(7, {10000, 9, 0xFF}).size(), 21);

  FileTail tail;
  const QByteArray over = EncodeTail(7, 3, reinterpret_cast<const BYTE*>("abc"), 3);
  ASSERT_TRUE(DecodeTail(bytesOf(over), sizeOf(over), tail));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(tail.bytes), tail.length), "abc");
  EXPECT_EQ(tail.index, 3u);
  // A tail states its own length. With the last byte cut off it claims 3 bytes and holds 2.
  EXPECT_FALSE(DecodeTail(bytesOf(over), sizeOf(over) - 1, tail));  // claims more than it holds

  FileChunk chunk;
  const QByteArray data = EncodeChunk(7, 4, reinterpret_cast<const BYTE*>("abc"), 3);
  ASSERT_TRUE(DecodeChunk(bytesOf(data), sizeOf(data), chunk));
  EXPECT_EQ(chunk.index, 4u);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(chunk.bytes), chunk.length), "abc");
  // A chunk has no length field: its length is whatever follows the head, here 3 bytes. A cut
  // chunk therefore still decodes as a shorter one, and only a packet smaller than the head is
  // refused.
  EXPECT_FALSE(DecodeChunk(bytesOf(data), kDataPacketHeadSize - 1, chunk));

  // Each decoder takes only its own type.
  BYTE code = 0;
  FileOfferReply reply;
  EXPECT_FALSE(DecodeControl(bytesOf(ack), sizeOf(ack), code));
  EXPECT_FALSE(DecodeOfferReply(bytesOf(ack), sizeOf(ack), reply));
  EXPECT_FALSE(DecodeChunk(bytesOf(ack), sizeOf(ack), chunk));
  DWORD size = 0;
  EXPECT_FALSE(DecodeSizeConfirm(bytesOf(ack), sizeOf(ack), size));
  const QByteArray pause = EncodeControl(7, kControlPause);
  ASSERT_TRUE(DecodeControl(bytesOf(pause), sizeOf(pause), code));
  EXPECT_EQ(code, kControlPause);
}

TEST(FilePackets, CarriersByTypeAndEnd) {
  struct Case {
    FilePacketType type;
    FileEnd end;
    WORD command;
    bool reliable;
    BYTE copies, interval, limit;
  };
  // The carrier depends on the sending end as well as on the type. A PT_OVER goes unreliably on 45
  // from the TCP sender but reliably on 43 from the UDP sender, and a control has a limit of 20
  // from either sender but 10 from the receiver. In this table 43 always goes with reliable and 45
  // with unreliable.
  const Case cases[] = {
      {PT_SIZE_CONFIRM, FileEnd::kUdpSender, 45, false, 3, 2, 3},
      {PT_RE_SIZE_CONFIRM, FileEnd::kReceiver, 45, false, 3, 2, 3},
      {PT_SHAKE, FileEnd::kTcpSender, 43, true, 2, 2, 3},
      {PT_RE_SHAKE, FileEnd::kReceiver, 43, true, 3, 2, 5},
      {PT_DATA, FileEnd::kUdpSender, 45, false, 3, 2, 3},
      {PT_RE_DATA, FileEnd::kReceiver, 45, false, 3, 2, 3},
      {PT_OVER, FileEnd::kTcpSender, 45, false, 3, 2, 3},
      {PT_OVER, FileEnd::kUdpSender, 43, true, 2, 2, 8},
      {PT_RE_OVER, FileEnd::kReceiver, 43, true, 5, 2, 5},
      {PT_CONTROL, FileEnd::kTcpSender, 43, true, 5, 2, 20},
      {PT_CONTROL, FileEnd::kUdpSender, 43, true, 5, 2, 20},
      {PT_CONTROL, FileEnd::kReceiver, 43, true, 5, 2, 10},
  };
  for (const auto& c : cases) {
    const SendInfo carrier = FilePacketCarrier(c.type, c.end);
    ComPtr<IBaseData> info;
    ASSERT_TRUE(BaseData::CreateData(info.Put()));
    // The carrier is written into a property bag and read back by key name, so the test also pins
    // the names under which the values are stored.
    ASSERT_TRUE(WriteSendInfo(info.get(), carrier));
    // Every start value differs from the expected one: seq is 1 where 0 is due, and the two BOOLs
    // are 2, neither TRUE nor FALSE. A getter that left its output untouched would therefore fail
    // the checks below.
    WORD command = 0, seq = 1;
    BYTE sub = 0, copies = 0, interval = 0, limit = 0;
    BOOL reliable = 2, encrypt = 2;
    ASSERT_EQ(info->GetWord(u"wCmd_SendInfo", &command), S_OK);
    ASSERT_EQ(info->GetWord(u"wSeq_SendInfo", &seq), S_OK);
    ASSERT_EQ(info->GetByte(u"cSubCmd_SendInfo", &sub), S_OK);
    ASSERT_EQ(info->GetBool(u"bNeedEncrpt_SendInfo", &encrypt), S_OK);
    ASSERT_EQ(info->GetBool(u"bNeedReply_SendInfo", &reliable), S_OK);
    ASSERT_EQ(info->GetByte(u"cPacketNumPerTime_SendInfo", &copies), S_OK);
    ASSERT_EQ(info->GetByte(u"cRetryInterval_SendInfo", &interval), S_OK);
    ASSERT_EQ(info->GetByte(u"cRetryLimit_SendInfo", &limit), S_OK);
    // FileEnd is a scoped enum and needs the cast to int, while the packet type converts by
    // itself.
    const std::string what = std::to_string(c.type) + "/" + std::to_string(int(c.end));
    EXPECT_EQ(command, c.command) << what;
    EXPECT_EQ(seq, 0) << what;
    EXPECT_EQ(sub, c.type) << what;
    EXPECT_EQ(encrypt, FALSE) << what;
    EXPECT_EQ(reliable, c.reliable ? TRUE : FALSE) << what;
    EXPECT_EQ(copies, c.copies) << what;
    EXPECT_EQ(interval, c.interval) << what;
    EXPECT_EQ(limit, c.limit) << what;
  }
}

TEST(FilePackets, CookiesAreNeverZero) {
  EXPECT_EQ(CookieAfter(0), 1u);
  EXPECT_EQ(CookieAfter(41), 42u);
  // 0xFFFFFFFF + 1 wraps to 0, which is skipped in favour of 1.
  EXPECT_EQ(CookieAfter(0xFFFFFFFF), 1u);
  // The counter is shared by its callers, so its first value here is not fixed. The test checks
  // only that it is not zero and how the next one follows from it.
  const DWORD first = NextTransferCookie();
  EXPECT_NE(first, 0u);
  EXPECT_EQ(NextTransferCookie(), CookieAfter(first));
}

}  // namespace
