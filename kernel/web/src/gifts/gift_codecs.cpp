/*
 * Lists the fields of each gift packet body for the field coder. The order of the calls is the
 * order of the fields in the packet, so a line may not be moved or left out on one side alone.
 * Replies to requests begin with a return code and a message, while the two pushes start straight
 * with their own fields.
 */
#include "gifts/gift_codecs.h"

#include "shared/base_data.h"

namespace gifts {

void CGiftReplyCodec::DescribeReply(IBaseData*) {
  // With a code such as 1 the rest is not read, and callers find those fields missing.
  if (DecodeReplyHead(u"dwRetCode", u"strRetMsg")) DescribeSuccess();
}

void CCSPresentGiftsCodec::DescribeRequest() {
  EncodeField(u"dwGroupId", BVT_DWORD);
  EncodeField(u"dwRoomId", BVT_DWORD);
  EncodeField(u"dwGiftId", BVT_DWORD);
  EncodeField(u"wGiftCount", BVT_WORD);
}

void CCSPresentGiftsCodec::DescribeSuccess() { DecodeField(u"dwZVMoney", BVT_DWORD); }

void CCSUpdateZVMoneyCodec::DescribeSuccess() { DecodeField(u"dwZVMoney", BVT_DWORD); }

void CCSGiftConfigUrlCodec::DescribeRequest() { EncodeField(u"dwConfigFileVer", BVT_DWORD); }

void CCSGiftConfigUrlCodec::DescribeSuccess() {
  DecodeField(u"btNeedGetFlag", BVT_BYTE);
  DecodeField(u"dwConfigFileVer", BVT_DWORD);
  DecodeStrZ(u"bsConfigFileUrl", 0);
}

void CCSGiftNetUrlCodec::DescribeRequest() {
  EncodeField(u"btGiftNetType", BVT_BYTE);
  EncodeStrZ(u"bsTicket", 0);
  EncodeField(u"dwGroupId", BVT_DWORD);
}

void CCSGiftNetUrlCodec::DescribeSuccess() { DecodeStrZ(u"bsGiftNetUrl", 0); }

void CCSPresentGiftMsgCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwOperatorId", BVT_DWORD);
  DecodeField(u"dwRoomId", BVT_DWORD);
  DecodeStrZ(u"strRoomName", 0);
  DecodeField(u"dwAcceptorUin", BVT_DWORD);
  DecodeField(u"dwGiftId", BVT_DWORD);
  DecodeField(u"wGiftCount", BVT_WORD);
  DecodeField(u"dwTime", BVT_DWORD);
}

void CCSDepositMsgCodec::DescribeReply(IBaseData*) { DecodeField(u"dwZVMoney", BVT_DWORD); }

}  // namespace gifts
