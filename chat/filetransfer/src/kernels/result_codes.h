// The result codes of the transfers (TransferResultCode) for the codes Peerway's file sender
// and file receiver report.
#pragma once

#include "port/types.h"

namespace talkpane {

int SenderResult(DWORD senderCode);
int ReceiverResult(DWORD receiverCode);

}  // namespace talkpane
