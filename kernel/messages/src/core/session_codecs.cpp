/*
 * Lists the fields of each message packet for the shared field coder, which the sessions use to
 * turn records into packet bodies and back. The calls follow the layout of the body, so their
 * order and field types must not change on one side alone.
 */
#include "session_codecs.h"

#include "msg_log.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace sessions {

void CBuddyMsgCodec::DescribeRequest() {
  EncodeField(u"cMsgType", BVT_BYTE);
  EncodeMemCounted(u"bufMsg", 2);
}

void CBuddyMsgCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwRet_code", BVT_DWORD);
  DecodeStrFixed(u"strRet_message", -1);
}

void CBuddyMsgPushCodec::DescribeReply(IBaseData*) {
  DecodeField(u"cMsgType", BVT_BYTE);
  DecodeMemCounted(u"bufMsg", 2);
}

void CTempMsgCodec::DescribeRequest() {
  EncodeField(u"cRelationType", BVT_BYTE);
  EncodeField(u"dwRootUin", BVT_DWORD);
  EncodeField(u"cMsgType", BVT_BYTE);
  EncodeMemCounted(u"bufMsgWordLen", 2);
  EncodeMemCounted(u"bufReserveWordLen", 2);
}

void CTempMsgCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwRetCode", BVT_DWORD);
  DecodeStrZ(u"strRetMsg", 0);
}

// A push is read and not sent, so asking for a request is logged as a failed expectation and
// describes no field.
void CTempMsgPushCodec::DescribeRequest() { msglog::Assert(u"你本就不该来！"_s); }

void CTempMsgPushCodec::DescribeReply(IBaseData*) {
  DecodeField(u"cRelationType", BVT_BYTE);
  DecodeField(u"dwRootUin", BVT_DWORD);
  DecodeField(u"cMsgType", BVT_BYTE);
  DecodeMemCounted(u"bufMsgWordLen", 2);
  DecodeMemCounted(u"bufReserveWordLen", 2);
}

}  // namespace sessions
