#include "c2cpic/c2c_environment.h"

#include "common/platform_core.h"
#include "common/vec_sink.h"
#include "core/peer_lookups.h"
#include "interfaces/contact_status.h"
#include "interfaces/long_connection.h"
#include "interfaces/peer_file_transfer.h"
#include "interfaces/sessions.h"
#include "shared/cs_cmd.h"

namespace c2cpic {

namespace {

template <typename I>
ComPtr<I> createObject() {
  ComPtr<IIMPlatformCore> core;
  ComPtr<I> object;
  if (PlatformCore::GetCore(core.put()) && core) (void)core->CreateObject(object.put());
  return object;
}

class Platform final : public C2CEnvironment {
 public:
  ComPtr<ILongConnection> CreateConnection(DWORD session) override {
    ComPtr<ILongConnectionMgr> manager;
    ComPtr<ILongConnection> connection;
    if (!CsCmd::GetService(manager.put()) || !manager ||
        FAILED(manager->CreateLongConnection(0, connection.put(), 0, session)))
      return {};
    return connection;
  }
  ComPtr<IFileSender> CreateSender() override { return createObject<IFileSender>(); }
  ComPtr<IFileReceiver> CreateReceiver() override { return createObject<IFileReceiver>(); }
  DWORD SelfUin() override { return peer_lookups::SelfUin(); }
  WORD SelfStatus() override {
    ComPtr<IContactStatusMgr> status;
    WORD value = OnlineStatus::kOffline;
    if (CsCmd::GetService(status.put()) && status) (void)status->GetStatus(SelfUin(), &value);
    return value;
  }
  void ReportStatus(DWORD peer, IBaseArray* statuses) override {
    for (IC2CImageStatusSink* sink : CVecSink<IC2CImageStatusSink>()) (void)sink->OnImageStatus(peer, statuses);
  }
};

}  // namespace

std::shared_ptr<C2CEnvironment> PlatformEnvironment() { return std::make_shared<Platform>(); }

}  // namespace c2cpic
