// How a packet travels over a long connection: the send-info data object handed to `Send`
// with it ("wCmd_SendInfo" and its companions).
#pragma once

#include "interfaces/peer_channel.h"
#include "port/types.h"
#include "port/visibility.h"

struct IBaseData;

namespace peerway {

// Raw messages of the long connection: reliable ones are acknowledged by the peer's
// connection with kRawMessageAck.
inline constexpr WORD CMD_LT_RAW_MSG = PeerCommand::kFirstRaw;
inline constexpr WORD kRawMessageAck = CMD_LT_RAW_MSG + 1;
inline constexpr WORD kUnreliableRawMessage = CMD_LT_RAW_MSG + 2;

struct PacketCarrier {
  WORD command = kUnreliableRawMessage;
  BYTE subCommand = 0;
  bool reliable = false;
  BYTE copiesPerSend = 3;
  BYTE retryLimit = 3;
  BYTE retryIntervalSeconds = 2;
};

// Writes the carrier's keys; the connection numbers the message ("wSeq_SendInfo" 0) and
// nothing is enciphered. False when a key could not be written.
[[nodiscard]] ZV_TEST_API bool WriteSendInfo(IBaseData* sendInfo, const PacketCarrier& carrier);

}  // namespace peerway
