/*
 * Describes the bodies of the folder commands field by field. The order of the calls is the order
 * on the wire, so moving one changes the format. Requests and successful replies are described
 * apart; delete and rename describe no reply fields of their own.
 */
#include "folder_packets.h"

#include "shared/base_data.h"

namespace stock {

void CUpdateFolderListPacket::DescribeRequestFields() { EncodeField(u"local_timestamp", BVT_DWORD); }

void CUpdateFolderListPacket::DescribeSuccess() {
  DecodeField(u"server_timestamp", BVT_DWORD);
  DecodeField(u"cGet_flag", BVT_BYTE);
  // A server with nothing new may end the body here.
  if (DecodeRemaining() == 0) return;
  DecodeBeginArray(u"arrGroupList", 2, TRUE);
  DecodeArrayMember(u"dwGroup_id", BVT_DWORD);
  DecodeArrayMemberStrZ(u"bsGroupName", 0);
  DecodeEndArray();
}

void CAddFolderPacket::DescribeRequestFields() { EncodeStrZ(u"bsGroupName", 0); }

void CAddFolderPacket::DescribeSuccess() { DecodeField(u"dwGroup_id", BVT_DWORD); }

void CDeleteFolderPacket::DescribeRequestFields() { EncodeField(u"dwGroup_id", BVT_DWORD); }

void CRenameFolderPacket::DescribeRequestFields() {
  EncodeField(u"dwGroup_id", BVT_DWORD);
  EncodeStrZ(u"bsGroupName", 0);
}

}  // namespace stock
