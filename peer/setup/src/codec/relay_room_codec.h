// The packets of one relay room: built from the room's state with the client-server packet
// codec (command 22, unenciphered, the own Uin as sender and the target Uin as destination,
// a sequence per sub-command) and taken apart again. The readers read the body of the packet
// last split.
//
// Room content (sub-commands 8 and 13) carries in "bufContent" the CRC-32 of the data (4
// bytes, big-endian), the data length (2 bytes, big-endian) and the 1 to 65535 data bytes.
#pragma once

#include <memory>

#include "codec/room_bodies.h"
#include "helpers/peer_identity.h"
#include "shared/buffer.h"

class CCcSeqManager;
class CIMCSProtocol;
struct IBaseData;

namespace peerway {

class ZV_TEST_API CRelayRoomCodec {
 public:
  // The room's side of the packets, filled by the room before building.
  struct Room {
    DWORD targetUin = 0;
    DWORD peerAddress = 0;
    WORD appType = 0;
    WORD peerVersion = 0;  // sent as "wFriendVer"
    DWORD roomId = 0;
    CBuffer sessionKey;  // 16 bytes
    CBuffer roomKey;     // 16 bytes, told to the peer in 22/12
  };

  CRelayRoomCodec();
  ~CRelayRoomCodec();
  CRelayRoomCodec(const CRelayRoomCodec&) = delete;
  CRelayRoomCodec& operator=(const CRelayRoomCodec&) = delete;

  // False when the own Uin is 0.
  [[nodiscard]] bool Init(const ServiceSource& services = PlatformService);
  Room& RoomData() { return m_room; }

  [[nodiscard]] bool BuildApplyRoom(CBuffer& packet);
  [[nodiscard]] bool BuildOpenRoom(CBuffer& packet);
  // Refuses no data, and more than 65535 bytes.
  [[nodiscard]] bool BuildContent(const BYTE* data, DWORD length, CBuffer& packet);

  [[nodiscard]] bool SplitPacket(const BYTE* bytes, DWORD length, WORD& subCmd, WORD& seq);
  // The room id only when the code is 0; left as it was otherwise.
  [[nodiscard]] bool ReadApplyAnswer(DWORD& retCode, DWORD& roomId);
  [[nodiscard]] bool ReadOpenAnswer(DWORD& retCode);
  [[nodiscard]] bool ReadNotice(WORD& contentType, DWORD& roomId);
  // The room id only when the answer carries one.
  [[nodiscard]] bool ReadContentAnswer(DWORD& retCode, DWORD& roomId);
  // Relayed content of type 8210 whose CRC-32 matches; a mismatch is logged and dropped.
  [[nodiscard]] bool ReadContent(CBuffer& data);

 private:
  bool Build(WORD subCmd, IBaseData* body, CBuffer& packet);
  bool ReadBody(RoomBody kind, IBaseData** body);
  ComPtr<IBaseData> NewBody(bool withRoomId);

  std::unique_ptr<CIMCSProtocol> m_packets;
  std::unique_ptr<CCcSeqManager> m_sequences;
  Room m_room;
};

}  // namespace peerway
