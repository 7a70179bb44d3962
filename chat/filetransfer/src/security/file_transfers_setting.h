// The file-transfer settings of the current user, forwarded to the chat settings service: the
// folder of received files and the safe degree. Holds no state but where the service is found.
#pragma once

#include <utility>

#include "interfaces/file_transfer.h"
#include "module/talkpane_service.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace talkpane {

class ZV_TEST_API CFileTransfersSetting
    : public ComObject<CFileTransfersSetting, SingleThreadCount, DispatchStub<IFileTransfersSetting>> {
 public:
  // Forwards to the chat settings service `services` finds.
  explicit CFileTransfersSetting(ServiceSource services = PlatformService) : m_services(std::move(services)) {}

  HRESULT GetRecvFilePath(BSTR* folder) override;
  HRESULT SetRecvFilePath(BSTR folder) override;
  HRESULT SetSafeDegree(DWORD degree) override;
  HRESULT GetSafeDegree(DWORD* degree) override;

 protected:
  ~CFileTransfersSetting() override = default;

 private:
  ServiceSource m_services;
};

}  // namespace talkpane
