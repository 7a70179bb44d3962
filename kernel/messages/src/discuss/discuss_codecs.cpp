/*
 * Lays out the bodies of the discussion requests and replies, field by field and in wire order.
 * One codec object serves one sub-command, fixed at construction, and both methods branch on it.
 * The field names must match those that CDiscuss and CDiscussMgr put into requests and read from
 * replies.
 */
#include "discuss/discuss_codecs.h"

#include "shared/base_data.h"

namespace discuss {

void DiscussCodec::DescribeRequest() {
  switch (m_subCommand) {
    case DiscussSub::kCreate:
      EncodeStrZ(u"strDiscussName", 0);
      break;
    case DiscussSub::kMembers:
      EncodeField(u"cGroupMemOpTyp", BVT_BYTE);
      EncodeBeginArray(u"arrayGroupMemIDList", 2, TRUE);
      EncodeArrayMember(u"dwGroupMemUin", BVT_DWORD);
      EncodeArrayMember(u"cBuddyRelation", BVT_BYTE);
      EncodeArrayMember(u"dwGroupId", BVT_DWORD);
      EncodeEndArray();
      break;
    case DiscussSub::kRename:
      EncodeField(u"dwDiscussFlag", BVT_DWORD);
      EncodeField(u"dwDiscussFlagMask", BVT_DWORD);
      EncodeStrZ(u"strDiscussName", 0);
      break;
    default:  // information and leave carry nothing beyond the header fields
      break;
  }
}

void DiscussCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwRetCode", BVT_DWORD);
  DecodeStrZ(u"strRetMsg", 0);
  if (m_subCommand == DiscussSub::kCreate) {
    DecodeField(u"dwDiscussId", BVT_DWORD);
  } else if (m_subCommand == DiscussSub::kInfo && GetReplyNumber(u"dwRetCode") == 0) {
    // GetReplyNumber reads what was decoded just above, so the return code has to come first; an
    // error reply is not searched for members.
    DecodeField(u"dwDiscussFlag", BVT_DWORD);
    DecodeStrZ(u"strDiscussName", 0);
    DecodeBeginArray(u"arrayGroupMemList", 2, TRUE);
    DecodeArrayMember(u"dwGroupMemUin", BVT_DWORD);
    DecodeArrayMember(u"cGroupMemFlag", BVT_BYTE);
    DecodeEndArray();
  }
}

}  // namespace discuss
