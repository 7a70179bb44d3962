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

// A raw message as the file and stream packets travel: `wSeq` 0 (the connection numbers the
// message), never enciphered; unreliable ones carry the same repetition bytes as the peer's.
constexpr SendInfo RawMessage(WORD command, BYTE subCommand, bool reliable, BYTE copies = 3, BYTE retryLimit = 3,
                              BYTE retryIntervalSeconds = 2) {
  SendInfo info;
  info.wCmd = command;
  info.cSubCmd = subCommand;
  info.bNeedReply = reliable;
  info.cPacketNumPerTime = copies;
  info.cRetryLimit = retryLimit;
  info.cRetryInterval = retryIntervalSeconds;
  return info;
}

// Writes the send-info keys of `info`. False when a key could not be written.
[[nodiscard]] ZV_TEST_API bool WriteSendInfo(IBaseData* sendInfo, const SendInfo& info);

}  // namespace peerway
