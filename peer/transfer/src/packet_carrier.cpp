// The send-info data object.
#include "packet_carrier.h"

#include "shared/base_data.h"

namespace peerway {

bool WriteSendInfo(IBaseData* sendInfo, const PacketCarrier& carrier) {
  if (!sendInfo) return false;
  return SUCCEEDED(sendInfo->SetWord(SendInfoKey::kCmd, carrier.command)) &&
         SUCCEEDED(sendInfo->SetWord(SendInfoKey::kSeq, 0)) &&
         SUCCEEDED(sendInfo->SetByte(SendInfoKey::kSubCmd, carrier.subCommand)) &&
         SUCCEEDED(sendInfo->SetBool(SendInfoKey::kNeedEncrpt, FALSE)) &&
         SUCCEEDED(sendInfo->SetBool(SendInfoKey::kNeedReply, carrier.reliable ? TRUE : FALSE)) &&
         SUCCEEDED(sendInfo->SetByte(SendInfoKey::kPacketNumPerTime, carrier.copiesPerSend)) &&
         SUCCEEDED(sendInfo->SetByte(SendInfoKey::kRetryLimit, carrier.retryLimit)) &&
         SUCCEEDED(sendInfo->SetByte(SendInfoKey::kRetryInterval, carrier.retryIntervalSeconds));
}

}  // namespace peerway
