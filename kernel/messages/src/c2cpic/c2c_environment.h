// What the one-to-one picture transfer needs from outside: long connections, file senders
// and receivers, the own Uin and status, and the status sinks. The platform's is the
// default; it can be handed in.
#pragma once

#include <memory>

#include "c2cpic/peer_file_transfer.h"

struct IBaseArray;

namespace c2cpic {

class C2CEnvironment {
 public:
  virtual ~C2CEnvironment() = default;
  virtual ComPtr<peerway::ILongConnection> CreateConnection(DWORD session) = 0;
  virtual ComPtr<peerway::IFileSender> CreateSender() = 0;
  virtual ComPtr<peerway::IFileReceiver> CreateReceiver() = 0;
  virtual DWORD SelfUin() = 0;
  virtual WORD SelfStatus() = 0;
  // Tells every IC2CImageStatusSink.
  virtual void ReportStatus(DWORD peer, IBaseArray* statuses) = 0;
};

std::shared_ptr<C2CEnvironment> PlatformEnvironment();

}  // namespace c2cpic
