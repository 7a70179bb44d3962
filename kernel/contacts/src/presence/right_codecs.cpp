/*
 * Describes the bodies of the rights requests and their replies, with m_subCommand selecting the
 * layout. Each reply starts with a return code and a message, and that code decides whether more
 * fields are read. CRightInfoMgr fills the request fields and reads the decoded ones under the
 * same names, so a renamed field must change in both places.
 */
#include "presence/right_codecs.h"

#include "shared/base_data.h"

namespace presence {

void CRightCodec::DescribeRequest() {
  switch (m_subCommand) {
    case 11:
      EncodeField(u"cAuthType", BVT_BYTE);
      EncodeStrZ(u"strQuestion", 0);
      EncodeStrZ(u"strAnswer", 0);
      break;
    case 13:
      EncodeBeginArray(u"CSBLACKLIST_arrAddList", 2, FALSE);
      EncodeArrayElement(BVT_DWORD);
      EncodeEndArray();
      EncodeBeginArray(u"CSBLACKLIST_arrDelList", 2, FALSE);
      EncodeArrayElement(BVT_DWORD);
      EncodeEndArray();
      break;
    case 14:
      EncodeField(u"CS_dwTimeStamp", BVT_DWORD);
      EncodeField(u"CS_PageSize", BVT_WORD);
      EncodeMemCounted(u"CS_bufCookie", 1);
      break;
    default:
      break;  // 5 has an empty body
  }
}

void CRightCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwRetCode", BVT_DWORD);
  DecodeStrZ(u"strRetMsg", 0);
  // Reads back the code decoded two lines above, so it has to follow that DecodeField.
  const INT64 code = GetReplyNumber(u"dwRetCode");
  switch (m_subCommand) {
    case 5:
      if (code != 0) return;
      DecodeField(u"cAuthType", BVT_BYTE);
      DecodeStrZ(u"strQuestion", 0);
      break;
    case 13:
      // 0xFF00 brings a time stamp just as 0 does; OnUpdateReply in CRightInfoMgr accepts both as
      // success.
      if (code == 0 || code == 0xFF00) DecodeField(u"CS_dwTimeStamp", BVT_DWORD);
      break;
    case 14:
      if (code != 0) return;
      DecodeField(u"CS_dwTimeStamp", BVT_DWORD);
      DecodeField(u"CSBLACKLIST_cFlag", BVT_BYTE);
      DecodeMemCounted(u"CS_bufCookie", 1);
      DecodeBeginArray(u"CSBLACKLIST_arrUpdate", 2, FALSE);
      DecodeArrayElement(BVT_DWORD);
      DecodeEndArray();
      break;
    default:
      break;
  }
}

}  // namespace presence
