// The gift page's address protocol, the count box's filter, the send checks and the gift line.
#include <gtest/gtest.h>

#include "gift/gift_rules.h"
#include "gift_test_page.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace talkpane::gift;

namespace {

// Checks the rules behind the gift dialog with plain values, without a window or services. They
// cover the steps of a gift in order: reading id and price from a followed address, filtering the
// typed count, judging the send against the balance, and writing the line for the server's reply.
// Each table row states an input and the complete result expected of it.
TEST(GiftRulesTest, OnlyTheGiftPagesOwnAddressesPickAndSend) {
  const struct Case {
    QString address;
    bool cancel;
    bool send;
    std::optional<DWORD> gift;
    std::optional<DWORD> price;
  } cases[] = {
      {kGiftBoxPage + u"/gift#id=7&pri=30"_s, true, false, 7, 30},
      {kGiftBoxPage + u"/gift#id=8&pri=40&type=double"_s, true, true, 8, 40},
      {kGiftBoxPage + u"/gift#id=8"_s, true, false, {}, {}},
      {kGiftBoxPage + u"/gift#id=8&type=double"_s, true, true, {}, {}},
      {u"http://127.0.0.1:8080/other.html"_s, false, false, {}, {}},
      {u"http://evil.example/box/gift#id=1&pri=1&type=double"_s, false, false, {}, {}},
      {u"http://evil.example/?u=http://127.0.0.1:8080/box/gift#id=1&pri=1"_s, false, false, {}, {}},
      {u"http://127.0.0.1:9090/box/gift#id=1&pri=1"_s, false, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.toStdString());
    // Host and port must both match the gift page: port 9090 is ignored, and so is a foreign
    // address that merely quotes the page in its query. An address without a price is still
    // cancelled but yields neither id nor price.
    const GiftNavigation n = ReadGiftNavigation(c.address, kGiftBoxPage);
    EXPECT_EQ(n.cancel, c.cancel);
    EXPECT_EQ(n.send, c.send);
    EXPECT_EQ(n.giftId, c.gift);
    EXPECT_EQ(n.price, c.price);
  }
  EXPECT_FALSE(ReadGiftNavigation(kGiftBoxPage + u"/gift#id=7&pri=30&type=double"_s, QString()).send)
      << "without a gift page nothing sends";
}

TEST(GiftRulesTest, TheCountBoxKeepsOnlyALeadingNumber) {
  // A leading zero empties the text, and a long number is cut at 126 characters, as the 200 sevens
  // show.
  const std::pair<QString, QString> cases[] = {
      {u"0"_s, u""_s},      {u"a1"_s, u""_s},   {u"012"_s, u""_s},
      {u"12a3"_s, u"12"_s}, {u"99"_s, u"99"_s}, {QString(200, u'7'), QString(126, u'7')},
  };
  for (const auto& [typed, kept] : cases) EXPECT_EQ(KeepCountDigits(typed), kept) << typed.toStdString();
}

TEST(GiftRulesTest, SendChecksStopAtTheFirstFailure) {
  const QString noReceiver = u"提示：请选择一个送礼对象"_s;
  const QString badCount = u"提示：礼物数量非法，请重试"_s;
  const QString noGift = u"提示：请选择一个礼物"_s;
  const struct Case {
    bool receiver;
    QString count;
    DWORD gift;
    DWORD price;
    DWORD balance;
    QString tip;
    // Stays 0 whenever a tip is given, so a refused send carries no usable count.
    WORD sent;
  } cases[] = {
      {false, u""_s, kNoGift, kNoGift, 0, noReceiver, 0},
      {true, u""_s, 1, 30, 100, badCount, 0},
      {true, u"65536"_s, 1, 0, 100, badCount, 0},
      {true, u"99999999999999999999"_s, 1, 0, 100, badCount, 0},
      {true, u"3"_s, 1, kNoGift, 100, noGift, 0},
      {true, u"3"_s, kNoGift, 30, 100, noGift, 0},
      {true, u"4"_s, 1, 30, 100, u"提示：余额不足，您最多只能送3个礼物，请充值"_s, 0},
      {true, u"2"_s, 1, 0x80000001, 100, u"提示：余额不足，您最多只能送0个礼物，请充值"_s, 0},
      {true, u"4"_s, 1, 30, 120, u""_s, 4},
      {true, u"65535"_s, 1, 1, 0xFFFFFFFF, u""_s, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count.toStdString() + " x " + std::to_string(c.price));
    // The order is receiver, count, gift, balance: the first row fails in all of them and reports
    // only the receiver. A cost equal to the balance passes, as 4 x 30 = 120 does. The cost must
    // be computed in more than 32 bits: 2 x 0x80000001 would wrap to 2 and seem affordable.
    const GiftSendCheck check = CheckGiftSend(c.receiver, c.count, c.gift, c.price, c.balance);
    EXPECT_EQ(check.tip, c.tip);
    EXPECT_EQ(check.count, c.sent);
  }
}

TEST(GiftRulesTest, TheGiftLineNamesTheReplysNumbersUnsigned) {
  ComPtr<IBaseData> reply;
  ASSERT_TRUE(BaseData::CreateData(reply.Put()));
  (void)reply->SetDword(u"dwGroupId", 50001);
  (void)reply->SetDword(u"dwRoomId", 0);
  (void)reply->SetDword(u"dwGiftId", 7);
  (void)reply->SetWord(u"wGiftCount", 65535);
  (void)reply->SetDword(u"dwToUin", 3000000000u);
  // Signed printing would turn 3000000000 into -1294967296 and the 16-bit count 65535 into -1.
  EXPECT_EQ(SentGiftLine(reply.get()),
            u"dwGroupId=50001#dwRoomId=0#dwGiftId=7#nGiftNumber=65535#dwSendtoId=3000000000#"_s);
}

}  // namespace
