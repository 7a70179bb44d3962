/*
 * Names the fields of a send request and its reply in the order they are coded.
 */
#include "groupsession/group_msg_codec.h"

#include "shared/base_data.h"

namespace groupsession {

void GroupMsgSendCodec::DescribeRequest() { EncodeMemCounted(u"bufGroupMsg", 2); }

void GroupMsgSendCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwRetCode", BVT_DWORD);
  DecodeStrZ(u"strRetMsg", 0);
}

}  // namespace groupsession
