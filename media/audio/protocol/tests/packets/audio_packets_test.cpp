/*
 * Checks the requests and the push reading by their bytes, with no connection involved. A built
 * request goes through Body, which runs a packet's field coder over it, and the result is compared
 * with a body written out in hex. For the other direction Push assembles an incoming packet's data
 * around a given body, and ReadAudioPush either reads it back or returns nothing. Values outside
 * the body, such as the key and the plain flag, are read from the request itself.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "media/media_commands.h"
#include "packets/audio_packets.h"
#include "packets/audio_requests.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace audio {
namespace {

const QByteArray kKey("0123456789ABCDEF", 16);

template <typename Packet>
QByteArray Body(IBaseData* request) {
  ComPtr<IProtocolParseBase> coder;
  EXPECT_EQ(CPacketFieldCoder::Create<Packet>(coder.Put()), S_OK);
  ComPtr<IBuffer> body;
  // The marker keeps a failed encoding apart from an empty body, which is the right result for the
  // keep-alive packet.
  if (FAILED(coder->Encode(request, body.Put())) || !body) return QByteArray("<failed>");
  CBuffer bytes;
  bytes = body.get();
  return bytes.ToByteArray();
}

ComPtr<IBaseData> Push(WORD subCommand, DWORD from, const QByteArray& body) {
  ComPtr<IBaseData> push;
  EXPECT_TRUE(BaseData::CreateData(push.Put()));
  push->SetWord(u"wCsCmdNo:", MediaProtocol::kMediaCommand);
  push->SetWord(u"wSubCmdNo:", subCommand);
  push->SetWord(u"wCsSenderSeq", 4);
  push->SetDword(u"dwFromUin", from);
  CBuffer bytes(body.constData(), DWORD(body.size()));
  push->SetMem(u"bufBodyBuf", bytes.GetBuffer());
  return push;
}

TEST(AudioLoginRequest, AThreeLetterTicketMakesTheFifteenByteBody) {
  ComPtr<IBaseData> request;
  ASSERT_EQ(BuildLoginRequest(7, 9, QStringLiteral("abc"), kKey, 0x01020304, request.Put()), S_OK);
  // Numbers go out high byte first: 4 bytes of room, 4 of sub-room, the ticket length, 3 ticket
  // bytes, then 1 and 2 more make 15.
  EXPECT_EQ(Body<CAudioLoginPacket>(request.get()), QByteArray::fromHex("00000007 00000009 03 616263 00 0001"));

  // Enciphered with the drawn key, addressed to the key offsets so that the server can rebuild it.
  BOOL plain = TRUE;
  DWORD toUin = 0;
  CBuffer key;
  EXPECT_EQ(request->GetBool(u"bCsCmdNoCyrpt", &plain), S_OK);
  EXPECT_FALSE(plain);
  EXPECT_EQ(request->GetDword(u"dwToUin", &toUin), S_OK);
  EXPECT_EQ(toUin, 0x01020304u);
  ASSERT_TRUE(BaseData::GetMem(request.get(), u"bufCsCmdCryptKey", key));
  EXPECT_EQ(key.ToByteArray(), kKey);
}

TEST(AudioLoginRequest, TheTicketLengthCountsUtf8BytesAndStopsAt255) {
  struct Case {
    const char* name;
    QString ticket;
    HRESULT result;
    int lengthByte;
  };
  const Case cases[] = {
      {"two Chinese characters are six bytes", QString::fromUtf8("票据"), S_OK, 6},
      {"255 ASCII bytes fit", QString(255, u'x'), S_OK, 255},
      {"256 ASCII bytes do not", QString(256, u'x'), E_INVALIDARG, 0},
      {"128 two-byte characters are 256 bytes", QString(128, QChar(0x00E9)), E_INVALIDARG, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IBaseData> request;
    ASSERT_EQ(BuildLoginRequest(1, 2, c.ticket, kKey, 0, request.Put()), c.result);
    // A refused ticket must also leave the request pointer null; there is no body to look at then.
    if (FAILED(c.result)) {
      EXPECT_FALSE(request);
      continue;
    }
    const QByteArray body = Body<CAudioLoginPacket>(request.get());
    // The length byte follows the two four-byte numbers, hence index 8. Without the cast a signed
    // char would turn 255 into -1.
    EXPECT_EQ(BYTE(body[8]), c.lengthByte);
    EXPECT_EQ(body.mid(9, c.lengthByte), c.ticket.toUtf8());
  }
}

TEST(AudioLoginRequest, AKeyOfAnotherLengthIsRefused) {
  ComPtr<IBaseData> request;
  // One byte short of the sixteen that kKey holds.
  EXPECT_EQ(BuildLoginRequest(1, 2, QStringLiteral("t"), kKey.left(15), 0, request.Put()), E_INVALIDARG);
}

TEST(AudioDataRequest, BodiesOfEachContentType) {
  struct Case {
    const char* name;
    BYTE type;
    QByteArray data;
    QByteArray body;  // empty: refused
  };
  // Every row is built with seq 0 and time 1. The fields alone take 4 + 4 + 1 + 4 + 4 + 2 = 19
  // bytes, and the last two hold the data length, so 65,536 bytes are one too many for it.
  const Case cases[] = {
      {"music start has no data: 19 bytes",
       MediaProtocol::kMusicStart,
       {},
       QByteArray::fromHex("00000007 00000009 FA 00000000 00000001 0000")},
      {"a voice chunk", MediaProtocol::kVoiceContent, "xyz",
       QByteArray::fromHex("00000007 00000009 01 00000000 00000001 0003 78797A")},
      {"content type 2 is not sent", 2, "xyz", {}},
      {"more than a word of data", MediaProtocol::kMusicChunk, QByteArray(65536, 'm'), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IBaseData> request;
    const HRESULT built = BuildDataRequest(7, 9, c.type, 0, 1, c.data, request.Put());
    // Empty can stand for refused because an accepted body has at least its 19 bytes of fields.
    if (c.body.isEmpty()) {
      EXPECT_EQ(built, E_INVALIDARG);
      continue;
    }
    ASSERT_EQ(built, S_OK);
    EXPECT_EQ(Body<CAudioSendPacket>(request.get()), c.body);
  }
}

// A missing out-pointer is refused before anything is built into it.
TEST(AudioRequests, WithoutAPlaceForTheRequestNothingIsBuilt) {
  EXPECT_EQ(BuildLoginRequest(1, 2, QStringLiteral("t"), kKey, 0, nullptr), E_POINTER);
  EXPECT_EQ(BuildDataRequest(1, 2, MediaProtocol::kVoiceContent, 3, 4, "v", nullptr), E_POINTER);
  EXPECT_EQ(BuildKeepAliveRequest(nullptr), E_POINTER);
}

TEST(AudioDataRequest, DataAndKeepAliveGoPlainAndAreNeverRepeated) {
  ComPtr<IBaseData> data;
  ComPtr<IBaseData> keepAlive;
  ASSERT_EQ(BuildDataRequest(1, 2, MediaProtocol::kVoiceContent, 3, 4, "v", data.Put()), S_OK);
  ASSERT_EQ(BuildKeepAliveRequest(keepAlive.Put()), S_OK);
  for (IBaseData* request : {data.get(), keepAlive.get()}) {
    // Both start at values the test doesn't expect, so a getter that leaves them untouched can't
    // pass for a right answer.
    BOOL plain = FALSE;
    BYTE retries = 9;
    EXPECT_EQ(request->GetBool(u"bCsCmdNoCyrpt", &plain), S_OK);
    EXPECT_TRUE(plain);
    EXPECT_EQ(request->GetByte(u"CS_cRetryLimit", &retries), S_OK);
    EXPECT_EQ(retries, 0);
  }
  WORD command = 0;
  EXPECT_EQ(keepAlive->GetWord(u"wCsCmdNo:", &command), S_OK);
  EXPECT_EQ(command, MediaProtocol::kKeepAliveCommand);
  // The keep-alive has a command number but no body; a failed encoding would show up here as the
  // marker text.
  EXPECT_TRUE(Body<CKeepAlivePacket>(keepAlive.get()).isEmpty());
}

TEST(AudioPushReading, AWholePushReadsBackItsFields) {
  // In order: room 7, sub-room 9, content type FF, seq 2, time 4, length 3 and the bytes of "MP3".
  // The sender, 5001, isn't in the body but comes from the packet's dwFromUin.
  const QByteArray body = QByteArray::fromHex("00000007 00000009 FF 00000002 00000004 0003 4D5033");
  // The temporary pointer to the push is released at the end of this statement, so the fields
  // checked below must stand without it.
  const auto push = ReadAudioPush(MediaProtocol::kMediaCommand, Push(3, 5001, body).get());
  ASSERT_TRUE(push);
  EXPECT_EQ(push->fromUin, 5001u);
  EXPECT_EQ(push->room, 7u);
  EXPECT_EQ(push->subRoom, 9u);
  EXPECT_EQ(push->contentType, MediaProtocol::kMusicChunk);
  EXPECT_EQ(push->seq, 2u);
  EXPECT_EQ(push->time, 4u);
  EXPECT_EQ(push->data, QByteArray("MP3"));
}

TEST(AudioPushReading, BadPushesAreDropped) {
  // A good voice push of 22 bytes that the rows spoil one way each. Without its last byte it
  // announces 3 data bytes and holds 2; its first 10 bytes end one byte into seq, which starts at
  // offset 9. The last two rows keep the body whole, so only the command numbers can cause the
  // refusal.
  const QByteArray whole = QByteArray::fromHex("00000007 00000009 01 00000002 00000004 0003 616263");
  struct Case {
    const char* name;
    WORD command;
    WORD subCommand;
    QByteArray body;
  };
  const Case cases[] = {
      {"announces more data than it holds", MediaProtocol::kMediaCommand, 3, whole.chopped(1)},
      {"ends inside its fields", MediaProtocol::kMediaCommand, 3, whole.left(10)},
      {"an empty body", MediaProtocol::kMediaCommand, 3, {}},
      {"sub-command 2", MediaProtocol::kMediaCommand, 2, whole},
      {"another command", 0x3301, 3, whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ReadAudioPush(c.command, Push(c.subCommand, 5001, c.body).get()));
  }
}

}  // namespace
}  // namespace audio
