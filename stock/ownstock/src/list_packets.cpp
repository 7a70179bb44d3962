/*
 * Lays out the bodies of the own-stock list commands field by field, with Encode calls for
 * requests and Decode calls for replies. The order of the calls is the order of the fields in the
 * body, so moving, adding or dropping one changes the format the server must agree with. The names
 * are the keys under which the values are found in the request and reply objects.
 */
#include "list_packets.h"

#include "shared/base_data.h"

namespace stock {

void CSelfStockPacket::DescribeRequestFields() {
  EncodeField(u"dwStockType", BVT_DWORD);
  EncodeStrZ(u"bsStockCode", 0);
  EncodeField(u"dwGroupId", BVT_DWORD);
}

void CUpdateSelfStockListPacket::DescribeRequestFields() {
  EncodeField(u"dwGroupId", BVT_DWORD);
  EncodeField(u"dwLocalTimestamp", BVT_DWORD);
  EncodeField(u"wNumber", BVT_WORD);
  EncodeMemCounted(u"bufCookie", 1);
}

void CUpdateSelfStockListPacket::DescribeSuccess() {
  DecodeField(u"dwServerTimestamp", BVT_DWORD);
  // BeginListUpdate reads this flag: 0 ends the update as unchanged, and any other value makes it
  // look for the list.
  DecodeField(u"cGet_flag", BVT_BYTE);
  // A server with nothing new may end the body here.
  if (DecodeRemaining() == 0) return;
  DecodeBeginArray(u"arrStockList", 2, TRUE);
  DecodeArrayMember(u"dwStockType", BVT_DWORD);
  DecodeArrayMemberStrZ(u"bsStockCode", 0);
  DecodeArrayMemberStrZ(u"bsStockName", 0);
  DecodeArrayMember(u"dwGroupId", BVT_DWORD);
  DecodeArrayMember(u"wStk_index", BVT_WORD);
  DecodeEndArray();
  DecodeMemCounted(u"bufCookie", 1);
}

// Adding and deleting share this layout and differ only in the array's name, which must match the
// one the caller filled in the request.
void CSelfStockListPacket::DescribeRequestFields() {
  EncodeBeginArray(m_listName, 2, TRUE);
  EncodeArrayMember(u"dwStockType", BVT_DWORD);
  EncodeArrayMemberStrZ(u"bsStockCode", 0);
  EncodeArrayMember(u"dwGroupId", BVT_DWORD);
  EncodeEndArray();
}

void CMoveSelfStockListPacket::DescribeRequestFields() {
  EncodeBeginArray(u"arrMoveList", 2, TRUE);
  EncodeArrayMember(u"dwStockType", BVT_DWORD);
  EncodeArrayMemberStrZ(u"bsStockCode", 0);
  // Each entry names both folders, so one request can move stocks out of and into different
  // folders.
  EncodeArrayMember(u"dwGroupIdOld", BVT_DWORD);
  EncodeArrayMember(u"dwGroupIdNew", BVT_DWORD);
  EncodeEndArray();
}

void CSameSelfStockPacket::DescribeSuccess() {
  DecodeBeginArray(u"arrStkKeyList", 2, TRUE);
  DecodeArrayMember(u"dwMarketType", BVT_DWORD);
  DecodeArrayMemberStrZ(u"strStockCode", 0);
  DecodeEndArray();
}

void CSelfStockRankPacket::DescribeRequestFields() { EncodeField(u"wRankType", BVT_WORD); }

// Kept apart from the success fields, so the rank type does not depend on a ranking being sent.
void CSelfStockRankPacket::DescribeReplyHead() { DecodeField(u"wRankType", BVT_WORD); }

void CSelfStockRankPacket::DescribeSuccess() {
  // A server without a ranking may end the body here.
  if (DecodeRemaining() == 0) return;
  DecodeBeginArray(u"arrRankDataList", 2, TRUE);
  DecodeArrayMember(u"dwMarketType", BVT_DWORD);
  DecodeArrayMemberStrZ(u"strStockCode", 0);
  DecodeArrayMember(u"dwSelectTimes", BVT_DWORD);
  DecodeArrayMember(u"cRankStatus", BVT_BYTE);
  DecodeEndArray();
}

}  // namespace stock
