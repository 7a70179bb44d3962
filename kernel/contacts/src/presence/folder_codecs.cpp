/*
 * Describes the request and reply bodies of the folder packets, with the sub-command choosing the
 * fields. Each reply begins with a code and a message, and only sub-commands 0 and 4 add data
 * after them. Field order here is packet order.
 */
#include "presence/folder_codecs.h"

#include "shared/base_data.h"

namespace presence {

void CFolderCodec::DescribeRequest() {
  switch (m_subCommand) {
    case 0:
      EncodeStrZ(u"strFolderName", 0);
      break;
    case 1:
      EncodeField(u"dwFolderSvrIndex", BVT_DWORD);
      break;
    case 2:
      EncodeField(u"dwFolderSvrIndex", BVT_DWORD);
      EncodeStrZ(u"strFolderName", 0);
      break;
    case 3:
      EncodeField(u"dwFolderID", BVT_DWORD);
      break;
    case 4:
      EncodeField(u"dwLocal_timestamp", BVT_DWORD);
      EncodeField(u"wNumber", BVT_WORD);
      EncodeMemCounted(u"strCookie", 1);
      break;
    // An unlisted sub-command sends an empty body.
    default:
      break;
  }
}

void CFolderCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwRetCode", BVT_DWORD);
  // Sub-command 3 has its message in another form and nothing behind it, so it leaves before the
  // return code is tested.
  if (m_subCommand == 3) {
    DecodeStrFixed(u"strRetMsg", -1);
    return;
  }
  DecodeStrZ(u"strRetMsg", 0);
  // Works only because dwRetCode was decoded above; a nonzero code ends the body after the
  // message.
  if (GetReplyNumber(u"dwRetCode") != 0) return;
  if (m_subCommand == 0) {
    DecodeField(u"dwFolderSvrIndex", BVT_DWORD);
  } else if (m_subCommand == 4) {
    DecodeField(u"dwServer_timestamp", BVT_DWORD);
    DecodeField(u"cGet_flag", BVT_BYTE);
    DecodeMemCounted(u"strCookie", 1);
    DecodeBeginArray(u"arqdFolderInfo", 2, TRUE);
    DecodeArrayMemberStrZ(u"strFolderName", 0);
    DecodeArrayMember(u"dwFolderSvrIndex", BVT_DWORD);
    DecodeEndArray();
  }
}

}  // namespace presence
