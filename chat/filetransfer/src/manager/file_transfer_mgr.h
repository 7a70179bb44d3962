// The chat module's file-transfer service: hands out cookies, dispatches commands to the
// peer's transfer kernel, takes incoming requests from Peerway's reception through its request
// hook, and lends out settings objects.
#pragma once

#include <map>
#include <memory>

#include "interfaces/file_transfer.h"
#include "interfaces/platform_core.h"
#include "kernels/transfer_environment.h"
#include "port/visibility.h"

namespace talkpane {

class CFileTransferKernel;
class RequestHook;

class ZV_TEST_API CFileTransferMgr : public ComObject<CFileTransferMgr, SingleThreadCount,
                                                      DispatchStub<IFileTransferMgr>, DispatchStub<IIMComponent>> {
 public:
  CFileTransferMgr();
  explicit CFileTransferMgr(TransferEnvironment environment);

  // Also answers IIMObject, with the component interface.
  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT SendFile(const GUID* app, DWORD uin, BSTR path, DWORD reserved, DWORD* cookie, int* result) override;
  HRESULT Accept(DWORD uin, DWORD cookie, BSTR folder, BSTR fullPath, int* result, BSTR* savedPath) override;
  HRESULT Refuse(DWORD uin, DWORD cookie) override;
  HRESULT Cancel(DWORD uin, DWORD cookie) override;
  HRESULT SetPause(int mode, DWORD uin, DWORD cookie) override;
  HRESULT Close(DWORD uin, DWORD cookie) override;
  HRESULT ReportTransferInfo(DWORD uin, DWORD reserved) override;
  HRESULT GetSettings(IFileTransfersSetting** setting) override;

  // Arms and empties the request hook.
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  // {8ABC4C94}: the request hook; E_FAIL for any other point.
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // A peer's request handed over by the reception.
  HRESULT OnLongCnnRequest(const GUID* app, DWORD sessionId, IBaseData* request);

 protected:
  ~CFileTransferMgr() override;

 private:
  CFileTransferKernel& KernelOf(DWORD uin);
  CFileTransferKernel* FindKernel(DWORD uin) const;

  TransferEnvironment m_env;
  std::map<DWORD, std::unique_ptr<CFileTransferKernel>> m_kernels;
  DWORD m_nextCookie = 1;
  ComPtr<RequestHook> m_hook;
};

}  // namespace talkpane
