/*
 * Passes the receive folder and the safe degree to and from the ITalkpaneSetting service. It is
 * looked up on each call and no value is cached here.
 */
#include "security/file_transfers_setting.h"

#include "interfaces/talkpane_setting.h"

namespace talkpane {

namespace {

// Every operation answers S_OK, also without the settings service.
template <typename Call>
HRESULT Forward(const ServiceSource& services, Call call) {
  // The service's own result is dropped, so callers cannot learn of a failure from the return
  // value.
  if (const auto settings = FindService<ITalkpaneSetting>(services)) (void)call(settings.get());
  return S_OK;
}

}  // namespace

// The folder is written only by the service, so callers should initialise it beforehand.
HRESULT CFileTransfersSetting::GetRecvFilePath(BSTR* folder) {
  return Forward(m_services, [folder](ITalkpaneSetting* settings) { return settings->GetRecvFilePath(folder); });
}

HRESULT CFileTransfersSetting::SetRecvFilePath(BSTR folder) {
  return Forward(m_services, [folder](ITalkpaneSetting* settings) { return settings->SetRecvFilePath(folder); });
}

HRESULT CFileTransfersSetting::SetSafeDegree(DWORD degree) {
  return Forward(m_services, [degree](ITalkpaneSetting* settings) { return settings->SetSafeDegree(degree); });
}

HRESULT CFileTransfersSetting::GetSafeDegree(DWORD* degree) {
  return Forward(m_services, [degree](ITalkpaneSetting* settings) { return settings->GetSafeDegree(degree); });
}

}  // namespace talkpane
