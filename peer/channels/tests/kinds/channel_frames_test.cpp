// Channel frames byte for byte: TCP and raw TCP, UDP and raw UDP, and what decoding refuses.
#include <gtest/gtest.h>

#include "interfaces/peer_channel.h"
#include "kinds/channel_frames.h"

namespace {

using namespace channel_frames;

// The tests compare encoded frames with fixed bytes, then decode both fixed frames and freshly
// encoded ones, including some that must be refused. TCP cases run from tables, while the UDP
// tests encode as one client and decode as the other. Info fills the packet description they
// share; it takes the sequence before the sub-command, the reverse of the Info in
// kinds_test_support.h, and swapped small literals would still compile.
SendInfo Info(WORD cmd, WORD seq, BYTE sub, bool needReply = false) {
  SendInfo info;
  info.wCmd = cmd;
  info.wSeq = seq;
  info.cSubCmd = sub;
  info.bNeedReply = needReply;
  return info;
}

const BYTE* Bytes(const QByteArray& bytes) { return reinterpret_cast<const BYTE*>(bytes.constData()); }

QByteArray Payload(const DecodedFrame& frame) {
  return QByteArray(reinterpret_cast<const char*>(frame.payload), int(frame.payloadLength));
}

TEST(TcpFrames, EncodeByteForByte) {
  struct Case {
    const char* name;
    SendInfo info;
    QByteArray payload;
    QByteArray frame;
  };
  // The first row reads: length 13 as 0d000000 (little-endian, counting itself), command 0011,
  // sequence 0203, sub-command 04, bytes 00 and 01, then "AB". The 01 follows bNeedReply and is 00
  // in the second row. The raw row leaves both bytes out although it asks for a reply: 4 + 2 + 2 +
  // 1 + 3 = 12.
  const Case cases[] = {
      {"reliable", Info(17, 0x0203, 4, true), "AB", QByteArray::fromHex("0d000000001102030400014142")},
      {"empty payload as one zero byte", Info(17, 0x0203, 4), "",
       QByteArray::fromHex("0c00000000110203040000"
                           "00")},
      {"raw command without flags", Info(45, 0x0203, 4, true), "xyz",
       QByteArray::fromHex("0c000000002d020304"
                           "78797a")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray frame;
    ASSERT_TRUE(EncodeTcpFrame(c.info, Bytes(c.payload), DWORD(c.payload.size()), frame));
    EXPECT_EQ(frame.toHex(), c.frame.toHex());
  }
  QByteArray frame;
  // Without a payload command 43 is refused, where command 17 above gets a zero byte instead.
  EXPECT_FALSE(EncodeTcpFrame(Info(43, 1, 0), nullptr, 0, frame));
}

TEST(TcpFrames, DecodeTakesThePayloadFromTheFrameSize) {
  struct Case {
    const char* name;
    QByteArray frame;
    bool decoded;
    WORD cmd;
    WORD seq;
    BYTE sub;
    QByteArray payload;
  };
  // A normal header takes 11 bytes and a raw one 9, so 13 bytes give a payload of 2 and the raw 12
  // give 3. The row starting with ff still yields "AB", because the size passed in decides. Eleven
  // bytes decode to an empty payload; ten are refused.
  const Case cases[] = {
      {"normal", QByteArray::fromHex("0d000000001102030400014142"), true, 17, 0x0203, 4, "AB"},
      {"raw", QByteArray::fromHex("0c000000002d02030478797a"), true, 45, 0x0203, 4, "xyz"},
      {"length field ignored", QByteArray::fromHex("ff000000001102030400014142"), true, 17, 0x0203, 4, "AB"},
      {"normal header only", QByteArray::fromHex("0b0000000011020304000000").left(11), true, 17, 0x0203, 4, ""},
      {"too short", QByteArray::fromHex("0a000000001102030400"), false, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedFrame decoded;
    ASSERT_EQ(DecodeTcpFrame(Bytes(c.frame), DWORD(c.frame.size()), decoded), c.decoded);
    if (!c.decoded) continue;
    // The TCP frame has no field for the sender, so the Uin stays 0.
    EXPECT_EQ(decoded.header.dwFromUin, 0u);
    EXPECT_EQ(decoded.header.wCmd, c.cmd);
    EXPECT_EQ(decoded.header.wSeq, c.seq);
    EXPECT_EQ(decoded.header.cSubCmd, c.sub);
    EXPECT_EQ(Payload(decoded), c.payload);
  }
}

// Own Uin, the other end's Uin, then the two version bytes. The identities mirror each other, so
// what kMe encodes kPeer can decode.
constexpr UdpIdentity kMe{10001, 20002, 2, 7};
constexpr UdpIdentity kPeer{20002, 10001, 2, 7};

TEST(UdpFrames, EncodeByteForByte) {
  QByteArray frame;
  ASSERT_TRUE(EncodeUdpFrame(Info(39, 0x0102, 1), nullptr, 0, kMe, 0x5A, frame));
  // Each Uin byte is inverted and then XORed with the mask 5a: 10001 is 00002711, inverted
  // ffffd8ee, masked a5a582b4. An empty payload adds nothing here, so the frame is just the
  // 18-byte header.
  EXPECT_EQ(frame.toHex(), QByteArray("0302075a"
                                      "a5a582b4"
                                      "a5a5eb87"
                                      "00"
                                      "0027"
                                      "0102"
                                      "01"));
  ASSERT_TRUE(EncodeUdpFrame(Info(44, 0x0102, 9), Bytes("q"), 1, kMe, 0x5A, frame));
  // A raw frame puts the sequence before the command and carries neither Uins, mask nor the
  // sub-command 9.
  EXPECT_EQ(frame.toHex(), QByteArray("05"
                                      "0102"
                                      "002c"
                                      "71"));
  EXPECT_FALSE(EncodeUdpFrame(Info(44, 1, 0), nullptr, 0, kMe, 0, frame));
}

TEST(UdpFrames, DecodeAcceptsOnlyFramesFromTheTargetToThisClient) {
  QByteArray frame;
  ASSERT_TRUE(EncodeUdpFrame(Info(60, 0x0304, 2), Bytes("data"), 4, kMe, 0xC3, frame));
  DecodedFrame decoded;
  ASSERT_TRUE(DecodeUdpFrame(Bytes(frame), DWORD(frame.size()), kPeer, decoded));
  EXPECT_EQ(decoded.header.dwFromUin, 10001u);
  EXPECT_EQ(decoded.header.wCmd, 60);
  EXPECT_EQ(decoded.header.wSeq, 0x0304);
  EXPECT_EQ(decoded.header.cSubCmd, 2);
  EXPECT_EQ(Payload(decoded), "data");

  // Read as kMe, the frame should come from 20002 and be meant for 10001; it is the other way
  // round.
  EXPECT_FALSE(DecodeUdpFrame(Bytes(frame), DWORD(frame.size()), kMe, decoded));
  // One byte less than the 18-byte header.
  EXPECT_FALSE(DecodeUdpFrame(Bytes(frame), 17, kPeer, decoded));
  QByteArray oldVersion = frame;
  // Byte 1 is the first version byte, and zero there is refused.
  oldVersion[1] = 0;
  EXPECT_FALSE(DecodeUdpFrame(Bytes(oldVersion), DWORD(oldVersion.size()), kPeer, decoded));

  ASSERT_TRUE(EncodeUdpFrame(Info(46, 9, 0), Bytes("rawdata"), 7, kMe, 0, frame));
  ASSERT_TRUE(DecodeUdpFrame(Bytes(frame), DWORD(frame.size()), kPeer, decoded));
  // The raw frame names no sender, so this Uin comes from the target in kPeer.
  EXPECT_EQ(decoded.header.dwFromUin, 10001u);
  EXPECT_EQ(decoded.header.wCmd, 46);
  EXPECT_EQ(decoded.header.wSeq, 9);
  EXPECT_EQ(Payload(decoded), "rawdata");
}

}  // namespace
