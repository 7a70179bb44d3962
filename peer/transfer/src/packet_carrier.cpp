// The send-info data object.
#include "packet_carrier.h"

#include "shared/base_data.h"

namespace peerway {

// Copies each field of the descriptor into the keyed data object that goes with a packet, and
// turns the two flags into TRUE or FALSE. The writes are chained, so the first failure stops the
// rest and leaves the earlier keys set; a null object gives false.
bool WriteSendInfo(IBaseData* sendInfo, const SendInfo& info) {
  if (!sendInfo) return false;
  return SUCCEEDED(sendInfo->SetWord(SendInfoKey::kCmd, info.wCmd)) &&
         SUCCEEDED(sendInfo->SetWord(SendInfoKey::kSeq, info.wSeq)) &&
         SUCCEEDED(sendInfo->SetByte(SendInfoKey::kSubCmd, info.cSubCmd)) &&
         SUCCEEDED(sendInfo->SetBool(SendInfoKey::kNeedEncrpt, info.bNeedEncrpt ? TRUE : FALSE)) &&
         SUCCEEDED(sendInfo->SetBool(SendInfoKey::kNeedReply, info.bNeedReply ? TRUE : FALSE)) &&
         SUCCEEDED(sendInfo->SetByte(SendInfoKey::kPacketNumPerTime, info.cPacketNumPerTime)) &&
         SUCCEEDED(sendInfo->SetByte(SendInfoKey::kRetryLimit, info.cRetryLimit)) &&
         SUCCEEDED(sendInfo->SetByte(SendInfoKey::kRetryInterval, info.cRetryInterval));
}

}  // namespace peerway
