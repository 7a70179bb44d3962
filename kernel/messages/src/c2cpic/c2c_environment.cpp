#include "c2cpic/c2c_environment.h"

#include <utility>

#include "common/platform_core.h"
#include "common/vec_sink.h"
#include "core/peer_lookups.h"
#include "interfaces/contact_status.h"
#include "interfaces/long_connection.h"
#include "interfaces/peer_file_transfer.h"
#include "interfaces/sessions.h"

namespace c2cpic {

namespace {

template <typename I>
ComPtr<I> CreateObject() {
  ComPtr<IIMPlatformCore> core;
  ComPtr<I> object;
  if (PlatformCore::GetCore(core.Put()) && core) (void)core->CreateObject(object.Put());
  return object;
}

class Platform final : public C2CEnvironment {
 public:
  explicit Platform(ServiceSource services) : m_services(std::move(services)) {}

  ComPtr<ILongConnection> CreateConnection(DWORD session) override {
    const auto manager = FindService<ILongConnectionMgr>(m_services);
    ComPtr<ILongConnection> connection;
    if (!manager || FAILED(manager->CreateLongConnection(0, connection.Put(), 0, session))) return {};
    return connection;
  }
  ComPtr<IFileSender> CreateSender() override { return CreateObject<IFileSender>(); }
  ComPtr<IFileReceiver> CreateReceiver() override { return CreateObject<IFileReceiver>(); }
  DWORD SelfUin() override { return peer_lookups::SelfUin(m_services); }
  WORD SelfStatus() override {
    const auto status = FindService<IContactStatusMgr>(m_services);
    WORD value = OnlineStatus::kOffline;
    if (status) (void)status->GetStatus(SelfUin(), &value);
    return value;
  }
  void ReportStatus(DWORD peer, IBaseArray* statuses) override {
    for (IC2CImageStatusSink* sink : CVecSink<IC2CImageStatusSink>()) (void)sink->OnImageStatus(peer, statuses);
  }

 private:
  ServiceSource m_services;
};

}  // namespace

std::shared_ptr<C2CEnvironment> PlatformEnvironment(ServiceSource services) {
  return std::make_shared<Platform>(std::move(services));
}

}  // namespace c2cpic
