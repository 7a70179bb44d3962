// The bodies of the packets Peerway sends straight to a server, unenciphered: the rooms of
// the relay servers (command 22) and the ping of the sync server (command 23, sub-command 1).
// Each coder codes the request and reads its answer, which begins with the acknowledgement.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

struct IProtocolParseBase;

namespace peerway {

namespace RoomCmd {
inline constexpr WORD kCommand = 22;
inline constexpr WORD kApplyRoom = 4;
inline constexpr WORD kOpenRoom = 6;
inline constexpr WORD kServerPush = 7;
inline constexpr WORD kContent = 8;
inline constexpr WORD kContentDelivered = 13;

// "wContetType" of a server push, and of room content.
inline constexpr WORD kRoomOpen = 0;
inline constexpr WORD kRoomClosed = 1;
inline constexpr WORD kServerFault = 2;
inline constexpr WORD kRelayContent = 8210;
}  // namespace RoomCmd

namespace PingCmd {
inline constexpr WORD kCommand = 23;
inline constexpr WORD kPing = 1;
}  // namespace PingCmd

enum class RoomBody {
  ApplyRoom,   // "buf16SessionKey" (1-byte length), "wAppType", "dwPeerIp", "wFriendVer";
               // answer: "dwRoomId" after the acknowledgement when "dwRetCode" is 0
  OpenRoom,    // "buf16SessionKey", "dwRoomId"; answer as for ApplyRoom
  Content,     // "buf16SessionKey", "dwRoomId", "wContetType", "bufContent" (2-byte length);
               // answer: "dwRoomId" when at least 4 bytes follow the acknowledgement
  ServerPush,  // 7 and 13, from the server only: "dwRoomId", "wContetType", "bufContent"
  PingAnswer,  // empty request; answer: "dwIP" (as stored) and "wPort" when "dwRetCode" is 0
};

// A new body coder with one reference; E_FAIL when it cannot be made.
[[nodiscard]] ZV_TEST_API HRESULT CreateRoomBodyCoder(RoomBody kind, IProtocolParseBase** coder);

}  // namespace peerway
