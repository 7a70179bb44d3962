// Request bytes from the field tables, replies under the reply convention, and counts that do
// not fit their width.
#include <gtest/gtest.h>

#include <optional>

#include <QByteArray>

#include "shared/base_data.h"
#include "shared/buffer.h"
#include "stock_packets.h"

using namespace stock;

namespace {

ComPtr<IBaseData> NewObject() {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  return data;
}

template <typename Packet>
ComPtr<IProtocolParseBase> Make() {
  ComPtr<IProtocolParseBase> packet;
  EXPECT_EQ(CPacketFieldCoder::Create<Packet>(packet.Put()), S_OK);
  return packet;
}

// The body, or nothing when the encode fails.
std::optional<QByteArray> Encode(IProtocolParseBase* packet, IBaseData* request) {
  ComPtr<IBuffer> body;
  if (FAILED(packet->Encode(request, body.Put()))) return std::nullopt;
  BYTE* bytes = nullptr;
  DWORD size = 0;
  EXPECT_EQ(body->GetData(&bytes), S_OK);
  EXPECT_EQ(body->GetSize(&size), S_OK);
  // Copies the bytes, because `body` releases its buffer on return.
  return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
}

// Turns a refused body into null, which the tests tell apart from an object without fields.
ComPtr<IBaseData> Decode(IProtocolParseBase* packet, const QByteArray& body) {
  CBuffer buffer(body.constData(), DWORD(body.size()));
  ComPtr<IBaseData> reply;
  if (FAILED(packet->Decode(buffer.GetBuffer(), reply.Put(), nullptr))) return nullptr;
  return reply;
}

int FieldCount(IBaseData* data) {
  // Starts at -1 so that a failed count cannot pass for an empty object.
  INT count = -1;
  EXPECT_EQ(data->GetCount(&count), S_OK);
  return count;
}

TEST(StockPackets, TunnelRequestCodesTheTicketAndAddress) {
  ComPtr<IProtocolParseBase> packet = Make<CCreateTunnelPacket>();
  ComPtr<IBaseData> request = NewObject();
  ASSERT_EQ(request->SetStr(u"bsTicket", u"AB中"), S_OK);
  // The ticket alone is not enough: a missing field fails the whole encode instead of going out as
  // zero.
  EXPECT_EQ(Encode(packet.get(), request.get()), std::nullopt);  // no address
  ASSERT_EQ(request->SetDword(u"dwClientIP", 0x7F000001), S_OK);
  // "AB" takes two bytes, the Chinese character three in UTF-8 and the terminator one; 0x7F000001
  // follows as 7F 00 00 01, ten bytes in all. The length is given because the literal holds zeros.
  EXPECT_EQ(Encode(packet.get(), request.get()), QByteArray("AB\xE4\xB8\xAD\0\x7F\0\0\x01", 10));
  EXPECT_EQ(Encode(Make<CHeartbeatPacket>().get(), NewObject().get()), QByteArray());
}

TEST(StockPackets, TunnelRepliesFollowTheReplyConvention) {
  struct Case {
    QByteArray body;
    std::optional<DWORD> code;  // none: the decode fails
    const char16_t* message;
    std::optional<WORD> heartbeat;
  };
  // In the first body four zeros are the code, the fifth ends an empty text and 00 3C is 60. The
  // refused bodies stop after one byte of the interval, before any text, and halfway through the
  // code. "busy" is a separate literal because its "b" would otherwise be read as part of the hex
  // escape.
  const Case cases[] = {
      {QByteArray("\0\0\0\0\0\0\x3C", 7), 0, u"", 60},
      {QByteArray("\0\0\0\0ok\0\0\x3C\xEE", 10), 0, u"ok", 60},  // trailing bytes are ignored
      {QByteArray("\0\0\0\xCC\0", 5), 204, u"", std::nullopt},
      {QByteArray("\0\0\0\xCE"
                  "busy",
                  8),
       206, u"busy", std::nullopt},  // the text runs to the end
      {QByteArray("\0\0\0\0\0\0", 6), std::nullopt, nullptr, std::nullopt},
      {QByteArray("\0\0\0\xCC", 4), std::nullopt, nullptr, std::nullopt},
      {QByteArray("\0\0", 2), std::nullopt, nullptr, std::nullopt},
  };
  // One packet decodes all the bodies in turn, so an interval left over from an earlier reply
  // would show up in the field count of the 204 case.
  ComPtr<IProtocolParseBase> packet = Make<CCreateTunnelPacket>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.toHex(' ').toStdString());
    ComPtr<IBaseData> reply = Decode(packet.get(), c.body);
    ASSERT_EQ(reply != nullptr, c.code.has_value());
    if (!reply) continue;
    DWORD code = 0;
    ASSERT_EQ(reply->GetDword(u"dwRetCode", &code), S_OK);
    EXPECT_EQ(code, *c.code);
    BSTR message = nullptr;
    ASSERT_EQ(reply->GetStr(u"strRetMsg", &message), S_OK);
    EXPECT_EQ(std::u16string(message), c.message);
    SysFreeString(message);
    WORD heartbeat = 0;
    EXPECT_EQ(SUCCEEDED(reply->GetWord(u"wHeartbeatInterval", &heartbeat)), c.heartbeat.has_value());
    // Code, text and interval make three. With a code other than 0 the interval must be absent,
    // not present as zero.
    EXPECT_EQ(FieldCount(reply.get()), c.heartbeat ? 3 : 2);
    if (c.heartbeat) {
      EXPECT_EQ(heartbeat, *c.heartbeat);
    }
  }
}

TEST(StockPackets, TheHeartbeatReplyIsEmpty) {
  ComPtr<IProtocolParseBase> packet = Make<CHeartbeatPacket>();
  ComPtr<IBaseData> reply = Decode(packet.get(), QByteArray());
  ASSERT_NE(reply, nullptr) << "the stock servers answer a heartbeat with an empty body";
  EXPECT_EQ(FieldCount(reply.get()), 0);
}

TEST(StockPackets, TheOwnStockPushDecodesAnyBodyAndIsNeverSent) {
  ComPtr<IProtocolParseBase> packet = Make<CSelfStockChangedPacket>();
  // Three bytes could not hold a "dwRetCode", yet they decode, because this packet derives
  // straight from CPacketFieldCoder and skips the reply convention.
  for (const QByteArray& body : {QByteArray(), QByteArray("\x01\x02\x03", 3)}) {
    ComPtr<IBaseData> reply = Decode(packet.get(), body);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(FieldCount(reply.get()), 0);
  }
  // DescribeRequest only reports the misuse and describes no field, so the encode succeeds with an
  // empty body instead of failing.
  EXPECT_EQ(Encode(packet.get(), NewObject().get()), QByteArray());
}

// A list of dwords and a buffer, both counted in one byte, as the longer Stock requests are.
class OneByteCountsPacket final : public CStockPacket {
 protected:
  // Lays out a count byte, four bytes for each element, a second count byte and then the raw
  // buffer.
  void DescribeRequestFields() override {
    EncodeBeginArray(u"arrIndexes", 1, FALSE);
    EncodeArrayElement(BVT_DWORD);
    EncodeEndArray();
    EncodeMemCounted(u"bufTail", 1);
  }
};

TEST(StockPackets, CountsPastTheirWidthAreRefusedNotCut) {
  struct Case {
    int elements;
    int bytes;
    bool sent;
  };
  // 255 is the largest count one byte holds. 256 cut to a byte would read as 0 and make the server
  // misread what follows, so the encode must fail; array and buffer are each tried alone.
  const Case cases[] = {{0, 0, true}, {255, 255, true}, {256, 0, false}, {0, 256, false}};
  ComPtr<IProtocolParseBase> packet = Make<OneByteCountsPacket>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.elements << " elements, " << c.bytes << " bytes");
    ComPtr<IBaseData> request = NewObject();
    ComPtr<IBaseArray> indexes;
    ASSERT_EQ(request->CreateArray(u"arrIndexes", indexes.Put()), S_OK);
    for (int i = 0; i < c.elements; ++i) ASSERT_EQ(indexes->AddDword(DWORD(i)), S_OK);
    CBuffer tail(DWORD(c.bytes));
    ASSERT_EQ(request->SetMem(u"bufTail", tail.GetBuffer()), S_OK);
    const std::optional<QByteArray> body = Encode(packet.get(), request.get());
    ASSERT_EQ(body.has_value(), c.sent);
    if (!body) continue;
    // With 255 of each this is 1 + 1020 + 1 + 255 = 1277 bytes, and the buffer's count sits at
    // offset 1021.
    ASSERT_EQ(body->size(), 1 + 4 * c.elements + 1 + c.bytes);
    EXPECT_EQ(uint8_t(body->at(0)), c.elements);
    EXPECT_EQ(uint8_t(body->at(1 + 4 * c.elements)), c.bytes);
  }
}

}  // namespace
