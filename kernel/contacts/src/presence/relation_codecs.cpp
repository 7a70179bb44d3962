/*
 * Describes buddy relation bodies as ordered lists of field calls that the base coder runs, with
 * m_subCommand choosing the request layout and the form of the reply message, while the two notice
 * codecs decode pushes and assert if asked to encode.
 */
#include "presence/relation_codecs.h"

#include "presence/presence_util.h"

using namespace Qt::StringLiterals;

namespace presence {

void CRelationCodec::DescribeRequest() {
  switch (m_subCommand) {
    case 0:
      EncodeStrZ(u"strMsg", 0);
      EncodeField(u"dwFolderId", BVT_DWORD);
      break;
    case 1:
      EncodeField(u"agree_flag", BVT_BYTE);
      EncodeStrZ(u"strRefuseMsg", 0);
      EncodeField(u"dwFolderId", BVT_DWORD);
      break;
    // Sub-command 2 lands here and sends an empty body.
    default:
      break;
  }
}

void CRelationCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwRetCode", BVT_DWORD);
  // The message after the return code is coded differently for sub-command 2, so the two calls
  // cannot be merged.
  if (m_subCommand == 2)
    DecodeStrFixed(u"strRetMsg", -1);
  else
    DecodeStrZ(u"strRetMsg", 0);
}

void CBuddyNoticeCodec::DescribeRequest() { Assert(u"你一早就不该来！"_s); }

void CBuddyNoticeCodec::DescribeReply(IBaseData*) {
  DecodeField(u"FriendUIN", BVT_DWORD);
  DecodeField(u"cOpType", BVT_BYTE);
  DecodeField(u"dwFolderId", BVT_DWORD);
  DecodeStrZ(u"strMsg", 0);
  // Comes last, so the fields before it decode alike for both kinds of notice.
  if (m_withName) DecodeStrZ(u"strBuddyName", 0);
}

void CRelationNoticeCodec::DescribeRequest() { Assert(u"你一早就不该来！"_s); }

void CRelationNoticeCodec::DescribeReply(IBaseData*) {
  DecodeField(u"cType", BVT_BYTE);
  DecodeField(u"dwOpUin", BVT_DWORD);
  DecodeField(u"dwGroupId", BVT_DWORD);
  DecodeField(u"dwVersion", BVT_DWORD);
}

}  // namespace presence
