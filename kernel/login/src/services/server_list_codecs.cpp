/*
 * Describes the wire layout of the server-list request and reply once, as a template that the two
 * sets of field names share.
 */
#include "services/server_list_codecs.h"

#include "shared/base_data.h"

namespace kernel {

template <const ServerListFields& Fields>
void CServerListCodecOf<Fields>::DescribeRequest() {
  EncodeField(Fields.serverType, BVT_BYTE);
  EncodeField(Fields.netType, BVT_BYTE);
}

template <const ServerListFields& Fields>
void CServerListCodecOf<Fields>::DescribeReply(IBaseData*) {
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  DecodeBeginArray(Fields.list, 1, TRUE);
  DecodeArrayMember(Fields.recordNetType, BVT_BYTE);
  // The first flag is off for the address alone; the port after it needs it on again.
  SetByteOrder(FALSE, TRUE);
  DecodeArrayMember(Fields.address, BVT_DWORD);
  SetByteOrder(TRUE, TRUE);
  DecodeArrayMember(Fields.port, BVT_WORD);
  DecodeArrayMember(u"wServerNetWorkType", BVT_BYTE);
  DecodeEndArray();
}

template class CServerListCodecOf<kServerListFields>;
template class CServerListCodecOf<kMiscServerListFields>;

}  // namespace kernel
