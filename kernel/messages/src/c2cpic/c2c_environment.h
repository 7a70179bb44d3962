// What the one-to-one picture transfer needs from outside: long connections, file senders
// and receivers, the own Uin and status, and the status sinks. The platform's is the
// default; it can be handed in.
#pragma once

#include <memory>

#include "port/com.h"
#include "services/service_source.h"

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

// Over `services`, the platform core's when none is given.
std::shared_ptr<C2CEnvironment> PlatformEnvironment(ServiceSource services = kernel::PlatformService);

}  // namespace c2cpic
