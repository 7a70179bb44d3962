/*
 * Describes the contact status bodies, with m_subCommand choosing the layout in CStatusCodec. Its
 * replies share a head that can end decoding early, and the two paths that return a list share one
 * record layout. The push codecs go one way: they decode a fixed run of fields and assert when
 * asked to encode.
 */
#include "presence/status_codecs.h"

#include "presence/presence_util.h"

using namespace Qt::StringLiterals;

namespace presence {

void CStatusCodec::DescribeRequest() {
  switch (m_subCommand) {
    case 0:
      EncodeField(u"CS_PageSize", BVT_WORD);
      // The cookie of the previous reply goes back here to continue a paged list.
      EncodeMemCounted(u"CS_bufCookie", 1);
      break;
    case 2:
      EncodeField(u"cStatus", BVT_BYTE);
      break;
    case 3:
      EncodeField(u"cOpType", BVT_BYTE);
      EncodeField(u"cRichStatusType", BVT_BYTE);
      EncodeStrZ(u"strRichStatusInfo", 0);
      break;
    case 4:
      EncodeBeginArray(u"arUinList", 2, FALSE);
      EncodeArrayElement(BVT_DWORD);
      EncodeEndArray();
      EncodeField(u"dwGroupId", BVT_DWORD);
      break;
    default:
      break;  // sub-command 1 has an empty body
  }
}

void CStatusCodec::DescribeReply(IBaseData*) {
  // False means that no further fields are to be read, so the layouts below apply to successful
  // replies.
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  // Shared by sub-commands 0 and 4, so their records cannot drift apart. The members have the
  // order and types of the fields in CStatusPushCodec.
  const auto statusList = [this] {
    DecodeBeginArray(u"arStatusList", 2, TRUE);
    DecodeArrayMember(u"dwUin", BVT_DWORD);
    DecodeArrayMember(u"cStatus", BVT_BYTE);
    DecodeArrayMember(u"dwClientVer", BVT_DWORD);
    DecodeArrayMember(u"cSourceType", BVT_BYTE);
    DecodeEndArray();
  };
  switch (m_subCommand) {
    case 0:
      DecodeField(u"wInterval", BVT_WORD);
      // The cookie stands between the interval and the list; sub-command 4 has the same two parts
      // without it.
      DecodeMemCounted(u"CS_bufCookie", 1);
      statusList();
      break;
    case 1:
      DecodeField(u"cStatus", BVT_BYTE);
      DecodeField(u"dwClientVer", BVT_DWORD);
      DecodeField(u"cSourceType", BVT_BYTE);
      break;
    case 4:
      DecodeField(u"wInterval", BVT_WORD);
      statusList();
      break;
    // Sub-commands 2 and 3 end here, with nothing after the reply head.
    default:
      break;
  }
}

void CStatusPushCodec::DescribeRequest() { Assert(u"this is just decode!"_s); }

void CStatusPushCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwUin", BVT_DWORD);
  DecodeField(u"cStatus", BVT_BYTE);
  DecodeField(u"dwClientVer", BVT_DWORD);
  DecodeField(u"cSourceType", BVT_BYTE);
}

void CRichStatusPushCodec::DescribeRequest() { Assert(u"this is just decode!"_s); }

void CRichStatusPushCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwUin", BVT_DWORD);
  DecodeField(u"cOpType", BVT_BYTE);
  DecodeField(u"cRichStatusType", BVT_BYTE);
  DecodeStrZ(u"strRichStatusInfo", 0);
}

}  // namespace presence
