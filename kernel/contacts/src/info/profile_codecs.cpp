/*
 * Describes packet bodies as ordered lists of field calls: DescribeRequest names the fields to
 * encode, DescribeReply the fields to decode. The calls follow the layout of the body, so adding,
 * dropping or swapping a line changes the format. Where a reply opens with a return code,
 * DecodeReplyHead decides whether decoding goes on; when it returns false the remaining fields
 * stay unset.
 */
#include "profile_codecs.h"

#include "info_common.h"
#include "shared/base_data.h"

namespace contacts {

void CCSBuddyLevelListCodec::DescribeRequest() {
  EncodeField(u"wType", BVT_WORD);
  // FALSE goes with bare values described by EncodeArrayElement; the arrays opened with TRUE hold
  // records whose members are named one by one.
  EncodeBeginArray(u"wArrUins", 2, FALSE);
  EncodeArrayElement(BVT_DWORD);
  EncodeEndArray();
}

void CCSBuddyLevelListCodec::DescribeReply(IBaseData*) {
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  DecodeField(u"wType", BVT_WORD);
  DecodeBeginArray(u"wArrInfo", 2, TRUE);
  DecodeArrayMember(u"dwUin", BVT_DWORD);
  DecodeArrayMember(u"wLevel", BVT_WORD);
  DecodeArrayMember(u"dwExp", BVT_DWORD);
  DecodeEndArray();
}

void CCSBuddyLevelCodec::DescribeReply(IBaseData*) {
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  DecodeField(u"dwFlag", BVT_DWORD);
  DecodeBeginArray(u"wArrInfo", 2, TRUE);
  DecodeArrayMember(u"wType", BVT_WORD);
  DecodeArrayMember(u"wLevel", BVT_WORD);
  DecodeArrayMember(u"dwExp", BVT_DWORD);
  DecodeEndArray();
}

void CCSLevelTableCodec::DescribeRequest() {
  EncodeField(u"wType", BVT_WORD);
  EncodeMemCounted(u"CS_bufCookie", 2);
}

void CCSLevelTableCodec::DescribeReply(IBaseData*) {
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  DecodeField(u"wType", BVT_WORD);
  DecodeBeginArray(u"wArrInfo", 2, TRUE);
  DecodeArrayMember(u"wLevel", BVT_WORD);
  DecodeArrayMember(u"dwExp", BVT_DWORD);
  DecodeEndArray();
}

void CCSLevelPushCodec::DescribeRequest() { InfoLog::Assert(QStringLiteral(u"系统消息，解码专用！")); }

void CCSLevelPushCodec::DescribeReply(IBaseData*) {
  DecodeField(u"wType", BVT_WORD);
  // Here dwExp comes before wLevel, the reverse of the array entries above.
  DecodeField(u"dwExp", BVT_DWORD);
  DecodeField(u"wLevel", BVT_WORD);
  DecodeField(u"dwFlag", BVT_DWORD);
}

void CCSLongNickFetchCodec::DescribeRequest() {
  EncodeBeginArray(u"arrayLongNickName", 2, TRUE);
  EncodeArrayMember(u"dwUin", BVT_DWORD);
  EncodeArrayMember(u"dwVersion", BVT_DWORD);
  EncodeEndArray();
}

void CCSLongNickFetchCodec::DescribeReply(IBaseData*) {
  // No return code precedes this array. Within an entry strSign sits between dwUin and dwVersion,
  // whereas the push body has it last.
  DecodeBeginArray(u"arrayLongNickName", 2, TRUE);
  DecodeArrayMember(u"dwUin", BVT_DWORD);
  DecodeArrayMemberStrZ(u"strSign", 0);
  DecodeArrayMember(u"dwVersion", BVT_DWORD);
  DecodeEndArray();
}

void CCSLongNickUploadCodec::DescribeRequest() { EncodeStrZ(u"strSign", 0); }

void CCSLongNickUploadCodec::DescribeReply(IBaseData*) {
  // This head stores its code as dwRet_code, so a reader looking for dwRetCode will not find it in
  // this reply.
  if (!DecodeReplyHead(u"dwRet_code", u"strRet_message")) return;
  DecodeField(u"dwVersion", BVT_DWORD);
}

void CCSLongNickPushCodec::DescribeRequest() { InfoLog::Assert(QStringLiteral(u"why here?!")); }

void CCSLongNickPushCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwUin", BVT_DWORD);
  DecodeField(u"dwVersion", BVT_DWORD);
  DecodeStrZ(u"strSign", 0);
}

void CCSCustomHeadPushCodec::DescribeRequest() { InfoLog::Assert(QStringLiteral(u"why here?!")); }

void CCSCustomHeadPushCodec::DescribeReply(IBaseData*) {
  // No dwUin is decoded here, unlike in the system head push.
  DecodeMemCounted(u"bufFaceHash", 2);
  DecodeField(u"dwFaceId", BVT_DWORD);
}

void CCSSysHeadPushCodec::DescribeRequest() { InfoLog::Assert(QStringLiteral(u"why here?!")); }

void CCSSysHeadPushCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwUin", BVT_DWORD);
  DecodeField(u"dwFaceId", BVT_DWORD);
}

}  // namespace contacts
