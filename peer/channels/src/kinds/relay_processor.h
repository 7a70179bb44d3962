// What a relay server's packet means to a relayed channel: the server closing the room or
// failing, an error answer to our relay data, or a piece of the peer's traffic.
#pragma once

#include <QByteArray>

#include "port/types.h"
#include "port/visibility.h"

namespace peerway {
class CRelayRoomCodec;
}  // namespace peerway

class ZV_TEST_API CLongCnnSvrRelayProcessor {
 public:
  struct Result {
    bool close = false;
    bool hasData = false;
    QByteArray data;
  };

  // `subCmd` is the sub-command of the packet the codec split last; its body is read here.
  void Process(peerway::CRelayRoomCodec& codec, WORD subCmd, Result& result) const;
};
