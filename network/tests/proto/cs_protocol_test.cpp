#include <gtest/gtest.h>

#include "network/cs_packet_header.h"
#include "network/cs_protocol.h"
#include "network/xxtea.h"
#include "proto_test_support.h"

using namespace proto_test;

namespace {

struct Decoded {
  int result = 0;
  WORD cmd = 0xEEEE;
  WORD subCmd = 0xEEEE;
  WORD seq = 0xEEEE;
  DWORD fromUin = 0xEEEEEEEE;
  DWORD toUin = 0xEEEEEEEE;
};

Decoded decodePacket(CIMCSProtocol& codec, const QByteArray& packet) {
  Decoded d;
  d.result = codec.DecodePacket(reinterpret_cast<const BYTE*>(packet.constData()), DWORD(packet.size()), d.cmd,
                                d.subCmd, d.seq, d.fromUin, d.toUin);
  return d;
}

QByteArray encode(CIMCSProtocol& codec, int crypt, IBaseData* request, WORD cmd, WORD subCmd, WORD seq, DWORD to) {
  const auto coder = MakeCoder();
  if (!codec.EncodeBody(crypt, request, coder.get()) || !codec.EncodePacket(crypt, cmd, subCmd, seq, to)) return {};
  CBuffer packet;
  if (!codec.GetPacketBuffer(packet)) return {};
  return packet.ToByteArray();
}

void setSession(CIMCSProtocol& codec, const QByteArray& key, DWORD uin) {
  const auto options = MakeData();
  SetMem(options.get(), u"buf16SessionKey", key);
  options->SetDword(u"dwUin", uin);
  codec.SetOption(options.get());
}

QByteArray enciphered(QByteArray body, const QByteArray& key) {
  Xxtea::EncryptBytes(reinterpret_cast<std::uint8_t*>(body.data()), std::size_t(body.size()),
                      reinterpret_cast<const std::uint8_t*>(key.constData()));
  return body;
}

// A received packet: command 0x0102, sub command 0x0304, sequence 0x0506, from 0x01020304
// to 0x0A0B0C0D, with `body` as it is.
QByteArray testingPacket(const QByteArray& body = "body", BYTE crypt = 0) {
  CsPacket::Header h;
  h.cmd = 0x0102;
  h.subCmd = 0x0304;
  h.seq = 0xFFFF0506;  // the upper half is not part of the sequence
  h.fromUin = 0x01020304;
  h.toUin = 0x0A0B0C0D;
  h.crypt = crypt;
  h.length = DWORD(30 + body.size());
  QByteArray packet(30 + body.size(), '\0');
  CsPacket::WriteHeader(h, reinterpret_cast<BYTE*>(packet.data()));
  packet.replace(29, body.size(), body);
  packet[packet.size() - 1] = char(0x56);
  return packet;
}

TEST(CsProtocol, EmptyRequestHeaderBytes) {
  CIMCSProtocol codec;
  const auto options = MakeData();
  options->SetDword(u"dwUin", 10001);
  codec.SetOption(options.get());
  const auto request = MakeRequest(3, 0);
  const QByteArray packet = encode(codec, 1, request.get(), 3, 0, 0x1234, 0);
  EXPECT_EQ(packet, Bytes({0x5A, 0x01, 0x00, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x12, 0x34,
                           0x00, 0x00, 0x27, 0x11, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x56}));
}

TEST(CsProtocol, HeaderCarriesSessionSettingsAndPlainBody) {
  CIMCSProtocol codec;
  const auto options = MakeData();
  options->SetDword(u"dwUin", 0x01020304);
  options->SetByte(u"cMainVer", 7);
  options->SetByte(u"cSubVer", 9);
  options->SetByte(u"cSourceType", 5);
  options->SetWord(u"cSourceType_wrongType", 1);
  codec.SetOption(options.get());
  EXPECT_EQ(codec.GetUin(), 0x01020304u);
  EXPECT_EQ(codec.GetSourceType(), 5);

  const auto request = MakeRequest(0x0102, 0x0304, "ABCD");
  const QByteArray packet = encode(codec, 0, request.get(), 0x0102, 0x0304, 0xFFFF, 0xA0B0C0D0);
  EXPECT_EQ(packet,
            Bytes({0x5A, 7,    9,    0,    0,    0,    34,   0x01, 0x02, 0x03, 0x04, 0, 0,   0xFF, 0xFF, 0x01, 0x02,
                   0x03, 0x04, 0xA0, 0xB0, 0xC0, 0xD0, 0x00, 5,    0,    0,    0,    0, 'A', 'B',  'C',  'D',  0x56}));
}

TEST(CsProtocol, BodiesBelowTwoWordsStayPlainAndTailBytesStayInPlace) {
  const QByteArray key = Key('k');
  for (int size : {7, 8, 10, 33}) {
    CIMCSProtocol codec;
    setSession(codec, key, 1);
    QByteArray body;
    for (int i = 0; i < size; ++i) body.append(char(0x30 + i));
    const auto request = MakeRequest(1, 2, body);
    const QByteArray packet = encode(codec, 1, request.get(), 1, 2, 3, 0);
    ASSERT_EQ(packet.size(), 30 + size);
    EXPECT_EQ(packet[23], 1);
    const QByteArray sent = packet.mid(29, size);
    EXPECT_EQ(sent, enciphered(body, key)) << size;
    if (size < 8) {
      EXPECT_EQ(sent, body);
    }
    EXPECT_EQ(sent.right(size % 4), body.right(size % 4)) << size;
  }
}

TEST(CsProtocol, CommandKeyWinsAndNoKeyMeansPlain) {
  const QByteArray body = "0123456789abcdef";
  {
    CIMCSProtocol codec;
    setSession(codec, Key('s'), 1);
    const auto request = MakeRequest(1, 1, body);
    SetMem(request.get(), u"bufCsCmdCryptKey", Key('c'));
    EXPECT_EQ(encode(codec, 1, request.get(), 1, 1, 1, 0).mid(29, 16), enciphered(body, Key('c')));
  }
  {
    CIMCSProtocol codec;  // no session key, no command key
    const auto request = MakeRequest(1, 1, body);
    EXPECT_EQ(encode(codec, 1, request.get(), 1, 1, 1, 0).mid(29, 16), body);
  }
  {
    CIMCSProtocol codec;  // a short key is used with zeros after it
    setSession(codec, "abc", 1);
    const auto request = MakeRequest(1, 1, body);
    QByteArray padded("abc");
    padded.append(QByteArray(13, '\0'));
    EXPECT_EQ(encode(codec, 1, request.get(), 1, 1, 1, 0).mid(29, 16), enciphered(body, padded));
  }
}

TEST(CsProtocol, EncodeBodyFailsWhenTheCoderFails) {
  CIMCSProtocol codec;
  const auto request = MakeRequest(1, 1);
  request->Remove(u"bufBody", 0);
  const auto coder = MakeCoder();
  EXPECT_EQ(codec.EncodeBody(0, request.get(), coder.get()), 0);
  EXPECT_EQ(codec.EncodeBody(0, nullptr, coder.get()), 0);
  EXPECT_EQ(codec.EncodeBody(0, request.get(), nullptr), 0);
}

TEST(CsProtocol, GetPacketBufferHandsOutEachPacketOnce) {
  CIMCSProtocol codec;
  const auto request = MakeRequest(1, 1, "xy");
  const auto coder = MakeCoder();
  ASSERT_EQ(codec.EncodeBody(0, request.get(), coder.get()), 1);
  ASSERT_EQ(codec.EncodePacket(0, 1, 1, 1, 0), 1);
  CBuffer first;
  CBuffer second;
  EXPECT_EQ(codec.GetPacketBuffer(first), 1);
  EXPECT_EQ(codec.GetPacketBuffer(second), 0);
  EXPECT_EQ(first.GetSize(), 32u);
  // The pending body went with the packet.
  ASSERT_EQ(codec.EncodePacket(0, 1, 1, 1, 0), 1);
  ASSERT_EQ(codec.GetPacketBuffer(second), 1);
  EXPECT_EQ(second.GetSize(), 30u);
}

TEST(CsProtocol, DecodePacketRefusesBrokenFrames) {
  const QByteArray good = testingPacket();
  struct Case {
    const char* name;
    QByteArray packet;
    bool outputsWritten;
  };
  QByteArray wrongStart = good;
  wrongStart[0] = 0x5B;
  QByteArray wrongEnd = good;
  wrongEnd[good.size() - 1] = 0x57;
  QByteArray short29 = good.left(28);
  short29.append(char(0x56));
  QByteArray short22 = good.left(21);
  short22.append(char(0x56));
  const Case cases[] = {
      {"wrong start marker", wrongStart, false},
      {"wrong end marker", wrongEnd, false},
      {"29 bytes", short29, true},
      {"22 bytes", short22, false},
      {"one byte", Bytes({0x5A}), false},
      {"empty", QByteArray(), false},
  };
  for (const Case& c : cases) {
    CIMCSProtocol codec;
    const Decoded d = decodePacket(codec, c.packet);
    EXPECT_EQ(d.result, 0) << c.name;
    EXPECT_EQ(d.cmd != 0xEEEE, c.outputsWritten) << c.name;
    if (c.outputsWritten) {
      EXPECT_EQ(d.cmd, 0x0102) << c.name;
      EXPECT_EQ(d.toUin, 0x0A0B0C0Du) << c.name;
    }
  }
  CIMCSProtocol codec;
  WORD w = 0;
  DWORD dw = 0;
  EXPECT_EQ(codec.DecodePacket(nullptr, 40, w, w, w, dw, dw), 0);
}

TEST(CsProtocol, DecodePacketReadsTheHeaderAndTakesTheBodyFromTheLength) {
  CIMCSProtocol codec;
  QByteArray packet = testingPacket("abcdef");
  packet[6] = char(99);  // the length field disagrees; the packet's own length counts
  const Decoded d = decodePacket(codec, packet);
  ASSERT_EQ(d.result, 1);
  EXPECT_EQ(d.cmd, 0x0102);
  EXPECT_EQ(d.subCmd, 0x0304);
  EXPECT_EQ(d.seq, 0x0506);
  EXPECT_EQ(d.fromUin, 0x01020304u);
  EXPECT_EQ(d.toUin, 0x0A0B0C0Du);
  ComPtr<IBaseData> result;
  ASSERT_EQ(codec.DecodeBody(0, nullptr, nullptr, nullptr, result.put()), 1);
  EXPECT_EQ(GetMem(result.get(), u"bufBodyBuf"), "abcdef");
  INT count = 0;
  ASSERT_EQ(result->GetCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  // The body was handed out once.
  ASSERT_EQ(codec.DecodeBody(0, nullptr, nullptr, nullptr, result.put()), 1);
  EXPECT_EQ(GetMem(result.get(), u"bufBodyBuf"), "");
}

TEST(CsProtocol, DecodeBodyDeciphersWithTheSessionKey) {
  const QByteArray body = "reply body of 24 bytes!!";
  CIMCSProtocol codec;
  setSession(codec, Key('s'), 5);
  ASSERT_EQ(decodePacket(codec, testingPacket(enciphered(body, Key('s')), 1)).result, 1);
  const auto coder = MakeCoder();
  ComPtr<IBaseData> reply;
  ASSERT_EQ(codec.DecodeBody(1, coder.get(), nullptr, nullptr, reply.put()), 1);
  EXPECT_EQ(GetMem(reply.get(), u"bufBody"), body);
  EXPECT_EQ(reply->IsType(u"bufCsCmdDecryptKey", 0), S_OK);  // absent: no key from an array
}

TEST(CsProtocol, DecodeBodyTakesTheFirstArrayKeyOnly) {
  const QByteArray body = "0123456789abcdef";
  CIMCSProtocol codec;
  setSession(codec, Key('s'), 5);
  ComPtr<IBaseArray> keys;
  ASSERT_TRUE(BaseData::CreateArray(keys.put()));
  CBuffer first(Key('a').constData(), 16);
  CBuffer second(Key('b').constData(), 16);
  keys->AddMem(first.GetBuffer());
  keys->AddMem(second.GetBuffer());

  ASSERT_EQ(decodePacket(codec, testingPacket(enciphered(body, Key('b')), 1)).result, 1);
  ComPtr<IBaseData> result;
  ASSERT_EQ(codec.DecodeBody(1, nullptr, keys.get(), nullptr, result.put()), 1);
  EXPECT_NE(GetMem(result.get(), u"bufBodyBuf"), body);  // deciphered with 'a', the wrong key
  EXPECT_EQ(GetMem(result.get(), u"bufCsCmdDecryptKey"), Key('a'));

  ASSERT_EQ(decodePacket(codec, testingPacket(enciphered(body, Key('a')), 1)).result, 1);
  ASSERT_EQ(codec.DecodeBody(1, nullptr, keys.get(), nullptr, result.put()), 1);
  EXPECT_EQ(GetMem(result.get(), u"bufBodyBuf"), body);

  // An array of other values falls back to the session key.
  ComPtr<IBaseArray> numbers;
  ASSERT_TRUE(BaseData::CreateArray(numbers.put()));
  numbers->AddDword(7);
  ASSERT_EQ(decodePacket(codec, testingPacket(enciphered(body, Key('s')), 1)).result, 1);
  ASSERT_EQ(codec.DecodeBody(1, nullptr, numbers.get(), nullptr, result.put()), 1);
  EXPECT_EQ(GetMem(result.get(), u"bufBodyBuf"), body);
}

TEST(CsProtocol, DecodeBodyFailuresKeepTheReceivedBody) {
  const QByteArray body = "0123456789abcdef";
  CIMCSProtocol codec;  // no session key
  ASSERT_EQ(decodePacket(codec, testingPacket(body, 1)).result, 1);
  ComPtr<IBaseData> result;
  EXPECT_EQ(codec.DecodeBody(1, nullptr, nullptr, nullptr, result.put()), 0);
  EXPECT_FALSE(result);

  const auto failing = MakeCoder<FailingCoder>();
  EXPECT_EQ(codec.DecodeBody(0, failing.get(), nullptr, nullptr, result.put()), 0);
  EXPECT_FALSE(result);

  ASSERT_EQ(codec.DecodeBody(0, nullptr, nullptr, nullptr, result.put()), 1);
  EXPECT_EQ(GetMem(result.get(), u"bufBodyBuf"), body);
  EXPECT_EQ(codec.DecodeBody(0, nullptr, nullptr, nullptr, nullptr), 0);

  // A body deciphered for a coder that fails stays as it came, still enciphered.
  CIMCSProtocol keyed;
  setSession(keyed, Key('s'), 5);
  ASSERT_EQ(decodePacket(keyed, testingPacket(enciphered(body, Key('s')), 1)).result, 1);
  EXPECT_EQ(keyed.DecodeBody(1, failing.get(), nullptr, nullptr, result.put()), 0);
  ASSERT_EQ(keyed.DecodeBody(1, nullptr, nullptr, nullptr, result.put()), 1);
  EXPECT_EQ(GetMem(result.get(), u"bufBodyBuf"), body);
}

TEST(CsProtocol, RequestRoundTripsThroughACopy) {
  CIMCSProtocol codec;
  setSession(codec, Key('s'), 42);
  CIMCSProtocol copy(codec);
  CIMCSProtocol assigned;
  assigned = codec;
  const CIMCSProtocol& itself = assigned;  // self-assignment, without the compiler's warning
  assigned = itself;
  const QByteArray body = "a request body that is long enough";
  const auto request = MakeRequest(9, 1, body);
  const QByteArray packet = encode(codec, 1, request.get(), 9, 1, 77, 0);
  for (CIMCSProtocol* reader : {&copy, &assigned}) {
    const Decoded d = decodePacket(*reader, packet);
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.fromUin, 42u);
    const auto coder = MakeCoder();
    ComPtr<IBaseData> decoded;
    ASSERT_EQ(reader->DecodeBody(1, coder.get(), nullptr, nullptr, decoded.put()), 1);
    EXPECT_EQ(GetMem(decoded.get(), u"bufBody"), body);
  }
  // The copies own their state: a new key on the original leaves them as they were.
  setSession(codec, Key('t'), 43);
  EXPECT_EQ(copy.GetUin(), 42u);
}

}  // namespace
