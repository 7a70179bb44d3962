/*
 * Describes the login, send and push packets field by field; the order of the calls sets the
 * layout. Login and send replies share one shape, a return code followed by a message, while a
 * push carries the sound itself.
 */
#include "packets/audio_packets.h"

#include "shared/base_data.h"

namespace audio {
void CAudioLoginPacket::DescribeRequest() {
  SetUtf8(TRUE);
  EncodeField(u"Audio_RoomId", BVT_DWORD);
  EncodeField(u"Audio_SubRoomId", BVT_DWORD);
  EncodeField(u"Audio_TicketLen", BVT_BYTE);
  EncodeStrZ(u"Audio_Ticket", 0);
  EncodeField(u"Audio_AppType", BVT_WORD);
}

void CAudioLoginPacket::DescribeReply(IBaseData*) {
  SetUtf8(TRUE);
  DecodeField(u"dwRetCode", BVT_DWORD);
  DecodeStrZ(u"strRetMsg", 0);
}

void CAudioSendPacket::DescribeRequest() {
  EncodeField(u"Audio_RoomId", BVT_DWORD);
  EncodeField(u"Audio_SubRoomId", BVT_DWORD);
  EncodeField(u"Send_ContetType", BVT_BYTE);
  EncodeField(u"Send_Seq", BVT_DWORD);
  EncodeField(u"Send_Time", BVT_DWORD);
  EncodeField(u"Send_Contentlen", BVT_WORD);
  EncodeMemRaw(u"Send_AutoData");
}

void CAudioSendPacket::DescribeReply(IBaseData*) {
  SetUtf8(TRUE);
  DecodeField(u"dwRetCode", BVT_DWORD);
  DecodeStrZ(u"strRetMsg", 0);
}

void CAudioRecvPacket::DescribeReply(IBaseData*) {
  DecodeField(u"Audio_RoomId", BVT_DWORD);
  DecodeField(u"Audio_SubRoomId", BVT_DWORD);
  DecodeField(u"Recv_ContetType", BVT_BYTE);
  DecodeField(u"Recv_Seq", BVT_DWORD);
  DecodeField(u"Recv_Time", BVT_DWORD);
  // The data has no length of its own: the count decoded here says how many bytes follow, so
  // without it decoding ends before the data field. A count of 320 takes 320 bytes.
  if (!DecodeField(u"Recv_Contentlen", BVT_WORD)) return;
  DecodeMemFixed(u"Recv_AutoData", int(GetReplyNumber(u"Recv_Contentlen")));
}

}  // namespace audio
