// The file-transfer settings of the current user, forwarded to the chat settings service: the
// folder of received files and the safe degree. Holds no state of its own.
#pragma once

#include "interfaces/file_transfer.h"
#include "port/visibility.h"

namespace talkpane {

class ZV_TEST_API CFileTransfersSetting
    : public ComObject<CFileTransfersSetting, SingleThreadCount, DispatchStub<IFileTransfersSetting>> {
 public:
  HRESULT GetRecvFilePath(BSTR* folder) override;
  HRESULT SetRecvFilePath(BSTR folder) override;
  HRESULT SetSafeDegree(DWORD degree) override;
  HRESULT GetSafeDegree(DWORD* degree) override;

 protected:
  ~CFileTransfersSetting() override = default;
};

}  // namespace talkpane
