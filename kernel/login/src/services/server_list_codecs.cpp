#include "services/server_list_codecs.h"

#include "shared/base_data.h"

namespace kernel {

void CServerListCodec::DescribeRequest() {
  EncodeField(u"ServerType", BVT_BYTE);
  EncodeField(u"ServerNetWorkType", BVT_BYTE);
}

void CServerListCodec::DescribeReply(IBaseData*) {
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  DecodeBeginArray(u"arrResult", 1, TRUE);
  DecodeArrayMember(u"cNetType", BVT_BYTE);
  SetByteOrder(FALSE, TRUE);
  DecodeArrayMember(u"dwServerIP", BVT_DWORD);
  SetByteOrder(TRUE, TRUE);
  DecodeArrayMember(u"wServerPort", BVT_WORD);
  DecodeArrayMember(u"wServerNetWorkType", BVT_BYTE);
  DecodeEndArray();
}

void CMiscServerListCodec::DescribeRequest() {
  EncodeField(u"cType", BVT_BYTE);
  EncodeField(u"cNetWorkType", BVT_BYTE);
}

void CMiscServerListCodec::DescribeReply(IBaseData*) {
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  DecodeBeginArray(u"arrServerInfo", 1, TRUE);
  DecodeArrayMember(u"NET_TYPE", BVT_BYTE);
  SetByteOrder(FALSE, TRUE);
  DecodeArrayMember(u"SERVER_IP", BVT_DWORD);
  SetByteOrder(TRUE, TRUE);
  DecodeArrayMember(u"SERVER_PORT", BVT_WORD);
  DecodeArrayMember(u"wServerNetWorkType", BVT_BYTE);
  DecodeEndArray();
}

}  // namespace kernel
