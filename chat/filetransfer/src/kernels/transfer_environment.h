// What the file-transfer kernels reach outside themselves: Peerway's long connections, file
// senders and receivers, the security centre, the listeners of the manager's events and the
// clock of the send and accept delays. The program uses PlatformTransferEnvironment() over the
// services it is given; tests hand in fakes.
#pragma once

#include <functional>
#include <vector>

#include "port/com.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IFileReceiver;
struct IFileRequestSink;
struct IFileSender;
struct IFileTransferEvent;
struct ILongConnection;

namespace talkpane {

struct ITXFileTransferSecurityCenter;

struct TransferEnvironment {
  // Session 0: a new outgoing connection; another: the connection of that incoming session.
  std::function<ComPtr<ILongConnection>(DWORD session)> createConnection;
  std::function<ComPtr<IFileSender>()> createSender;
  std::function<ComPtr<IFileReceiver>()> createReceiver;
  std::function<ComPtr<ITXFileTransferSecurityCenter>()> securityCenter;
  // Collected anew for each event, in registration order.
  std::function<std::vector<ComPtr<IFileTransferEvent>>()> transferListeners;
  std::function<std::vector<ComPtr<IFileRequestSink>>()> requestListeners;
  std::function<INT64()> nowSeconds;

  void RaiseTransfer(const std::function<void(IFileTransferEvent*)>& call) const;
  void RaiseRequest(const std::function<void(IFileRequestSink*)>& call) const;
};

ZV_TEST_API TransferEnvironment PlatformTransferEnvironment(const ServiceSource& services);

}  // namespace talkpane
