/*
 * Checks the client-server packet codec in both directions against exact bytes: a 29-byte header,
 * the body and one end marker, 30 bytes more than the body. Sending goes through EncodeBody,
 * EncodePacket and GetPacketBuffer, receiving through DecodePacket and then DecodeBody, and the
 * codec holds the pending body and packet between these calls. The helpers run those sequences and
 * build received packets by hand, so the decoding tests need no encoder. Other tests fix which key
 * is used, what a failed call leaves behind, and that neither a coder's buffers nor a copied codec
 * change with later calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "network/cs_packet_header.h"
#include "network/cs_protocol.h"
#include "network/xxtea.h"
#include "proto_test_support.h"

using namespace proto_test;

namespace {

// The outputs start as 0xEE bytes, values that the test packets do not carry, so a test can tell
// an output that was left alone from one that was written, even when decoding fails.
struct Decoded {
  int result = 0;
  WORD cmd = 0xEEEE;
  WORD subCmd = 0xEEEE;
  WORD seq = 0xEEEE;
  DWORD fromUin = 0xEEEEEEEE;
  DWORD toUin = 0xEEEEEEEE;
};

// Returns the outputs along with the result instead of asserting success, because the tests of
// refused packets look at both.
Decoded decodePacket(CIMCSProtocol& codec, const QByteArray& packet) {
  Decoded d;
  d.result = codec.DecodePacket(reinterpret_cast<const BYTE*>(packet.constData()), DWORD(packet.size()), d.cmd,
                                d.subCmd, d.seq, d.fromUin, d.toUin);
  return d;
}

// Takes the three sending steps in their required order, with the same `crypt` for body and
// header. A failure in one of them yields an empty array, which no framed packet can equal, since
// even an empty body makes 30 bytes.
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

// `body` is taken by value, so the cipher works in place on a copy and the caller's plain text
// remains for comparison. The key must have 16 bytes, as the cipher reads all of them.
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
  // The length counts the whole packet, markers included: the default four-byte body gives 34.
  h.length = DWORD(30 + body.size());
  QByteArray packet(30 + body.size(), '\0');
  CsPacket::WriteHeader(h, reinterpret_cast<BYTE*>(packet.data()));
  // As many bytes are replaced as put in, so the packet keeps its size and the last byte stays
  // free for the end marker.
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
  // With no body the packet is 30 bytes, 0x1E in the length field, and 10001 appears as 0x2711.
  // The crypt byte at offset 23 is still 1, though there is nothing to encipher. The version bytes
  // 1 and 0 and the source type 1 are what the codec sends when no option sets them.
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
  // A name that differs from cSourceType must not disturb it: the source type stays 5 here and in
  // byte 24 of the packet.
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
  // The cipher works on whole 32-bit words and needs at least two. Seven bytes hold one word and
  // stay plain, 8 are enciphered entirely, 10 leave two bytes over and 33 leave one.
  for (int size : {7, 8, 10, 33}) {
    CIMCSProtocol codec;
    setSession(codec, key, 1);
    QByteArray body;
    for (int i = 0; i < size; ++i) body.append(char(0x30 + i));
    const auto request = MakeRequest(1, 2, body);
    const QByteArray packet = encode(codec, 1, request.get(), 1, 2, 3, 0);
    ASSERT_EQ(packet.size(), 30 + size);
    // The flag repeats what the caller asked for, even for the seven-byte body that is sent plain.
    EXPECT_EQ(packet[23], 1);
    const QByteArray sent = packet.mid(29, size);
    EXPECT_EQ(sent, enciphered(body, key)) << size;
    if (size < 8) {
      EXPECT_EQ(sent, body);
    }
    // The bytes after the last whole word are sent as they are: for 10 bytes, the last two.
    EXPECT_EQ(sent.right(size % 4), body.right(size % 4)) << size;
  }
}

TEST(CsProtocol, CommandKeyWinsAndNoKeyMeansPlain) {
  const QByteArray body = "0123456789abcdef";
  {
    CIMCSProtocol codec;
    setSession(codec, Key('s'), 1);
    const auto request = MakeRequest(1, 1, body);
    // The request's own key goes before the session key, which is set here too, so a mix-up would
    // show in the bytes.
    SetMem(request.get(), u"bufCsCmdCryptKey", Key('c'));
    EXPECT_EQ(encode(codec, 1, request.get(), 1, 1, 1, 0).mid(29, 16), enciphered(body, Key('c')));
  }
  {
    CIMCSProtocol codec;  // no session key, no command key
    const auto request = MakeRequest(1, 1, body);
    // Enciphering is asked for, but without a key the body goes out plain and the call still
    // succeeds. Decoding is stricter: there, a missing key makes DecodeBody fail.
    EXPECT_EQ(encode(codec, 1, request.get(), 1, 1, 1, 0).mid(29, 16), body);
  }
  {
    CIMCSProtocol codec;  // a short key is used with zeros after it
    setSession(codec, "abc", 1);
    const auto request = MakeRequest(1, 1, body);
    QByteArray padded("abc");
    // Three key bytes and 13 zeros make the 16 the cipher needs.
    padded.append(QByteArray(13, '\0'));
    EXPECT_EQ(encode(codec, 1, request.get(), 1, 1, 1, 0).mid(29, 16), enciphered(body, padded));
  }
}

TEST(CsProtocol, EncodeBodyFailsWhenTheCoderFails) {
  CIMCSProtocol codec;
  const auto request = MakeRequest(1, 1);
  // Without bufBody in the request the coder has nothing to encode, and its failure must come back
  // as 0 from EncodeBody.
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
  // Two body bytes and the 30 around them.
  EXPECT_EQ(first.GetSize(), 32u);
  // The pending body went with the packet.
  ASSERT_EQ(codec.EncodePacket(0, 1, 1, 1, 0), 1);
  ASSERT_EQ(codec.GetPacketBuffer(second), 1);
  // Nothing was encoded since, so the second packet is an empty frame; 32 bytes here would mean
  // that the old body was sent again.
  EXPECT_EQ(second.GetSize(), 30u);
}

// The steps between a body and the packet handed out, in the orders callers may take them.
TEST(CsProtocol, APacketFramesThePendingBodyOfItsTime) {
  struct Step {
    char kind;  // 'b' EncodeBody of `body`, 'p' EncodePacket with sequence `seq`
    QByteArray body;
    WORD seq = 0;
  };
  // EncodePacket takes the pending body as it is at that moment and leaves it pending, so framing
  // twice sends the same body under the newer sequence. A body encoded afterwards waits for the
  // next EncodePacket and does not alter the packet already framed. Encoding an empty body
  // replaces the pending one, so the last case ends as a bare 30-byte frame.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    QByteArray body;  // of the packet handed out
    WORD seq;
  };
  const Case cases[] = {
      {"framed twice", {{'b', "first body"}, {'p', {}, 1}, {'p', {}, 2}}, "first body", 2},
      {"a new body after the packet", {{'b', "first body"}, {'p', {}, 1}, {'b', "second"}}, "first body", 1},
      {"framed again with a new body", {{'b', "first body"}, {'p', {}, 1}, {'b', "second"}, {'p', {}, 3}}, "second", 3},
      {"framed again with no body", {{'b', "first body"}, {'p', {}, 1}, {'b', {}}, {'p', {}, 4}}, {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CIMCSProtocol codec;
    const auto coder = MakeCoder();
    for (const Step& step : c.steps) {
      if (step.kind == 'b') {
        ASSERT_EQ(codec.EncodeBody(0, MakeRequest(1, 1, step.body).get(), coder.get()), 1);
      } else {
        ASSERT_EQ(codec.EncodePacket(0, 1, 1, step.seq, 0), 1);
      }
    }
    CBuffer packet;
    ASSERT_EQ(codec.GetPacketBuffer(packet), 1);
    const QByteArray bytes = packet.ToByteArray();
    ASSERT_EQ(bytes.size(), 30 + c.body.size());
    EXPECT_EQ(CsPacket::ReadDwordBE(reinterpret_cast<const BYTE*>(bytes.constData()) + CsPacket::kLengthOffset),
              DWORD(bytes.size()));
    // Offset 13 is the lower half of the four-byte sequence field that starts at 11, the half that
    // carries the caller's 16-bit number.
    EXPECT_EQ(CsPacket::ReadWordBE(reinterpret_cast<const BYTE*>(bytes.constData()) + 13), c.seq);
    EXPECT_EQ(bytes.mid(29, c.body.size()), c.body);
    EXPECT_EQ(bytes.back(), char(0x56));
  }
}

// A coder that hands out the same body buffer every time and keeps it, and keeps every reply
// body it was given.
class KeepingCoder final : public ComObject<KeepingCoder, SingleThreadCount, IProtocolParseBase> {
 public:
  explicit KeepingCoder(const QByteArray& body) : m_body(body.constData(), DWORD(body.size())) {}
  HRESULT Encode(IBaseData*, IBuffer** body) override {
    *body = ComPtr<IBuffer>(m_body.GetBuffer()).Detach();
    return S_OK;
  }
  HRESULT Decode(IBuffer* body, IBaseData** reply, IBaseData*) override {
    // Keeps a reference and not a copy of the bytes, so a later write by the codec into the same
    // buffer would show.
    kept.emplace_back(body);
    return BaseData::CreateData(reply) ? S_OK : E_FAIL;
  }
  QByteArray body() const { return m_body.ToByteArray(); }
  std::vector<ComPtr<IBuffer>> kept;

 private:
  ~KeepingCoder() = default;
  CBuffer m_body;
};

TEST(CsProtocol, BuffersACoderKeepsAreNotChangedUnderIt) {
  const QByteArray body = "a body the coder keeps for itself";
  CIMCSProtocol codec;
  setSession(codec, Key('s'), 1);
  const auto coder = KeepingCoder::Make(body);
  // The second round would catch a codec that enciphered the coder's buffer in the first: the body
  // would then be enciphered twice.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(codec.EncodeBody(1, MakeRequest(1, 1).get(), coder.get()), 1);
    ASSERT_EQ(codec.EncodePacket(1, 1, 1, 1, 0), 1);
    CBuffer packet;
    ASSERT_EQ(codec.GetPacketBuffer(packet), 1);
    EXPECT_EQ(packet.ToByteArray().mid(29, body.size()), enciphered(body, Key('s')));
    EXPECT_EQ(coder->body(), body);
  }
  const QByteArray replies[] = {"the first reply body", "the second, longer reply body"};
  for (const QByteArray& reply : replies) {
    ASSERT_EQ(decodePacket(codec, testingPacket(reply)).result, 1);
    ComPtr<IBaseData> decoded;
    ASSERT_EQ(codec.DecodeBody(0, coder.get(), nullptr, nullptr, decoded.Put()), 1);
  }
  ASSERT_EQ(coder->kept.size(), 2u);
  // Compared after both replies are decoded, because reusing the first reply's buffer for the
  // second would show only then.
  for (std::size_t i = 0; i < 2; ++i) {
    CBuffer kept;
    kept = coder->kept[i].get();
    EXPECT_EQ(kept.ToByteArray(), replies[i]);
  }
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
  // Both short packets keep valid markers, so it is their size that gets them refused. At 29
  // bytes, one below the smallest frame, the header fields are still written before the refusal;
  // at 22, where the receiver's number at offsets 19 to 22 is cut off, nothing is.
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
    // Outputs may be written although the result is 0, so a caller must go by the result and not
    // by the values.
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
  // Byte 6 is the low byte of the length field. The packet has 36 bytes, so the body is 36 - 30 =
  // 6 bytes, whatever the field says.
  packet[6] = char(99);  // the length field disagrees; the packet's own length counts
  const Decoded d = decodePacket(codec, packet);
  ASSERT_EQ(d.result, 1);
  EXPECT_EQ(d.cmd, 0x0102);
  EXPECT_EQ(d.subCmd, 0x0304);
  EXPECT_EQ(d.seq, 0x0506);
  EXPECT_EQ(d.fromUin, 0x01020304u);
  EXPECT_EQ(d.toUin, 0x0A0B0C0Du);
  ComPtr<IBaseData> result;
  ASSERT_EQ(codec.DecodeBody(0, nullptr, nullptr, nullptr, result.Put()), 1);
  EXPECT_EQ(GetMem(result.get(), u"bufBodyBuf"), "abcdef");
  INT count = 0;
  ASSERT_EQ(result->GetCount(&count), S_OK);
  // The body is the one entry: without a key array no bufCsCmdDecryptKey is added.
  EXPECT_EQ(count, 1);
  // The body was handed out once.
  ASSERT_EQ(codec.DecodeBody(0, nullptr, nullptr, nullptr, result.Put()), 1);
  // A second call still succeeds but yields an empty body, so success alone does not mean that a
  // packet was waiting.
  EXPECT_EQ(GetMem(result.get(), u"bufBodyBuf"), "");
}

TEST(CsProtocol, DecodeBodyDeciphersWithTheSessionKey) {
  const QByteArray body = "reply body of 24 bytes!!";
  CIMCSProtocol codec;
  setSession(codec, Key('s'), 5);
  ASSERT_EQ(decodePacket(codec, testingPacket(enciphered(body, Key('s')), 1)).result, 1);
  const auto coder = MakeCoder();
  ComPtr<IBaseData> reply;
  ASSERT_EQ(codec.DecodeBody(1, coder.get(), nullptr, nullptr, reply.Put()), 1);
  EXPECT_EQ(GetMem(reply.get(), u"bufBody"), body);
  EXPECT_EQ(reply->IsType(u"bufCsCmdDecryptKey", 0), S_OK);  // absent: no key from an array
}

TEST(CsProtocol, DecodeBodyTakesTheFirstArrayKeyOnly) {
  const QByteArray body = "0123456789abcdef";
  CIMCSProtocol codec;
  setSession(codec, Key('s'), 5);
  ComPtr<IBaseArray> keys;
  ASSERT_TRUE(BaseData::CreateArray(keys.Put()));
  CBuffer first(Key('a').constData(), 16);
  CBuffer second(Key('b').constData(), 16);
  keys->AddMem(first.GetBuffer());
  keys->AddMem(second.GetBuffer());

  ASSERT_EQ(decodePacket(codec, testingPacket(enciphered(body, Key('b')), 1)).result, 1);
  ComPtr<IBaseData> result;
  ASSERT_EQ(codec.DecodeBody(1, nullptr, keys.get(), nullptr, result.Put()), 1);
  // The second key would fit but is not tried. A wrong key is not noticed either: the call
  // succeeds with garbage, and the key that was used comes back beside it.
  EXPECT_NE(GetMem(result.get(), u"bufBodyBuf"), body);  // deciphered with 'a', the wrong key
  EXPECT_EQ(GetMem(result.get(), u"bufCsCmdDecryptKey"), Key('a'));

  ASSERT_EQ(decodePacket(codec, testingPacket(enciphered(body, Key('a')), 1)).result, 1);
  ASSERT_EQ(codec.DecodeBody(1, nullptr, keys.get(), nullptr, result.Put()), 1);
  EXPECT_EQ(GetMem(result.get(), u"bufBodyBuf"), body);

  // An array of other values falls back to the session key.
  ComPtr<IBaseArray> numbers;
  ASSERT_TRUE(BaseData::CreateArray(numbers.Put()));
  numbers->AddDword(7);
  ASSERT_EQ(decodePacket(codec, testingPacket(enciphered(body, Key('s')), 1)).result, 1);
  ASSERT_EQ(codec.DecodeBody(1, nullptr, numbers.get(), nullptr, result.Put()), 1);
  EXPECT_EQ(GetMem(result.get(), u"bufBodyBuf"), body);
}

TEST(CsProtocol, DecodeBodyFailuresKeepTheReceivedBody) {
  const QByteArray body = "0123456789abcdef";
  CIMCSProtocol codec;  // no session key
  ASSERT_EQ(decodePacket(codec, testingPacket(body, 1)).result, 1);
  ComPtr<IBaseData> result;
  // Asking to decipher without any key fails and gives no result, but the body stays, so the later
  // call without deciphering can still fetch it.
  EXPECT_EQ(codec.DecodeBody(1, nullptr, nullptr, nullptr, result.Put()), 0);
  EXPECT_FALSE(result);

  const auto failing = MakeCoder<FailingCoder>();
  EXPECT_EQ(codec.DecodeBody(0, failing.get(), nullptr, nullptr, result.Put()), 0);
  EXPECT_FALSE(result);

  ASSERT_EQ(codec.DecodeBody(0, nullptr, nullptr, nullptr, result.Put()), 1);
  EXPECT_EQ(GetMem(result.get(), u"bufBodyBuf"), body);
  EXPECT_EQ(codec.DecodeBody(0, nullptr, nullptr, nullptr, nullptr), 0);

  // A body deciphered for a coder that fails stays as it came, still enciphered.
  CIMCSProtocol keyed;
  setSession(keyed, Key('s'), 5);
  ASSERT_EQ(decodePacket(keyed, testingPacket(enciphered(body, Key('s')), 1)).result, 1);
  EXPECT_EQ(keyed.DecodeBody(1, failing.get(), nullptr, nullptr, result.Put()), 0);
  // Had the failed call kept its deciphered text, this one would decipher it a second time and the
  // comparison would fail.
  ASSERT_EQ(keyed.DecodeBody(1, nullptr, nullptr, nullptr, result.Put()), 1);
  EXPECT_EQ(GetMem(result.get(), u"bufBodyBuf"), body);
}

TEST(CsProtocol, RequestRoundTripsThroughACopy) {
  CIMCSProtocol codec;
  setSession(codec, Key('s'), 42);
  // Both copies are taken after the session is set and before anything is encoded, so they carry
  // the key and the number 42 but no pending body.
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
    // The sender's number travels in the header, taken from the session of the encoding codec.
    EXPECT_EQ(d.fromUin, 42u);
    const auto coder = MakeCoder();
    ComPtr<IBaseData> decoded;
    ASSERT_EQ(reader->DecodeBody(1, coder.get(), nullptr, nullptr, decoded.Put()), 1);
    EXPECT_EQ(GetMem(decoded.get(), u"bufBody"), body);
  }
  // The copies own their state: a new key on the original leaves them as they were.
  setSession(codec, Key('t'), 43);
  EXPECT_EQ(copy.GetUin(), 42u);
}

}  // namespace
