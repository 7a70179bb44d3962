/*
 * Checks the room and ping codecs byte by byte, in both directions. Outgoing packets are built by
 * a codec and taken apart by Open, which hands back the header and the bare body. Incoming ones
 * are put together by ServerPacket and given to the codec. For rooms this takes two calls in
 * order: SplitPacket takes the packet in, then a Read method decodes the body it left in the
 * codec. The ping codec does both in one ReadAnswer call. Each codec needs a successful Init with
 * a signed-in Uin before it builds anything.
 */
#include <gtest/gtest.h>

#include "codec/ping_svr_codec.h"
#include "codec/relay_room_codec.h"
#include "codec_test_bytes.h"
#include "kernel/version.h"
#include "network/cs_packet_header.h"
#include "network/net_helper.h"
#include "shared/base_data.h"
#include "testing/stubs/signed_in_services.h"

namespace {

using namespace peerway;
using namespace Qt::StringLiterals;

constexpr DWORD kOwnUin = 10001;
constexpr DWORD kPeerUin = 20002;

// A packet of a server to the own Uin: the 29-byte header, the body and the end byte.
QByteArray ServerPacket(WORD cmd, WORD subCmd, const QByteArray& body) {
  CsPacket::Header header;
  // The length field counts the whole packet, not just the body: an 8-byte body gives 29 + 8 + 1 =
  // 38.
  header.length = DWORD(body.size() + CsPacket::kOverhead);
  header.cmd = cmd;
  header.subCmd = subCmd;
  header.seq = 77;
  header.toUin = kOwnUin;
  QByteArray packet(CsPacket::kHeaderSize, '\0');
  CsPacket::WriteHeader(header, reinterpret_cast<BYTE*>(packet.data()));
  return packet + body + char(CsPacket::kEndMarker);
}

// Gives each test a codec that is already signed in and has a filled room. Tests change the
// codec's state as they go: a split replaces the body that the next Read call decodes, so each
// Read must directly follow its own split.
class RelayRoomCodecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_codec.Init(testing_stubs::SignedInServices(kOwnUin)));
    CRelayRoomCodec::Room& room = m_codec.RoomData();
    room.targetUin = kPeerUin;
    // The room's values are chosen so that each can be recognised in the expected hex: the address
    // is 0a0b0c0d, type 2 is 0002, version 201 is 00c9 and the room id is 00000101.
    room.peerAddress = 0x0A0B0C0D;
    room.appType = 2;
    room.peerVersion = 201;
    room.roomId = 0x00000101;
    room.sessionKey = CBuffer(QByteArray(16, '\x5c').constData(), 16);
  }

  // Splits a server packet and checks its sub-command.
  void split(WORD subCmd, const QByteArray& body) {
    // The packet is a local that is gone when split returns, so the Read calls that follow rely on
    // what the codec itself has kept.
    const QByteArray packet = ServerPacket(22, subCmd, body);
    WORD readSub = 0;
    WORD seq = 0;
    // A failed ASSERT here leaves only split, not the calling test, which then goes on to its Read
    // call.
    ASSERT_TRUE(m_codec.SplitPacket(Bytes(packet), DWORD(packet.size()), readSub, seq));
    EXPECT_EQ(readSub, subCmd);
    EXPECT_EQ(seq, 77);
  }

  CRelayRoomCodec m_codec;
};

struct Sent {
  CsPacket::Header header;
  QByteArray body;
};

// Undoes the framing of a built packet and checks it on the way: the header must parse, the last
// byte must be the end marker and the length field must equal the real size. The checks are
// EXPECTs, so a broken packet is reported and the caller still gets a result.
Sent Open(const CBuffer& packet) {
  Sent sent;
  const QByteArray bytes = packet.ToByteArray();
  EXPECT_TRUE(CsPacket::ReadHeader(Bytes(bytes), std::size_t(bytes.size()), sent.header));
  EXPECT_EQ(BYTE(bytes.back()), CsPacket::kEndMarker);
  EXPECT_EQ(sent.header.length, DWORD(bytes.size()));
  sent.body = bytes.mid(CsPacket::kHeaderSize, bytes.size() - qsizetype(CsPacket::kOverhead));
  return sent;
}

TEST(RelayRoomCodecInit, NeedsTheOwnUin) {
  CRelayRoomCodec codec;
  EXPECT_FALSE(codec.Init(testing_stubs::SignedInServices(0)));
  // A service source that offers no interface at all must make Init fail just as a Uin of 0 does.
  EXPECT_FALSE(codec.Init([](REFIID, void**) { return E_NOINTERFACE; }));
  CBuffer packet;
  // After two failed Inits the codec has no own Uin, so building is refused.
  EXPECT_FALSE(codec.BuildOpenRoom(packet));
}

TEST_F(RelayRoomCodecTest, RequestsArePlainCommand22PacketsToThePeer) {
  const QByteArray key = QByteArray(16, '\x5c').toHex();
  struct Case {
    bool (*build)(CRelayRoomCodec&, CBuffer&);
    WORD subCmd;
    QByteArray body;
  };
  // The leading "10" in each body is the key's length, 16 in hex, followed by the key. In the
  // content row 2012 is 8210 in hex, and 000f is 15: 4 bytes of CRC, 2 of length and 9 of data.
  const Case cases[] = {
      {[](CRelayRoomCodec& c, CBuffer& p) { return c.BuildApplyRoom(p); }, 4,
       "10" + key +
           "0002"
           "0a0b0c0d"
           "00c9"},
      {[](CRelayRoomCodec& c, CBuffer& p) { return c.BuildOpenRoom(p); }, 6, "10" + key + "00000101"},
      // Content: type 8210, then the CRC-32 of "123456789", its length and the bytes.
      {[](CRelayRoomCodec& c, CBuffer& p) { return c.BuildContent(reinterpret_cast<const BYTE*>("123456789"), 9, p); },
       8,
       "10" + key +
           "00000101"
           "2012"
           "000f"
           "cbf43926"
           "0009" +
           QByteArray("123456789").toHex()},
  };
  for (const Case& c : cases) {
    CBuffer first;
    CBuffer second;
    ASSERT_TRUE(c.build(m_codec, first));
    // Each request is built twice so that the sequence numbers of two packets in a row can be
    // compared.
    ASSERT_TRUE(c.build(m_codec, second));
    const Sent sent = Open(first);
    EXPECT_EQ(sent.header.cmd, 22);
    EXPECT_EQ(sent.header.subCmd, c.subCmd);
    EXPECT_EQ(sent.header.fromUin, kOwnUin);
    EXPECT_EQ(sent.header.toUin, kPeerUin);
    EXPECT_EQ(sent.header.crypt, 0);
    EXPECT_EQ(sent.body.toHex(), c.body);
    // The cast matters because the sum is an int: after sequence 65535 the next one is 0, not
    // 65536.
    EXPECT_EQ(Open(second).header.seq, WORD(sent.header.seq + 1));  // a sequence per sub-command
  }
}

// "bufContent" has a 2-byte length, so with its 6-byte head it carries at most 65529 data
// bytes; more is refused rather than sent with a wrong length.
TEST_F(RelayRoomCodecTest, ContentOfNoneOrTooManyBytesIsRefused) {
  // The buffer holds 65536 bytes so that every tested length can really be read. The limit is
  // 65535 - 6 = 65529. A length of 65536 is tried as well because cut to 16 bits it would be 0.
  const QByteArray most(65536, 'x');
  CBuffer packet;
  EXPECT_FALSE(m_codec.BuildContent(Bytes(most), 0, packet));
  EXPECT_FALSE(m_codec.BuildContent(nullptr, 5, packet));
  EXPECT_FALSE(m_codec.BuildContent(Bytes(most), 65536, packet));
  EXPECT_FALSE(m_codec.BuildContent(Bytes(most), 65530, packet));
  EXPECT_TRUE(m_codec.BuildContent(Bytes(most), 65529, packet));
}

TEST_F(RelayRoomCodecTest, AnswersCarryTheRoomOnlyWhenAccepted) {
  DWORD code = 99;
  // The start values 99 and 7 differ from what the packets carry, so an output that was left alone
  // can be told from one that was written.
  DWORD room = 7;
  // An answer is a 4-byte code, a message ended by a zero byte and, when accepted, a 4-byte room.
  // Here the code is 5, the message is "no" and no room follows, so room must stay 7.
  split(4, QByteArray::fromHex("00000005"
                               "6e6f00"));
  ASSERT_TRUE(m_codec.ReadApplyAnswer(code, room));
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(room, 7u);
  split(4, QByteArray::fromHex("00000000"
                               "00"
                               "00000202"));
  ASSERT_TRUE(m_codec.ReadApplyAnswer(code, room));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(room, 0x202u);

  split(6, QByteArray::fromHex("00000003"
                               "00"));
  ASSERT_TRUE(m_codec.ReadOpenAnswer(code));
  EXPECT_EQ(code, 3u);

  // A content answer with fewer than 4 bytes after the message is an answer without a room.
  room = 7;
  // After the code and the empty message only 2 bytes remain, too few for a room id. The read
  // still succeeds and leaves room at 7.
  split(8, QByteArray::fromHex("00000000"
                               "00"
                               "0102"));
  ASSERT_TRUE(m_codec.ReadContentAnswer(code, room));
  EXPECT_EQ(room, 7u);
  split(8, QByteArray::fromHex("00000000"
                               "00"
                               "00000303"));
  ASSERT_TRUE(m_codec.ReadContentAnswer(code, room));
  EXPECT_EQ(room, 0x303u);

  WORD type = 9;
  // A notice has no code and no message: it starts with the 4-byte room id, and the type follows
  // it.
  split(7, QByteArray::fromHex("00000404"
                               "0001"
                               "0000"));
  ASSERT_TRUE(m_codec.ReadNotice(type, room));
  EXPECT_EQ(type, RoomCmd::kRoomClosed);
  EXPECT_EQ(room, 0x404u);

  // Two bytes cannot hold the 4-byte code, so the read fails instead of giving a partial value.
  split(4, QByteArray::fromHex("0000"));
  EXPECT_FALSE(m_codec.ReadApplyAnswer(code, room));
}

TEST_F(RelayRoomCodecTest, DeliveredContentIsCheckedByItsCrc) {
  // Delivered content has the layout of the sent one without the leading key: room, type, content
  // length, CRC, data length and data.
  const QByteArray good = QByteArray::fromHex(
                              "00000101"
                              "2012"
                              "000f"
                              "cbf43926"
                              "0009") +
                          "123456789";
  CBuffer data;
  split(13, good);
  ASSERT_TRUE(m_codec.ReadContent(data));
  EXPECT_EQ(data.ToByteArray(), "123456789");

  QByteArray changed = good;
  changed[changed.size() - 1] = 'X';  // length field still right, one data byte changed
  split(13, changed);
  EXPECT_FALSE(m_codec.ReadContent(data));

  QByteArray otherType = good;
  // Bytes 0 to 3 are the room and bytes 4 and 5 the type, so this turns 0x2012 into 0x2013. The
  // CRC still matches, which leaves the type as the reason for the refusal.
  otherType[5] = '\x13';  // type 8211
  split(13, otherType);
  EXPECT_FALSE(m_codec.ReadContent(data));

  WORD sub = 0;
  WORD seq = 0;
  // Here the body is passed without header and end byte, so it must not be taken for a packet.
  EXPECT_FALSE(m_codec.SplitPacket(Bytes(good), DWORD(good.size()), sub, seq));
  EXPECT_FALSE(m_codec.SplitPacket(nullptr, 0, sub, seq));
}

TEST(PingSvrCodec, PingsFromTheOwnIdentityAndReadsTheSeenAddress) {
  CPingSvrCodec codec;
  EXPECT_FALSE(codec.Init(testing_stubs::SignedInServices(0)));
  CBuffer packet;
  EXPECT_FALSE(codec.BuildPing(packet));
  ASSERT_TRUE(codec.Init(testing_stubs::SignedInServices(kOwnUin)));
  ASSERT_TRUE(codec.BuildPing(packet));
  const Sent sent = Open(packet);
  EXPECT_EQ(sent.header.cmd, 23);
  EXPECT_EQ(sent.header.subCmd, 1);
  EXPECT_EQ(sent.header.fromUin, kOwnUin);
  // A ping is addressed to no user, so its target Uin is 0, unlike the room requests, which name
  // the peer.
  EXPECT_EQ(sent.header.toUin, 0u);
  EXPECT_EQ(sent.header.mainVer, Version::GetMainVersion());
  EXPECT_EQ(sent.header.subVer, Version::GetSubVersion());
  EXPECT_TRUE(sent.body.isEmpty());

  // The seen address travels as stored: 127.0.0.1 is 7f 00 00 01.
  const QByteArray seen = ServerPacket(23, 1,
                                       QByteArray::fromHex("00000000"
                                                           "00"
                                                           "7f000001"
                                                           "1f40"));
  WORD sub = 0;
  WORD seq = 0;
  ComPtr<IBaseData> answer;
  // The body is code 0, an empty message, the address and port 1f40, which is 8000.
  ASSERT_TRUE(codec.ReadAnswer(Bytes(seen), DWORD(seen.size()), sub, seq, answer.Put()));
  EXPECT_EQ(sub, 1);
  EXPECT_EQ(seq, 77);
  DWORD ip = 0;
  WORD port = 0;
  EXPECT_EQ(answer->GetDword(u"dwIP", &ip), S_OK);
  // Comparing with StringToIP instead of a number keeps the check in the same stored byte order
  // that the rest of the program uses.
  EXPECT_EQ(ip, UtilNetWorkHelper::StringToIP(u"127.0.0.1"_s));
  EXPECT_EQ(answer->GetWord(u"wPort", &port), S_OK);
  EXPECT_EQ(port, 8000);

  const QByteArray refused = ServerPacket(23, 1,
                                          QByteArray::fromHex("00000001"
                                                              "00"));
  // A refusal is still a readable answer: the call succeeds with code 1, and the missing address
  // shows as type BVT_NONE.
  ASSERT_TRUE(codec.ReadAnswer(Bytes(refused), DWORD(refused.size()), sub, seq, answer.Put()));
  EXPECT_EQ(answer->IsType(u"dwIP", BVT_NONE), S_OK);
  // Ten bytes are fewer than the 29 of a header, so nothing can be read.
  EXPECT_FALSE(codec.ReadAnswer(Bytes(refused), 10, sub, seq, answer.Put()));
}

}  // namespace
