/*
 * Checks the long-connection body coders against fixed bytes, then the extension records that
 * travel in a body's context data. The table kBodies pairs a function that fills a data object
 * with the hex it must code to, and the first tests run every entry through coders in the sending
 * and receiving roles. Later tests alter the handshake entries to reach missing fields, cut bodies
 * and empty contexts. The last two call the record builder and reader directly, without a body
 * around them.
 */
#include <gtest/gtest.h>

#include "body_test_support.h"
#include "codec/context_extensions.h"
#include "codec/long_cnn_bodies.h"
#include "network/net_helper.h"
#include "port/bstr.h"

namespace {

using namespace peerway;
using namespace body_test;
using namespace Qt::StringLiterals;

ComPtr<IProtocolParseBase> Coder(LongCnnBody kind, BodyRole role) {
  ComPtr<IProtocolParseBase> coder;
  // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot be
  // used in a function that returns one.
  EXPECT_EQ(CreateLongCnnBodyCoder(kind, role, coder.Put()), S_OK);
  return coder;
}

const QByteArray kGuid = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
const QByteArray kKey = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
// Includes the two-byte length 0010, that is 16, because the bodies below all write the GUID that
// way.
constexpr char kGuidHex[] = "0010000102030405060708090a0b0c0d0e0f";
// Has no length in front: some bodies write the key's length in one byte (10), others in two
// (0010), so each entry adds its own.
constexpr char kKeyHex[] = "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf";

ComPtr<IBaseData> Handshake() {
  return MakeData({{u"buf16AppGuid", Mem{kGuid}},
                   {u"wLongCnnVer", WORD(201)},
                   {u"wRestrictedNetProtocol", WORD(3)},
                   {u"dwSessionId", DWORD(0x01020304)},
                   {u"bufCLTempKey", Mem{kKey}},
                   {u"dwInetWANIP", UtilNetWorkHelper::StringToIP(u"127.0.0.1"_s)},
                   {u"wWANPort", WORD(8000)},
                   {u"dwInetLANIP", UtilNetWorkHelper::StringToIP(u"192.168.1.20"_s)},
                   {u"wLANPort", WORD(8001)},
                   {u"cRestrictedChannelType", BYTE(2)},
                   {u"wNetworkType", WORD(3)},
                   {u"wSubCmd", WORD(0)},
                   {u"bufwContextData", Mem{QByteArray::fromHex("010003aabbcc")}},
                   {u"bufwReservedField", Mem{}}});
}

// `fill` is a plain function pointer, which lambdas without captures convert to. Each call builds
// a fresh object, so no test sees another's changes.
struct BodyCase {
  LongCnnBody kind;
  ComPtr<IBaseData> (*fill)();
  QByteArray hex;
};

// Later tests take the request from index 0 and the reply from index 1, so new entries belong
// after those two.
const BodyCase kBodies[] = {
    {LongCnnBody::HandshakeRequest, Handshake,
     QByteArray(kGuidHex) +
         "00c9"
         "0003"
         "01020304"
         "10" +
         kKeyHex +
         "7f000001"
         "1f40"
         "c0a80114"
         "1f41"
         "02"
         "0003"
         "0000"
         "0006010003aabbcc"
         "0000"},
    // The reply's temporary key has a 2-byte length.
    {LongCnnBody::HandshakeReply, Handshake,
     QByteArray(kGuidHex) +
         "00c9"
         "0003"
         "01020304"
         "0010" +
         kKeyHex +
         "7f000001"
         "1f40"
         "c0a80114"
         "1f41"
         "02"
         "0003"
         "0000"
         "0006010003aabbcc"
         "0000"},
    {LongCnnBody::HandshakeCancel,
     [] {
       // The two type constants appear as 0001 and 0002. The reason "no" is coded as its length
       // 0002 and the bytes 6e6f.
       return MakeData({{u"buf16AppGuid", Mem{kGuid}},
                        {u"wLongCnnVer", WORD(201)},
                        {u"dwSessionId", DWORD(0x01020304)},
                        {u"wCharacterType", LongCnnCmd::kResponderRefuses},
                        {u"wCancelType", LongCnnCmd::kCancelRefusal},
                        {u"bufwCancelReason", Mem{"no"}},
                        {u"wSubCmd", WORD(0)},
                        {u"bufwContextData", Mem{}}});
     },
     QByteArray(kGuidHex) + "00c9"
                            "01020304"
                            "0001"
                            "0002"
                            "00026e6f"
                            "0000"
                            "0000"},
    {LongCnnBody::ConnectorInfo,
     [] {
       // Carries no addresses or ports, unlike the handshakes. The context 0201 is too short for a
       // record's tag and two-byte length, yet it must travel and read back unchanged.
       return MakeData({{u"buf16AppGuid", Mem{kGuid}},
                        {u"wLongCnnVer", WORD(201)},
                        {u"wRestrictedNetProtocol", WORD(3)},
                        {u"dwSessionId", DWORD(0x01020304)},
                        {u"bufCLTempKey", Mem{kKey}},
                        {u"wSubCmd", WORD(0)},
                        {u"bufwContextData", Mem{QByteArray::fromHex("0201")}},
                        {u"bufwReservedField", Mem{}}});
     },
     QByteArray(kGuidHex) +
         "00c9"
         "0003"
         "01020304"
         "0010" +
         kKeyHex +
         "0000"
         "00020201"
         "0000"},
    {LongCnnBody::SyncRequest,
     [] {
       // Here the reserved field comes before the GUID, so the body starts with its empty length
       // 0000; in the handshakes it comes last.
       return MakeData({{u"bufwReservedField", Mem{}},
                        {u"buf16AppGuid", Mem{kGuid}},
                        {u"wLongCnnVer", WORD(201)},
                        {u"dwSessionId", DWORD(0x01020304)},
                        {u"dwSyncId", DWORD(0x00ABCDEF)}});
     },
     QByteArray("0000") + kGuidHex +
         "00c9"
         "01020304"
         "00abcdef"},
    // The relay address is a big-endian number: 1.2.3.4 travels as 04 03 02 01.
    {LongCnnBody::UseRelayServer,
     [] {
       // The key's length takes one byte here, as in the handshake request. Port 5017 becomes
       // 1399.
       return MakeData({{u"buf16AppGuid", Mem{kGuid}},
                        {u"cRelayServerType", BYTE(2)},
                        {u"dwSessionId", DWORD(0x01020304)},
                        {u"bActive", BYTE(1)},
                        {u"dwRelayServerIP", UtilNetWorkHelper::StringToIP(u"1.2.3.4"_s)},
                        {u"wRelayServerPort", WORD(5017)},
                        {u"dwRelayServerRoomNumber", DWORD(0x11223344)},
                        {u"buf16byteRoomKey", Mem{kKey}},
                        {u"cOrdered", BYTE(1)}});
     },
     QByteArray(kGuidHex) +
         "02"
         "01020304"
         "01"
         "04030201"
         "1399"
         "11223344"
         "10" +
         kKeyHex + "01"},
    {LongCnnBody::ConnectorContext,
     [] {
       // Ends with the context data, with no reserved field after it: 0002 is the length of the
       // bytes 0080.
       return MakeData({{u"buf16AppGuid", Mem{kGuid}},
                        {u"wLongCnnVer", WORD(201)},
                        {u"dwSessionId", DWORD(0x01020304)},
                        {u"wSubCmd", WORD(8)},
                        {u"bufwContextData", Mem{QByteArray::fromHex("0080")}}});
     },
     QByteArray(kGuidHex) + "00c9"
                            "01020304"
                            "0008"
                            "00020080"},
};

// Each body codes byte for byte as laid out, and the peer's decoding of it codes the same
// bytes again.
TEST(LongCnnBodies, CodeByteForByteAndReadBack) {
  for (const BodyCase& c : kBodies) {
    SCOPED_TRACE(int(c.kind));
    const auto sender = Coder(c.kind, BodyRole::Sending);
    EXPECT_EQ(EncodeHex(sender.get(), c.fill().get()), c.hex);
    // Decoding starts from the expected hex, not from the bytes just coded, so a coding error does
    // not spill over into this half of the check.
    const auto received = DecodeHex(Coder(c.kind, BodyRole::Receiving).get(), c.hex.constData());
    ASSERT_TRUE(received);
    // Coding the decoded object again covers all its fields at once: one that was lost or misread
    // would change the bytes or make the coder refuse.
    EXPECT_EQ(EncodeHex(sender.get(), received.get()), c.hex);
  }
}

TEST(LongCnnBodies, ReceivingKindsCodeNothingAndSendingKindsReadTheAcknowledgement) {
  for (const BodyCase& c : kBodies) {
    if (c.kind == LongCnnBody::ConnectorContext) continue;  // travels both ways
    SCOPED_TRACE(int(c.kind));
    // The empty string means success with an empty body; a refusal would give "!".
    EXPECT_EQ(EncodeHex(Coder(c.kind, BodyRole::Receiving).get(), c.fill().get()), "");
    // An acknowledgement is a four-byte return code, here 5, followed by the message "ok" (6f6b)
    // and a zero terminator.
    const auto ack = DecodeHex(Coder(c.kind, BodyRole::Sending).get(),
                               "00000005"
                               "6f6b00");
    ASSERT_TRUE(ack);
    DWORD code = 0;
    QString message;
    EXPECT_EQ(ack->GetDword(u"dwRetCode", &code), S_OK);
    EXPECT_EQ(code, 5u);
    EXPECT_TRUE(BaseData::GetStr(ack.get(), u"strRetMsg", message));
    EXPECT_EQ(message, u"ok"_s);
  }
}

TEST(LongCnnBodies, DecodedHandshakesCarryTheirExtensionsAndTheSendersVersion) {
  const QByteArray request = kBodies[0].hex;
  // The decoded version is main times 100 plus sub: 3 and 7 give 307.
  const auto header = MakeData({{u"dwFromUin", DWORD(10001)}, {u"cMainVer", BYTE(3)}, {u"cSubVer", BYTE(7)}});
  for (const LongCnnBody kind : {LongCnnBody::HandshakeRequest, LongCnnBody::HandshakeReply}) {
    const QByteArray hex = kind == LongCnnBody::HandshakeRequest ? request : kBodies[1].hex;
    const auto handshake = DecodeHex(Coder(kind, BodyRole::Receiving).get(), hex.constData(), header.get());
    ASSERT_TRUE(handshake);
    WORD version = 0;
    EXPECT_EQ(handshake->GetWord(u"wVer", &version), S_OK);
    EXPECT_EQ(version, 307);
    ComPtr<IBaseData> extensions;
    ASSERT_EQ(handshake->GetData(u"dataContextData", extensions.Put()), S_OK);
    // The record's tag 01 becomes part of the field name, and only its three content bytes are
    // kept, without tag or length.
    EXPECT_EQ(MemOf(extensions.get(), u"buf01_LONGCNN_PROTOCOL_EXT"), QByteArray::fromHex("aabbcc"));
  }

  // Without a push header there is no version word; an empty context still gives an object.
  QByteArray empty = request;
  // Swaps the length 0006 and its six bytes for a zero length, which leaves the body complete but
  // its context empty.
  empty.replace("0006010003aabbcc", "0000");
  const auto handshake = DecodeHex(Coder(LongCnnBody::HandshakeRequest, BodyRole::Receiving).get(), empty.constData());
  ASSERT_TRUE(handshake);
  // BVT_NONE is how the data object reports a field that was never set.
  EXPECT_EQ(handshake->IsType(u"wVer", BVT_NONE), S_OK);
  ComPtr<IBaseData> extensions;
  ASSERT_EQ(handshake->GetData(u"dataContextData", extensions.Put()), S_OK);
  // Starts at -1, so a GetCount that wrote nothing could not pass for a count of zero.
  INT count = -1;
  EXPECT_EQ(extensions->GetCount(&count), S_OK);
  EXPECT_EQ(count, 0);
}

TEST(LongCnnBodies, FieldFailuresEndTheWholeBody) {
  const auto request = Coder(LongCnnBody::HandshakeRequest, BodyRole::Sending);
  const auto handshake = Handshake();
  // The port lies in the middle of the body, so the coder must refuse the whole rather than return
  // the part before it.
  ASSERT_EQ(handshake->Remove(u"wLANPort", 0), S_OK);
  EXPECT_EQ(EncodeHex(request.get(), handshake.get()), "!");

  const auto receiving = Coder(LongCnnBody::HandshakeRequest, BodyRole::Receiving);
  const QByteArray whole = kBodies[0].hex;
  // Two hex digits are one byte, so only half of the closing two-byte length remains.
  EXPECT_FALSE(DecodeHex(receiving.get(), whole.left(whole.size() - 2).constData()));  // last prefix cut
  // The closing length now promises five bytes and none follow.
  EXPECT_FALSE(DecodeHex(receiving.get(), (whole.left(whole.size() - 4) + "0005").constData()));
  EXPECT_TRUE(DecodeHex(receiving.get(), (whole + "ffff").constData()));  // trailing bytes are left
}

// The message of an acknowledgement may end with the body instead of a terminator.
TEST(LongCnnBodies, AcknowledgementTextMayLackItsTerminator) {
  const auto ack = DecodeHex(Coder(LongCnnBody::SyncRequest, BodyRole::Sending).get(),
                             "00000000"
                             "6f6b");
  ASSERT_TRUE(ack);
  QString message;
  EXPECT_TRUE(BaseData::GetStr(ack.get(), u"strRetMsg", message));
  EXPECT_EQ(message, u"ok"_s);
  // Three bytes cannot hold the four-byte return code, so here the decoding fails as a whole.
  EXPECT_FALSE(DecodeHex(Coder(LongCnnBody::SyncRequest, BodyRole::Sending).get(), "000000"));
}

TEST(ContextExtensions, RecordsInTagOrderWithoutEmptyOnes) {
  // The fields are given as 07, 254, 01 on purpose: the records must come out by tag, 01 and then
  // 254 (fe), and the empty 07 must leave none.
  const auto extensions = MakeData({{u"buf07_LONGCNN_PROTOCOL_EXT", Mem{}},
                                    {u"buf254_LONGCNN_PROTOCOL_EXT", Mem{QByteArray::fromHex("11")}},
                                    {u"buf01_LONGCNN_PROTOCOL_EXT", Mem{QByteArray::fromHex("aabbcc")}}});
  CBuffer records;
  ASSERT_TRUE(BuildContextExtensions(extensions.get(), records));
  EXPECT_EQ(records.ToByteArray().toHex(),
            "010003aabbcc"
            "fe000111");
  CBuffer none;
  // A null object is valid input and means no extensions: the call succeeds and the buffer stays
  // empty.
  EXPECT_TRUE(BuildContextExtensions(nullptr, none));
  EXPECT_TRUE(none.IsEmpty());
  // The tag is padded to at least two digits, so 0 gives "00", while 254 keeps its three.
  EXPECT_EQ(ContextExtensionKey(0), u"buf00_LONGCNN_PROTOCOL_EXT"_s);
}

TEST(ContextExtensions, ReadingStopsAtAnOversizedOrCutRecord) {
  struct Case {
    QByteArray records;
    QByteArray second;  // extension 02 as read, "missing" when none
  };
  // Each case starts with the same good record 01 and varies the second. The first is whole. The
  // second states 0401, that is 1025 bytes, and has them all, so its size alone stops the reading.
  // The third promises five bytes but has two, and the fourth ends after one byte of its length.
  const Case cases[] = {
      {QByteArray::fromHex("010003aabbcc"
                           "020001ee"),
       QByteArray::fromHex("ee")},
      {QByteArray::fromHex("010003aabbcc"
                           "020401") +
           QByteArray(1025, 'x'),
       "missing"},
      {QByteArray::fromHex("010003aabbcc"
                           "020005eeee"),
       "missing"},
      {QByteArray::fromHex("010003aabbcc"
                           "0200"),
       "missing"},
  };
  for (const Case& c : cases) {
    ComPtr<IBaseData> extensions;
    // A bad record is no error for the caller: the result is still S_OK, and the extensions read
    // before it, here 01, are kept.
    ASSERT_EQ(ReadContextExtensions(reinterpret_cast<const BYTE*>(c.records.constData()), DWORD(c.records.size()),
                                    extensions.Put()),
              S_OK);
    EXPECT_EQ(MemOf(extensions.get(), u"buf01_LONGCNN_PROTOCOL_EXT"), QByteArray::fromHex("aabbcc"));
    EXPECT_EQ(MemOf(extensions.get(), u"buf02_LONGCNN_PROTOCOL_EXT"), c.second);
  }
}

}  // namespace
