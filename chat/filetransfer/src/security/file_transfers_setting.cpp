#include "security/file_transfers_setting.h"

#include "interfaces/talkpane_setting.h"
#include "shared/cs_cmd.h"

namespace talkpane {

namespace {

// Every operation answers S_OK, also without the settings service.
template <typename Call>
HRESULT forward(Call call) {
  if (const auto settings = CsCmd::Service<ITalkpaneSetting>()) (void)call(settings.get());
  return S_OK;
}

}  // namespace

HRESULT CFileTransfersSetting::GetRecvFilePath(BSTR* folder) {
  return forward([folder](ITalkpaneSetting* settings) { return settings->GetRecvFilePath(folder); });
}

HRESULT CFileTransfersSetting::SetRecvFilePath(BSTR folder) {
  return forward([folder](ITalkpaneSetting* settings) { return settings->SetRecvFilePath(folder); });
}

HRESULT CFileTransfersSetting::SetSafeDegree(DWORD degree) {
  return forward([degree](ITalkpaneSetting* settings) { return settings->SetSafeDegree(degree); });
}

HRESULT CFileTransfersSetting::GetSafeDegree(DWORD* degree) {
  return forward([degree](ITalkpaneSetting* settings) { return settings->GetSafeDegree(degree); });
}

}  // namespace talkpane
