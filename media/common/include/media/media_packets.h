// The packet descriptions of the media servers' room login, data, push and keep-alive packets.
// The audio and the video server use the same bodies under their own room field names.
// Numbers are big-endian and texts UTF-8 with a closing zero byte.
#pragma once

#include "shared/field_coder.h"

namespace media {

// The body fields whose names differ between the servers.
struct RoomFieldNames {
  const char16_t* roomId;
  const char16_t* subRoomId;
  const char16_t* ticketLen;
  const char16_t* ticket;
  const char16_t* appType;
};

inline constexpr RoomFieldNames kAudioRoomFields{u"Audio_RoomId", u"Audio_SubRoomId", u"Audio_TicketLen",
                                                 u"Audio_Ticket", u"Audio_AppType"};
inline constexpr RoomFieldNames kVideoRoomFields{u"Video_RoomId", u"Video_SubRoomId", u"Video_TicketLen",
                                                 u"Video_Ticket", u"Video_AppType"};

// A request whose reply is the return code ("dwRetCode", 0 for success) and its message.
class CRoomRequestPacket : public CPacketFieldCoder {
 public:
  explicit CRoomRequestPacket(const RoomFieldNames& room) : m_room(room) {}

 protected:
  void DescribeReply(IBaseData* context) override;

  const RoomFieldNames& m_room;
};

// Writes room, sub-room, ticket length, ticket and application type.
class CRoomLoginPacket : public CRoomRequestPacket {
 public:
  using CRoomRequestPacket::CRoomRequestPacket;

 protected:
  void DescribeRequest() override;
};

// Writes one piece of the sender's data.
class CRoomSendPacket : public CRoomRequestPacket {
 public:
  using CRoomRequestPacket::CRoomRequestPacket;

 protected:
  void DescribeRequest() override;
};

// Reads one pushed piece of another member: the data count comes from "Recv_Contentlen".
class CRoomRecvPacket : public CPacketFieldCoder {
 public:
  explicit CRoomRecvPacket(const RoomFieldNames& room) : m_room(room) {}

 protected:
  void DescribeReply(IBaseData* context) override;

 private:
  const RoomFieldNames& m_room;
};

// The keep-alive: an empty body, a reply that is not read.
class CKeepAlivePacket : public CPacketFieldCoder {};

}  // namespace media
