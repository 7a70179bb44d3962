/*
 * Lays out, field by field, what the account list requests carry and their replies hold. Each
 * method runs a fixed sequence of Encode or Decode calls, and that sequence is the layout, so
 * moving or dropping a call shifts the fields after it. A reply begins with its head; when that
 * ends the reply, the method returns and no list is decoded. Otherwise single fields may follow,
 * then one array whose member calls describe one record.
 */
#include "services/account_list_codecs.h"

#include "shared/base_data.h"

namespace kernel {

void CBuddyListCodec::DescribeRequest() {
  EncodeField(u"dwLocal_timestamp", BVT_DWORD);
  EncodeField(u"wNumber", BVT_WORD);
  EncodeMemCounted(u"strCookie", 1);
}

void CBuddyListCodec::DescribeReply(IBaseData*) {
  if (!DecodeReplyHead(u"dwRet_code", u"strRet_message")) return;
  DecodeField(u"dwServer_timestamp", BVT_DWORD);
  DecodeField(u"cGet_flag", BVT_BYTE);
  // The cookie has the same form and argument as in DescribeRequest, so both sides have to change
  // together.
  DecodeMemCounted(u"strCookie", 1);
  DecodeBeginArray(u"arrayBuddy", 2, TRUE);
  DecodeArrayMember(u"dwBuddy_Uin", BVT_DWORD);
  DecodeArrayMember(u"dwBuddy_flag", BVT_DWORD);
  DecodeArrayMember(u"dwFolderID", BVT_DWORD);
  DecodeArrayMember(u"cBuddy_type", BVT_BYTE);
  DecodeEndArray();
}

void CChannelListCodec::DescribeRequest() { EncodeField(u"btChnlType", BVT_BYTE); }

void CChannelListCodec::DescribeReply(IBaseData*) {
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  DecodeStrZ(u"strGroupBoxUrl", 0);
  DecodeBeginArray(u"wChnlNum", 2, TRUE);
  DecodeArrayMember(u"dwChnlUin", BVT_DWORD);
  DecodeArrayMemberStrZ(u"strChnlName", 0);
  DecodeArrayMember(u"cChnlType", BVT_BYTE);
  DecodeArrayMember(u"dwChnlSeq", BVT_DWORD);
  DecodeArrayMember(u"dwChnlPriority", BVT_DWORD);
  DecodeEndArray();
}

void CGroupListCodec::DescribeReply(IBaseData*) {
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  DecodeBeginArray(u"wClassNum", 2, TRUE);
  DecodeArrayMember(u"dwChnlUIN", BVT_DWORD);
  // This reply spells the channel field dwChnlUIN, the channel list dwChnlUin; readers have to use
  // the spelling of the reply at hand.
  DecodeArrayMember(u"dwClassUIN", BVT_DWORD);
  DecodeArrayMemberStrZ(u"strClassName", 0);
  DecodeArrayMember(u"dwClassOwner", BVT_DWORD);
  DecodeArrayMember(u"dwClassHead", BVT_DWORD);
  DecodeArrayMember(u"dwPermissionFlg", BVT_DWORD);
  DecodeArrayMember(u"btGroupMemberFlg", BVT_BYTE);
  DecodeArrayMember(u"dwClassPriority", BVT_DWORD);
  DecodeEndArray();
}

void CDiscussListCodec::DescribeReply(IBaseData*) {
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  // The group reply uses this array name too, with other members, so the name alone does not tell
  // the two lists apart.
  DecodeBeginArray(u"wClassNum", 2, TRUE);
  DecodeArrayMember(u"dwUIN", BVT_DWORD);
  DecodeArrayMemberStrZ(u"strName", 0);
  DecodeArrayMember(u"isOwner", BVT_BYTE);
  DecodeArrayMember(u"dwSeq", BVT_DWORD);
  DecodeEndArray();
}

}  // namespace kernel
