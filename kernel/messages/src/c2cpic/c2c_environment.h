// What the one-to-one picture transfer needs from outside: long connections, file senders
// and receivers, the own Uin and status, and the status sinks. The platform's is the
// default; it can be handed in.
#pragma once

#include <memory>

#include "port/com.h"

struct IBaseArray;
struct IFileReceiver;
struct IFileSender;
struct ILongConnection;

namespace c2cpic {

class C2CEnvironment {
 public:
  virtual ~C2CEnvironment() = default;
  virtual ComPtr<ILongConnection> CreateConnection(DWORD session) = 0;
  virtual ComPtr<IFileSender> CreateSender() = 0;
  virtual ComPtr<IFileReceiver> CreateReceiver() = 0;
  virtual DWORD SelfUin() = 0;
  virtual WORD SelfStatus() = 0;
  // Tells every IC2CImageStatusSink.
  virtual void ReportStatus(DWORD peer, IBaseArray* statuses) = 0;
};

std::shared_ptr<C2CEnvironment> PlatformEnvironment();

}  // namespace c2cpic
