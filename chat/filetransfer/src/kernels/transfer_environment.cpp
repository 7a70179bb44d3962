/*
 * Connects the transfer kernels to the platform through a set of replaceable functions. Objects
 * and services are fetched when a function is called, not when the environment is built, and a
 * failed fetch gives an empty pointer that the caller has to check. Events go to a list gathered
 * for that one event and are delivered one listener after another in the caller's thread.
 */
#include "kernels/transfer_environment.h"

#include <QDateTime>

#include "common/platform_core.h"
#include "common/vec_sink.h"
#include "interfaces/file_transfer.h"
#include "interfaces/long_connection.h"
#include "interfaces/peer_file_transfer.h"
#include "security/security_center.h"

namespace talkpane {

namespace {

ComPtr<IIMPlatformCore> PlatformCoreObject() {
  ComPtr<IIMPlatformCore> core;
  if (!PlatformCore::GetCore(core.Put())) return {};
  return core;
}

ComPtr<IFileSender> CreateSender() {
  ComPtr<IFileSender> sender;
  // The result can be dropped because the pointer itself tells the caller: it stays empty without
  // a core.
  if (const auto core = PlatformCoreObject()) (void)core->CreateObject(sender.Put());
  return sender;
}

ComPtr<IFileReceiver> CreateReceiver() {
  ComPtr<IFileReceiver> receiver;
  if (const auto core = PlatformCoreObject()) (void)core->CreateObject(receiver.Put());
  return receiver;
}

// Copying the sinks into a separate list means that a listener joining or leaving during an event
// does not disturb the loop that delivers it.
std::vector<ComPtr<IFileTransferEvent>> TransferListeners() {
  std::vector<ComPtr<IFileTransferEvent>> listeners;
  for (IFileTransferEvent* sink : CVecSink<IFileTransferEvent>()) listeners.emplace_back(sink);
  return listeners;
}

std::vector<ComPtr<IFileRequestSink>> RequestListeners() {
  std::vector<ComPtr<IFileRequestSink>> listeners;
  for (IFileRequestSink* sink : CVecSink<IFileRequestSink>()) listeners.emplace_back(sink);
  return listeners;
}

ComPtr<ILongConnection> CreateConnection(const ServiceSource& services, DWORD session) {
  const auto manager = FindService<ILongConnectionMgr>(services);
  ComPtr<ILongConnection> connection;
  if (!manager || FAILED(manager->CreateLongConnection(0, connection.Put(), 0, session))) return {};
  return connection;
}

}  // namespace

void TransferEnvironment::RaiseTransfer(const std::function<void(IFileTransferEvent*)>& call) const {
  // An environment without this function simply has no listeners; calling an empty std::function
  // would throw.
  if (!transferListeners) return;
  for (const ComPtr<IFileTransferEvent>& listener : transferListeners()) call(listener.get());
}

void TransferEnvironment::RaiseRequest(const std::function<void(IFileRequestSink*)>& call) const {
  if (!requestListeners) return;
  for (const ComPtr<IFileRequestSink>& listener : requestListeners()) call(listener.get());
}

TransferEnvironment PlatformTransferEnvironment(const ServiceSource& services) {
  TransferEnvironment environment;
  // The services are captured by value, so the function does not depend on the caller's reference
  // staying valid.
  environment.createConnection = [services](DWORD session) { return CreateConnection(services, session); };
  environment.createSender = CreateSender;
  environment.createReceiver = CreateReceiver;
  environment.securityCenter = [services] { return FindService<ITXFileTransferSecurityCenter>(services); };
  environment.transferListeners = TransferListeners;
  environment.requestListeners = RequestListeners;
  environment.nowSeconds = [] { return QDateTime::currentSecsSinceEpoch(); };
  return environment;
}

}  // namespace talkpane
