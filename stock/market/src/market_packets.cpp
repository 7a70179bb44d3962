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
  EncodeMemRaw(u"bufMinutedatamap");
  EncodeMemCounted(u"bufCookie", 1);
}

void CPatchMinutePacket::DescribeSuccess() {
  DecodeField(u"wStockIndex", BVT_WORD);
  DecodeField(u"dwPreClosePx", BVT_DWORD);
  DecodeMemCounted(u"bufMarketData", 2);
  DecodeMemCounted(u"bufCookie", 1);
}

}  // namespace stock
