/*
 * Lays out the fields of the expert-list request and reply for the shared field coder and offers
 * the factory that makes such a packet object.
 */
#include "stock/stk_expert_codec.h"

#include "shared/base_data.h"

namespace stock {

void CStkExpertListCodec::DescribeRequest() {
  EncodeField(u"bType", BVT_BYTE);
  EncodeField(u"wNum", BVT_WORD);
}

void CStkExpertListCodec::DescribeReply(IBaseData*) {
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  DecodeField(u"dwNextTime", BVT_DWORD);
  DecodeBeginArray(u"arrExpertList", 2, TRUE);
  // These four fields describe one expert, and the coder applies them to each array element.
  DecodeArrayMember(u"dwUin", BVT_DWORD);
  DecodeArrayMember(u"nWeekProfitability", BVT_INT);
  DecodeArrayMember(u"nQuarterlyProfitability", BVT_INT);
  DecodeArrayMember(u"dwSuccRate", BVT_DWORD);
  DecodeEndArray();
}

}  // namespace stock

HRESULT CreateStkExpertListPacket(IProtocolParseBase** packet) {
  return CPacketFieldCoder::Create<stock::CStkExpertListCodec>(packet);
}
