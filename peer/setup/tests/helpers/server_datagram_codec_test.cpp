/*
 * Checks that a datagram written by one client's codec can be read by the client it is addressed
 * to and is refused otherwise. Each codec first takes options with its own number, version and
 * perhaps a session key; Encode then builds a datagram, and Decode checks it and keeps its
 * contents for DecodeBody. The server time is fixed, so the time in the body can be compared
 * exactly. A datagram laid out by hand checks the format apart from the encoder.
 */
#include <gtest/gtest.h>

#include "codec/long_cnn_bodies.h"
#include "codec/tea_cipher.h"
#include "common/time_util.h"
#include "helpers/server_datagram_codec.h"
#include "port/messages.h"
#include "shared/base_data.h"
#include "shared/field_coder.h"
#include "testing/manual_clock.h"

namespace {

using namespace peerway;

constexpr DWORD kAlice = 10001;
// Four different bytes, so that a wrong byte order in the header would show.
constexpr DWORD kBob = 0x01020304;

QByteArray Bytes(IBuffer* buffer) {
  CBuffer holder;
  holder = buffer;
  return holder.ToByteArray();
}

// An empty sessionKey leaves the field out, which stands for a client without a session key.
ComPtr<IBaseData> Options(DWORD uin, BYTE main, BYTE sub, const QByteArray& sessionKey = {}) {
  ComPtr<IBaseData> options;
  EXPECT_TRUE(BaseData::CreateData(options.Put()));
  options->SetDword(u"dwUin", uin);
  options->SetByte(u"cMainVer", main);
  options->SetByte(u"cSubVer", sub);
  if (!sessionKey.isEmpty()) {
    CBuffer key(sessionKey.constData(), DWORD(sessionKey.size()));
    options->SetMem(u"buf16SessionKey", key.GetBuffer());
  }
  return options;
}

// This coder has the sending role; the tests that read a body back make a second one with the
// receiving role.
ComPtr<IProtocolParseBase> ContextCoder() {
  ComPtr<IProtocolParseBase> coder;
  EXPECT_EQ(CreateLongCnnBodyCoder(LongCnnBody::ConnectorContext, BodyRole::Sending, coder.Put()), S_OK);
  return coder;
}

// Neither dwDateTime nor cMainVer is set here. The round trip expects both in the decoded body, so
// they must come from the sending codec's time and options.
ComPtr<IBaseData> ContextBody() {
  ComPtr<IBaseData> body;
  EXPECT_TRUE(BaseData::CreateData(body.Put()));
  CBuffer guid(QByteArray(16, '\x42').constData(), 16);
  // The length is needed because the first byte is zero and would end a C string.
  CBuffer kind("\x00\x80", 2);
  body->SetMem(u"buf16AppGuid", guid.GetBuffer());
  body->SetWord(u"wLongCnnVer", 201);
  body->SetDword(u"dwSessionId", 77);
  body->SetWord(u"wSubCmd", 8);
  body->SetMem(u"bufwContextData", kind.GetBuffer());
  return body;
}

class DatagramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TimeUtil::SetServerTime(1700000000, false, GetTickCount());
    (void)m_alice.SetOption(Options(kAlice, 3, 1).get());
    (void)m_bob.SetOption(Options(kBob, 2, 9).get());
  }

  // A failed encoding is recorded and gives an empty array, so the null buffer is never read.
  QByteArray aliceToBob(WORD cmd = 10, WORD seq = 100) {
    ComPtr<IBuffer> datagram;
    EXPECT_TRUE(m_alice.Encode(cmd, seq, kBob, ContextBody().get(), ContextCoder().get(), datagram.Put()));
    return datagram ? Bytes(datagram.get()) : QByteArray();
  }

  // Looks only at the verdict. Sender, command and sequence are thrown away, which suits the tests
  // of what is refused.
  bool bobDecodes(const QByteArray& datagram) {
    DWORD from = 0;
    WORD cmd = 0;
    WORD seq = 0;
    return m_bob.Decode(reinterpret_cast<const BYTE*>(datagram.constData()), DWORD(datagram.size()), from, cmd, seq);
  }

  testing_support::ScopedManualClock m_clock;
  CServerDatagramCodec m_alice;
  CServerDatagramCodec m_bob;
};

TEST_F(DatagramTest, RoundTripGivesBackHeaderAndBody) {
  const QByteArray datagram = aliceToBob(10, 100);
  // 12 bytes in clear, then the 30-byte inner header and the 30-byte body, padded.
  EXPECT_EQ(DWORD(datagram.size()), 12 + Tea::CipherLength(30 + 30));
  // The first bytes stay in clear: a zero, then Alice's main and sub version, 3 and 1.
  EXPECT_EQ(datagram[0], '\0');
  EXPECT_EQ(datagram[1], '\x03');
  EXPECT_EQ(datagram[2], '\x01');
  const BYTE mask = BYTE(datagram[3]);
  // The destination is stored high byte first, each byte inverted and then combined with the mask
  // from byte 3. With a mask of F0, for example, 01 becomes FE ^ F0 = 0E. The outer cast drops the
  // high bits that ~ sets when the byte is widened to int.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(BYTE(datagram[8 + i]), BYTE(~BYTE(i + 1) ^ mask));  // 01 02 03 04

  DWORD from = 0;
  WORD cmd = 0;
  WORD seq = 0;
  ASSERT_TRUE(
      m_bob.Decode(reinterpret_cast<const BYTE*>(datagram.constData()), DWORD(datagram.size()), from, cmd, seq));
  EXPECT_EQ(from, kAlice);
  EXPECT_EQ(cmd, 10);
  EXPECT_EQ(seq, 100);

  ComPtr<IProtocolParseBase> reader;
  ASSERT_EQ(CreateLongCnnBodyCoder(LongCnnBody::ConnectorContext, BodyRole::Receiving, reader.Put()), S_OK);
  ComPtr<IBaseData> body;
  // DecodeBody takes no datagram: it works on what the last successful Decode left in the codec,
  // so the order of the two calls matters.
  ASSERT_TRUE(m_bob.DecodeBody(reader.get(), body.Put()));
  DWORD session = 0;
  DWORD dateTime = 0;
  BYTE main = 0;
  EXPECT_EQ(body->GetDword(u"dwSessionId", &session), S_OK);
  EXPECT_EQ(session, 77u);
  EXPECT_EQ(body->GetDword(u"dwDateTime", &dateTime), S_OK);
  // Equal to the second, because the manual clock is not advanced between SetUp and the encoding.
  EXPECT_EQ(dateTime, 1700000000u);
  EXPECT_EQ(body->GetByte(u"cMainVer", &main), S_OK);
  EXPECT_EQ(main, 3);

  // Without a coder the raw body is handed out.
  ComPtr<IBaseData> raw;
  // A second call on the same datagram, so reading the body once does not use it up.
  ASSERT_TRUE(m_bob.DecodeBody(nullptr, raw.Put()));
  CBuffer bodyBytes;
  EXPECT_TRUE(BaseData::GetMem(raw.get(), u"bufBodyBuf", bodyBytes));
  EXPECT_EQ(bodyBytes.GetSize(), 30u);
  // Starts at 1 so that the expected 0 must have been written by the call.
  WORD face = 1;
  EXPECT_EQ(raw->GetWord(u"wFace", &face), S_OK);
  EXPECT_EQ(face, 0);
}

TEST_F(DatagramTest, EachEncodingMasksTheHeaderAnew) {
  const QByteArray first = aliceToBob();
  bool differs = false;
  // The same command and sequence are used each time, so the clear header can differ only through
  // its mask. A new mask may equal the old one by chance, hence up to four tries.
  for (int i = 0; i < 4 && !differs; ++i) differs = aliceToBob().left(12) != first.left(12);
  EXPECT_TRUE(differs);
  // The mask travels in the datagram, so later encodings do not spoil an earlier one.
  EXPECT_TRUE(bobDecodes(first));
}

TEST_F(DatagramTest, RefusesWhatIsNotForThisClient) {
  const QByteArray datagram = aliceToBob();
  // Twelve bytes are the clear header alone, with no encrypted part behind it.
  EXPECT_FALSE(bobDecodes(datagram.left(12)));
  // Eight bytes are one cipher block, so the rest still has a whole number of blocks and must be
  // refused for its contents, not for an odd length.
  EXPECT_FALSE(bobDecodes(datagram.left(datagram.size() - 8)));
  QByteArray noVersion = datagram;
  // Byte 1 is the sender's main version, and 0 is not accepted there.
  noVersion[1] = '\0';
  EXPECT_FALSE(bobDecodes(noVersion));

  ComPtr<IBuffer> toAlice;
  // A well-formed datagram addressed to Alice herself, so Bob can refuse it only for its
  // destination.
  ASSERT_TRUE(m_alice.Encode(10, 1, kAlice, ContextBody().get(), ContextCoder().get(), toAlice.Put()));
  EXPECT_FALSE(bobDecodes(Bytes(toAlice.get())));

  // The inner digest binds the datagram to the session key as well.
  (void)m_bob.SetOption(Options(kBob, 2, 9, QByteArray(16, '\x11')).get());
  EXPECT_FALSE(bobDecodes(datagram));
  (void)m_alice.SetOption(Options(kAlice, 3, 1, QByteArray(16, '\x11')).get());
  // A new datagram is needed here, as the earlier one was made without a key. It decodes once both
  // sides hold the same key.
  EXPECT_TRUE(bobDecodes(aliceToBob()));
}

TEST_F(DatagramTest, OptionsAreKeptAsTaken) {
  CServerDatagramCodec codec;
  ComPtr<IBaseData> options;
  // A codec without options hands out empty data and not an error.
  ASSERT_EQ(codec.GetOption(options.Put()), S_OK);
  INT count = -1;
  EXPECT_EQ(options->GetCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  ComPtr<IBaseData> partial;
  ASSERT_TRUE(BaseData::CreateData(partial.Put()));
  partial->SetDword(u"dwUin", 5);
  EXPECT_EQ(codec.SetOption(partial.get()), S_OK);
  ASSERT_EQ(codec.GetOption(options.Put()), S_OK);
  DWORD uin = 0;
  EXPECT_EQ(options->GetDword(u"dwUin", &uin), S_OK);
  EXPECT_EQ(uin, 5u);
  // The version was not in the options, and it is reported as missing and not filled in with a
  // default.
  EXPECT_EQ(options->IsType(u"cMainVer", BVT_NONE), S_OK);

  ComPtr<IBuffer> datagram;
  EXPECT_FALSE(codec.Encode(10, 1, kBob, nullptr, ContextCoder().get(), datagram.Put()));  // the body is missing
  // A failed encoding must leave the caller's pointer empty, which is what aliceToBob tests for.
  EXPECT_FALSE(datagram);
}

// Laid out by hand from the format: sender 20002, destination 10001, mask byte 5b, no session
// key, command 10, sequence 100, server time 1700000000 and a context body of session 77.
TEST(Datagram, ReadsADatagramLaidOutByHand) {
  // Fixed bytes catch a mistake made alike in Encode and Decode, which a round trip would cancel
  // out.
  const QByteArray datagram = QByteArray::fromHex(
      "0003015ba4a4ea86a4a483b5b36cf522a1b105010058b1a086e60827c30dd1c94c0b3d1820dc9304af4620b277b841c27392d2"
      "2987f9a75d03980543722a3aa79f92b75364ff1ba7cf66648c8d2557f325a152da");
  CServerDatagramCodec codec;
  (void)codec.SetOption(Options(kAlice, 1, 0).get());
  DWORD from = 0;
  WORD cmd = 0;
  WORD seq = 0;
  ASSERT_TRUE(
      codec.Decode(reinterpret_cast<const BYTE*>(datagram.constData()), DWORD(datagram.size()), from, cmd, seq));
  EXPECT_EQ(from, 20002u);
  EXPECT_EQ(cmd, 10);
  EXPECT_EQ(seq, 100);
  ComPtr<IProtocolParseBase> reader;
  ASSERT_EQ(CreateLongCnnBodyCoder(LongCnnBody::ConnectorContext, BodyRole::Receiving, reader.Put()), S_OK);
  ComPtr<IBaseData> body;
  // As in the round trip, the body is read from what Decode kept, so it proves that the encrypted
  // part was opened properly and not just the header.
  ASSERT_TRUE(codec.DecodeBody(reader.get(), body.Put()));
  DWORD session = 0;
  DWORD dateTime = 0;
  EXPECT_EQ(body->GetDword(u"dwSessionId", &session), S_OK);
  EXPECT_EQ(session, 77u);
  EXPECT_EQ(body->GetDword(u"dwDateTime", &dateTime), S_OK);
  EXPECT_EQ(dateTime, 1700000000u);
}

}  // namespace
