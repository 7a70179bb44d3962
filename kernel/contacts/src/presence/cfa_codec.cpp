/*
 * Lays out a request that sends a list of dwords and a reply whose dwUin and bsCFACode pairs are
 * read only if DecodeReplyHead succeeds.
 */
#include "kernel/contacts/cfa_codec.h"

#include "shared/base_data.h"

void CCFAInfoCodec::DescribeRequest() {
  EncodeBeginArray(u"arrdwUinList", 2, FALSE);
  EncodeArrayElement(BVT_DWORD);
  EncodeEndArray();
}

void CCFAInfoCodec::DescribeReply(IBaseData*) {
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  DecodeBeginArray(u"arrDataList", 2, TRUE);
  DecodeArrayMember(u"dwUin", BVT_DWORD);
  DecodeArrayMemberStrZ(u"bsCFACode", 0);
  DecodeEndArray();
}
