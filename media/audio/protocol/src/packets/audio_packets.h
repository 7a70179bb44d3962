// The packet descriptions of the audio server's login, data and push packets: the media
// servers' room packets under the audio server's field names ("Audio_RoomId", …).
#pragma once

#include "media/media_packets.h"

namespace audio {

// Writes room, sub-room, ticket length, ticket and application type; reads the return code.
class CAudioLoginPacket final : public media::CRoomLoginPacket {
 public:
  CAudioLoginPacket() : CRoomLoginPacket(media::kAudioRoomFields) {}
};

// Writes one data chunk of the sender; reads the return code.
class CAudioSendPacket final : public media::CRoomSendPacket {
 public:
  CAudioSendPacket() : CRoomSendPacket(media::kAudioRoomFields) {}
};

// Reads one pushed chunk of another member: the data count comes from "Recv_Contentlen".
class CAudioRecvPacket final : public media::CRoomRecvPacket {
 public:
  CAudioRecvPacket() : CRoomRecvPacket(media::kAudioRoomFields) {}
};

using media::CKeepAlivePacket;

}  // namespace audio
