// The sync server's ping (command 23, sub-command 1): an empty request from the own Uin to
// destination 0, answered with the acknowledgement and, for code 0, the outside address under
// which the server saw the sender ("dwIP" as stored, "wPort").
#pragma once

#include <memory>

#include "helpers/peer_identity.h"

class CBuffer;
class CCcSeqManager;
class CIMCSProtocol;
struct IBaseData;

namespace peerway {

class ZV_TEST_API CPingSvrCodec {
 public:
  CPingSvrCodec();
  ~CPingSvrCodec();
  CPingSvrCodec(const CPingSvrCodec&) = delete;
  CPingSvrCodec& operator=(const CPingSvrCodec&) = delete;

  // Takes the own identity; false when the own Uin is 0.
  [[nodiscard]] bool Init(const ServiceSource& services = PlatformService);
  [[nodiscard]] bool BuildPing(CBuffer& packet);
  [[nodiscard]] bool ReadAnswer(const BYTE* bytes, DWORD length, WORD& subCmd, WORD& seq, IBaseData** answer);

 private:
  std::unique_ptr<CIMCSProtocol> m_packets;
  std::unique_ptr<CCcSeqManager> m_sequences;
};

}  // namespace peerway
