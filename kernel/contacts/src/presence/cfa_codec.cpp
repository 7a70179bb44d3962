#include "kernel/contacts/cfa_codec.h"

#include "shared/base_data.h"

void CCFAInfoCodec::DescribeRequest() {
  EncodeBeginArray(u"arrdwUinList", 2, FALSE);
  EncodeArrayElement(BVT_DWORD);
  EncodeEndArray();
}

void CCFAInfoCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwRetCode", BVT_DWORD);
  DecodeStrZ(u"strRetMsg", 0);
  if (GetReplyNumber(u"dwRetCode") != 0) return;
  DecodeBeginArray(u"arrDataList", 2, TRUE);
  DecodeArrayMember(u"dwUin", BVT_DWORD);
  DecodeArrayMemberStrZ(u"bsCFACode", 0);
  DecodeEndArray();
}
