/*
 * Describes, field by field, the request and the successful reply of each market data command. The
 * order of the calls is the order of the fields in the packet, so a swapped or missing call shifts
 * everything after it. The names are the keys under which the values are held in the data object.
 * FAST records are not decoded here but passed on as a counted block.
 */
#include "market_packets.h"

#include "shared/base_data.h"

namespace stock {

void CReferenceDataPacket::DescribeRequestFields() {
  EncodeField(u"dwReferenceVer", BVT_DWORD);
  EncodeField(u"wPage", BVT_WORD);
  EncodeField(u"wCount", BVT_WORD);
}

void CReferenceDataPacket::DescribeSuccess() {
  DecodeField(u"wCurPage", BVT_WORD);
  DecodeField(u"wGetCount", BVT_WORD);
  DecodeField(u"dwTradeDate", BVT_DWORD);
  DecodeField(u"dwReferenceVer", BVT_DWORD);
  // The 2 is the width of the length in bytes, so one page can hold at most 65535 bytes of
  // records.
  DecodeMemCounted(u"bufReferenceData", 2);
}

void CSubscribeStockPacket::DescribeRequestFields() {
  EncodeField(u"dwReferenceVer", BVT_DWORD);
  EncodeField(u"cOperatorType", BVT_BYTE);
  EncodeBeginArray(u"arrwStockIndex", 2, FALSE);
  EncodeArrayElement(BVT_WORD);
  EncodeEndArray();
}

void CSubscribeStockPacket::DescribeSuccess() { DecodeMemCounted(u"bufPreClosePxData", 2); }

void CPatchMinutePacket::DescribeRequestFields() {
  EncodeField(u"wStockIndex", BVT_WORD);
  // This block is written without a length, so it must be exactly the 240 bytes that
  // HeldMinutesMap makes; another size would move the cookie after it.
  EncodeMemRaw(u"bufMinutedatamap");
  EncodeMemCounted(u"bufCookie", 1);
}

void CPatchMinutePacket::DescribeSuccess() {
  DecodeField(u"wStockIndex", BVT_WORD);
  DecodeField(u"dwPreClosePx", BVT_DWORD);
  DecodeMemCounted(u"bufMarketData", 2);
  DecodeMemCounted(u"bufCookie", 1);
}

// Has the same request layout as CSubscribeStockPacket, but describes no success body because the
// reply has no fields to read.
void CSubscribeDiagnosesPacket::DescribeRequestFields() {
  EncodeField(u"dwReferenceVer", BVT_DWORD);
  EncodeField(u"cOperatorType", BVT_BYTE);
  EncodeBeginArray(u"arrwStockIndex", 2, FALSE);
  EncodeArrayElement(BVT_WORD);
  EncodeEndArray();
}

void CDayKLinePacket::DescribeRequestFields() {
  EncodeField(u"wStockIndex", BVT_WORD);
  EncodeField(u"cKLType", BVT_BYTE);
  EncodeField(u"dwLastDate", BVT_DWORD);
  EncodeField(u"wKLNumber", BVT_WORD);
}

void CDayKLinePacket::DescribeSuccess() {
  DecodeField(u"wStockIndex", BVT_WORD);
  // K-lines have a length of four bytes, where the other counted blocks here use one or two.
  DecodeMemCounted(u"bufKLineData", 4);
}

void CAssetInfoPacket::DescribeRequestFields() {
  // The count takes one byte, which limits a request to 255 stocks.
  EncodeBeginArray(u"arrwStockIndexList", 1, FALSE);
  EncodeArrayElement(BVT_WORD);
  EncodeEndArray();
}

void CAssetInfoPacket::DescribeSuccess() {
  static constexpr const char16_t* kFields[5][3] = {{u"dwTxDate1", u"i64NetAsset1", u"i64NetProfit1"},
                                                    {u"dwTxDate2", u"i64NetAsset2", u"i64NetProfit2"},
                                                    {u"dwTxDate3", u"i64NetAsset3", u"i64NetProfit3"},
                                                    {u"dwTxDate4", u"i64NetAsset4", u"i64NetProfit4"},
                                                    {u"dwTxDate5", u"i64NetAsset5", u"i64NetProfit5"}};
  // Each record has a fixed size: a word and five groups of a date and two 64-bit values, so 2 + 5
  // * 20 = 102 bytes per stock.
  DecodeBeginArray(u"arrAssetInfoList", 1, TRUE);
  DecodeArrayMember(u"wStockIndex", BVT_WORD);
  for (const auto& suffix : kFields) {
    DecodeArrayMember(suffix[0], BVT_DWORD);
    DecodeArrayMember(suffix[1], BVT_INT64);
    DecodeArrayMember(suffix[2], BVT_INT64);
  }
  DecodeEndArray();
}

void CInfoMinePacket::DescribeRequestFields() {
  EncodeField(u"wStockIndex", BVT_WORD);
  EncodeField(u"wMineNum", BVT_WORD);
  EncodeField(u"dwLastMineTime", BVT_DWORD);
}

void CInfoMinePacket::DescribeSuccess() {
  DecodeField(u"wStockIndex", BVT_WORD);
  DecodeBeginArray(u"arrInfoMineDataList", 2, TRUE);
  DecodeArrayMember(u"dwMineTime", BVT_DWORD);
  DecodeArrayMember(u"dwClass", BVT_DWORD);
  // The strings end at their zero byte and vary in length, so each one is found only by reading
  // those before it.
  DecodeArrayMemberStrZ(u"strFID", 0);
  DecodeArrayMemberStrZ(u"strTitle", 0);
  DecodeArrayMemberStrZ(u"strMedia", 0);
  DecodeEndArray();
}

}  // namespace stock
