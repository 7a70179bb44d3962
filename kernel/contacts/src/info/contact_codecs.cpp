/*
 * Describes, field by field, the packet bodies of command 17 and of the information push. The
 * order of the calls is the layout of the body, so moving a line changes what is written or read.
 * Both information lists share one record description. The rich-information and remark codecs
 * choose the body by sub-command: the request side reads its own number, the reply side reads it
 * from the request handed in as context.
 */
#include "contact_codecs.h"

#include "info_common.h"
#include "shared/base_data.h"

namespace contacts {

namespace {

// The fallback 0xFFFF matches no case label below, so a request without a number ends in the
// assert and not in a real body.
WORD SubCommandOf(IBaseData* request) { return ReadWord(request, u"wSubCmdNo:", 0xFFFF); }

}  // namespace

// TRUE opens an array whose elements are records of named members; the arrays opened with FALSE
// hold one bare value per element, such as the Uins of arrayIDList.
void CBasicRecordCodec::DecodeBasicRecords(LPCWSTR arrayName) {
  DecodeBeginArray(arrayName, 2, TRUE);
  DecodeArrayMember(u"dwBuddy_Uin", BVT_DWORD);
  DecodeArrayMember(u"dwFace", BVT_DWORD);
  DecodeArrayMember(u"cGender", BVT_BYTE);
  DecodeArrayMemberStrZ(u"strName", 0);
  DecodeArrayMember(u"dwFlag", BVT_DWORD);
  DecodeArrayMember(u"dwLevel", BVT_DWORD);
  DecodeEndArray();
}

void CCSBasicInfoCodec::DescribeRequest() {
  EncodeBeginArray(u"arrayIDList", 2, FALSE);
  EncodeArrayElement(BVT_DWORD);
  EncodeEndArray();
}

void CCSBasicInfoCodec::DescribeReply(IBaseData*) {
  // A refusal ends here; the manager reads the code and finishes the request.
  if (!DecodeReplyHead(u"dwRet_code", u"strRet_message")) return;
  DecodeBasicRecords(u"arrayBasicInfo");
}

void CCSAllBuddyInfoCodec::DescribeRequest() {
  EncodeField(u"dwLocal_timestamp", BVT_DWORD);
  EncodeField(u"wNumber", BVT_WORD);
  EncodeMemCounted(u"strCookie", 1);
}

void CCSAllBuddyInfoCodec::DescribeReply(IBaseData*) {
  if (!DecodeReplyHead(u"dwRet_code", u"strRet_message")) return;
  DecodeField(u"dwServer_timestamp", BVT_DWORD);
  DecodeField(u"cGet_flag", BVT_BYTE);
  // The manager puts this cookie unchanged into the request for the next page, where it is encoded
  // under the same name.
  DecodeMemCounted(u"strCookie", 1);
  DecodeBasicRecords(u"arrayBuddy");
}

// A push has no request of ours, so nothing is described and a call is reported.
void CCSContactInfoPushCodec::DescribeRequest() { InfoLog::Assert(QStringLiteral(u"你一开始就不该来！")); }

void CCSContactInfoPushCodec::DescribeReply(IBaseData*) {
  // A push starts directly with its fields: no return code or message comes first, hence no
  // DecodeReplyHead.
  DecodeField(u"cType", BVT_BYTE);
  DecodeField(u"dwVersion", BVT_DWORD);
}

void CCSRichInfoCodec::DescribeRequest() {
  switch (GetRequestNumber(u"wSubCmdNo:")) {
    case kUploadRichSub:
      // An upload carries id, type and value of the fields; the fetch below names the wanted
      // fields by id alone.
      EncodeBeginArray(u"CSCONTACTINFO_arrFileds", 1, TRUE);
      EncodeArrayMember(u"CSCONTACTINFO_wFiledID", BVT_WORD);
      EncodeArrayMember(u"CSCONTACTINFO_cFiledDataType", BVT_BYTE);
      EncodeArrayMemberMem(u"CSCONTACTINFO_bufFiledValue", 2);
      EncodeEndArray();
      return;
    case kFetchRichSub:
      EncodeMemCounted(u"CS_bufCookie", 2);
      EncodeBeginArray(u"CSCONTACTINFO_arrFileds", 1, FALSE);
      EncodeArrayElement(BVT_WORD);
      EncodeEndArray();
      return;
    default:
      InfoLog::Assert(QStringLiteral(u"OH MY GOD!"));
  }
}

void CCSRichInfoCodec::DescribeReply(IBaseData* request) {
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  switch (SubCommandOf(request)) {
    case kUploadRichSub:
      // An accepted upload answers with a sequence number, while a fetch returns the same id, type
      // and value triples that an upload sends.
      DecodeField(u"CSCONTACTINFO_dwSelfInfoSeq", BVT_DWORD);
      return;
    case kFetchRichSub:
      DecodeMemCounted(u"CS_bufCookie", 2);
      DecodeBeginArray(u"CSCONTACTINFO_arrFileds", 1, TRUE);
      DecodeArrayMember(u"CSCONTACTINFO_wFiledID", BVT_WORD);
      DecodeArrayMember(u"CSCONTACTINFO_cFiledDataType", BVT_BYTE);
      DecodeArrayMemberMem(u"CSCONTACTINFO_bufFiledValue", 2);
      DecodeEndArray();
      return;
    default:
      InfoLog::Assert(QStringLiteral(u"OH MY GOD!"));
  }
}

void CCSRemarkCodec::DescribeRequest() {
  switch (GetRequestNumber(u"wSubCmdNo:")) {
    case kUploadRemarkSub:
      EncodeStrZ(u"CSREMARK_strMemo", 0);
      return;
    case kRemarkPageSub:
      EncodeField(u"CS_dwTimeStamp", BVT_DWORD);
      EncodeField(u"CS_PageSize", BVT_WORD);
      EncodeMemCounted(u"CS_bufCookie", 2);
      return;
    default:
      InfoLog::Assert(QStringLiteral(u"OH MY GOD!"));
  }
}

void CCSRemarkCodec::DescribeReply(IBaseData* request) {
  switch (SubCommandOf(request)) {
    case kUploadRemarkSub:
      // Code and message are the whole body here, so they are read as plain fields and a refusal
      // needs no early return.
      DecodeField(u"dwRetCode", BVT_DWORD);
      DecodeStrZ(u"strRetMsg", 0);
      return;
    case kRemarkPageSub:
      // A refusal carries nothing more; reading on would make it undecodable.
      if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
      DecodeField(u"CS_dwTimeStamp", BVT_DWORD);
      // One byte at the top level, in spite of its name; the remark text is the member of the same
      // name inside the array records below.
      DecodeField(u"CSREMARK_strMemo", BVT_BYTE);
      DecodeMemCounted(u"CS_bufCookie", 2);
      DecodeBeginArray(u"CSREMARK_arrRemark", 2, TRUE);
      DecodeArrayMember(u"CSREMARK_dwUin", BVT_DWORD);
      DecodeArrayMemberStrZ(u"CSREMARK_strMemo", 0);
      DecodeEndArray();
      return;
    default:
      InfoLog::Assert(QStringLiteral(u"OH MY GOD!"));
  }
}

}  // namespace contacts
