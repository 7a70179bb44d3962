// The security centre of incoming files: whether an offered file may be shown to the user at
// all. With safe degree 2 in the settings every file is refused, with a prompt for each side.
#pragma once

#include <utility>

#include "interfaces/platform_core.h"
#include "module/talkpane_service.h"
#include "port/bstr.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace talkpane {

// Verdicts of CheckFile.
namespace SecurityVerdict {
inline constexpr int kRefuse = 3;
inline constexpr int kNoObjection = 255;
}  // namespace SecurityVerdict

struct ZV_INTERFACE ITXFileTransferSecurityCenter : IUnknown {
  static constexpr IID iid = "{968A33C6-56BC-44B5-AF75-0EE79477C69D}"_guid;
  // E_INVALIDARG when an output is null; the prompts are set only with verdict kRefuse.
  virtual HRESULT CheckFile(DWORD uin, BSTR fileName, int* verdict, BSTR* recvPrompt, BSTR* sendPrompt) = 0;  // 3
  virtual HRESULT Reserved4(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) = 0;  // 4: no operation
  virtual HRESULT Reserved5(DWORD) = 0;                                                   // 5: no operation
  // 0, 1 or 2, else E_INVALIDARG. The level plays no part in the verdict.
  virtual HRESULT SetLevel(BYTE level) = 0;  // 6

 protected:
  ~ITXFileTransferSecurityCenter() = default;
};

class ZV_TEST_API CTXFileTransferSecurityCenter
    : public ComObject<CTXFileTransferSecurityCenter, SingleThreadCount, ITXFileTransferSecurityCenter, IdleIMObject> {
 public:
  // The safe degree is read from the file transfer manager `services` finds.
  explicit CTXFileTransferSecurityCenter(ServiceSource services = PlatformService) : m_services(std::move(services)) {}

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT CheckFile(DWORD uin, BSTR fileName, int* verdict, BSTR* recvPrompt, BSTR* sendPrompt) override;
  HRESULT Reserved4(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) override { return S_OK; }
  HRESULT Reserved5(DWORD) override { return S_OK; }
  HRESULT SetLevel(BYTE level) override;

 protected:
  ~CTXFileTransferSecurityCenter() override = default;

 private:
  BYTE m_level = 1;
  ServiceSource m_services;
};

}  // namespace talkpane
