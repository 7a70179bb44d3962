/*
 * Describes the room packets' bodies field by field, by the names under which the request builders
 * store the values and the push reader fetches them. The order of the calls is the order of the
 * fields in the packet, so it cannot be changed on one side alone.
 */
#include "media/media_packets.h"

#include "shared/base_data.h"

namespace media {

void CRoomRequestPacket::DescribeReply(IBaseData*) {
  SetUtf8(TRUE);
  DecodeField(u"dwRetCode", BVT_DWORD);
  DecodeStrZ(u"strRetMsg", 0);
}

void CRoomLoginPacket::DescribeRequest() {
  SetUtf8(TRUE);
  EncodeField(m_room.roomId, BVT_DWORD);
  EncodeField(m_room.subRoomId, BVT_DWORD);
  EncodeField(m_room.ticketLen, BVT_BYTE);
  EncodeStrZ(m_room.ticket, 0);
  EncodeField(m_room.appType, BVT_WORD);
}

void CRoomSendPacket::DescribeRequest() {
  EncodeField(m_room.roomId, BVT_DWORD);
  EncodeField(m_room.subRoomId, BVT_DWORD);
  EncodeField(u"Send_ContetType", BVT_BYTE);
  EncodeField(u"Send_Seq", BVT_DWORD);
  EncodeField(u"Send_Time", BVT_DWORD);
  EncodeField(u"Send_Contentlen", BVT_WORD);
  EncodeMemRaw(u"Send_AutoData");
}

void CRoomRecvPacket::DescribeReply(IBaseData*) {
  DecodeField(m_room.roomId, BVT_DWORD);
  DecodeField(m_room.subRoomId, BVT_DWORD);
  DecodeField(u"Recv_ContetType", BVT_BYTE);
  DecodeField(u"Recv_Seq", BVT_DWORD);
  DecodeField(u"Recv_Time", BVT_DWORD);
  if (!DecodeField(u"Recv_Contentlen", BVT_WORD)) return;
  // The byte count comes from the field just decoded: a Recv_Contentlen of 5 takes 5 bytes.
  // Without it the data cannot be sized.
  DecodeMemFixed(u"Recv_AutoData", int(GetReplyNumber(u"Recv_Contentlen")));
}

}  // namespace media
