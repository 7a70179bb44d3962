/*
 * Keeps one CFileTransferKernel per peer Uin and routes each command to it by Uin, then by cookie.
 * SendFile and an incoming request create the peer's kernel when needed and draw cookies from one
 * counter, so a send and a receive do not share a number. The other transfer commands only look a
 * kernel up and fail with E_INVALIDARG when the peer has none. Incoming requests arrive through
 * the hook, which has a handler only between OnStart and OnStop.
 */
#include "manager/file_transfer_mgr.h"

#include "interfaces/long_connection.h"
#include "interfaces/long_connection_config.h"
#include "kernels/file_receiver_kernel.h"
#include "kernels/file_sender_kernel.h"
#include "kernels/file_transfer_kernel.h"
#include "manager/request_hook.h"
#include "module/talkpane_service.h"
#include "port/answer_as.h"
#include "security/file_transfers_setting.h"
#include "shared/base_data.h"
#include "shared/module_log.h"

namespace talkpane {

namespace {

template <typename... Args>
void Log(const char16_t* format, Args... args) {
  ModuleLog::Write(u"-", 0, u"--", 2, u"CFileTransferMgr", format, args...);
}

QString TextOf(BSTR text) { return text ? ToQString(text) : QString(); }

}  // namespace

// Production set-up: the environment is built on the platform's services, while the other
// constructor takes one from its caller.
CFileTransferMgr::CFileTransferMgr() : CFileTransferMgr(PlatformTransferEnvironment(PlatformService)) {}

CFileTransferMgr::CFileTransferMgr(TransferEnvironment environment)
    : m_env(std::move(environment)), m_hook(RequestHook::Make()) {}

CFileTransferMgr::~CFileTransferMgr() {
  // Kernels refer to m_env, so they go while it still exists. The hook may outlive the manager
  // through references lent by GetExtension, and its handler captures this, so it has to be
  // emptied.
  m_kernels.clear();
  m_hook->onRequest = nullptr;
}

// The two-step casts choose which base answers; IDispatch is the one of the file-transfer
// interface, not of the component interface.
HRESULT CFileTransferMgr::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMObject*>(static_cast<IIMComponent*>(this)), object);
  if (riid == uuidof<IDispatch>())
    return AnswerAs(static_cast<IDispatch*>(static_cast<IFileTransferMgr*>(this)), object);
  return ComObject::QueryInterface(riid, object);
}

CFileTransferKernel* CFileTransferMgr::FindKernel(DWORD uin) const {
  const auto found = m_kernels.find(uin);
  return found == m_kernels.end() ? nullptr : found->second.get();
}

// Finds or creates the peer's kernel. It then stays in the map until the manager is destroyed, so
// the reference remains valid across later insertions.
CFileTransferKernel& CFileTransferMgr::KernelOf(DWORD uin) {
  auto& kernel = m_kernels[uin];
  if (!kernel) kernel = std::make_unique<CFileTransferKernel>(m_env, uin);
  return *kernel;
}

HRESULT CFileTransferMgr::SendFile(const GUID* app, DWORD uin, BSTR path, DWORD, DWORD* cookie, int* result) {
  // The caller must pass in a cookie of 0. Numbering starts at 1, so a non-zero value suggests a
  // cookie that is already in use.
  if (!cookie || !path || *cookie != 0 || !app) return E_INVALIDARG;
  CFileTransferKernel& kernel = KernelOf(uin);
  *cookie = m_nextCookie++;
  // The cookie is spent even if the start fails: when the first send gets 1 and fails, the next
  // transfer gets 2.
  int code = TransferResultCode::kSuccess;
  const HRESULT hr = kernel.StartSend(*cookie, ToQString(path), *app, &code);
  if (result) *result = code;
  if (SUCCEEDED(hr)) return hr;

  // A failed start still has to reach the listeners, so a finished record with zero sizes and the
  // result code is reported as a list of one.
  ComPtr<IBaseData> record;
  if (BaseData::CreateData(record.Put())) {
    (void)record->SetDword(u"dwTransferSize", 0);
    (void)record->SetStr(u"strFileName", path);
    (void)record->SetDword(u"dwFileSize", 0);
    (void)record->SetInt(u"nRunState", TransferRunState::kEnd);
    (void)record->SetInt(u"nResult", code);
  }
  Log(u"ActiveReportTransferInfoForFailed Cookie[%u] eResult[%d]", *cookie, code);
  Log(u"OnReportTransferInfo dwTargetUin[%u] dwFileCookie[%u] ", uin, *cookie);
  // Copied so that each listener gets the same number, whatever happens to the caller's variable
  // meanwhile.
  const DWORD failed = *cookie;
  m_env.RaiseTransfer(
      [&](IFileTransferEvent* listener) { (void)listener->OnReportTransferInfo(uin, app, failed, 1, record.get()); });
  return hr;
}

// Either a folder or a full path is enough; a null one reaches the kernel as an empty text.
HRESULT CFileTransferMgr::Accept(DWORD uin, DWORD cookie, BSTR folder, BSTR fullPath, int* result, BSTR* savedPath) {
  CFileTransferKernel* kernel = FindKernel(uin);
  if (!kernel || (!folder && !fullPath)) return E_INVALIDARG;
  return kernel->Accept(cookie, TextOf(folder), TextOf(fullPath), result, savedPath);
}

// Applies to receiving transfers only: a sender's cookie gives E_INVALIDARG, like an unknown peer,
// while E_FAIL means the receiver did not carry out the refusal.
HRESULT CFileTransferMgr::Refuse(DWORD uin, DWORD cookie) {
  CFileTransferKernel* kernel = FindKernel(uin);
  CFileReceiverKernel* receiver = kernel ? kernel->FindReceiver(cookie) : nullptr;
  if (!receiver) return E_INVALIDARG;
  return receiver->Refuse() ? S_OK : E_FAIL;
}

HRESULT CFileTransferMgr::Cancel(DWORD uin, DWORD cookie) {
  CFileTransferKernel* kernel = FindKernel(uin);
  if (!kernel) {
    Log(u"Cancel dwTargetUin[%u] dwFileCookie[%u],not find pTransfer", uin, cookie);
    return E_INVALIDARG;
  }
  return kernel->Cancel(cookie);
}

HRESULT CFileTransferMgr::SetPause(int mode, DWORD uin, DWORD cookie) {
  CFileTransferKernel* kernel = FindKernel(uin);
  return kernel ? kernel->SetPause(cookie, mode) : E_INVALIDARG;
}

// Looks among the senders first, then the receivers. An unknown peer gives E_INVALIDARG, an
// unknown cookie E_FAIL.
HRESULT CFileTransferMgr::Close(DWORD uin, DWORD cookie) {
  CFileTransferKernel* kernel = FindKernel(uin);
  if (!kernel) return E_INVALIDARG;
  if (CFileSenderKernel* sender = kernel->FindSender(cookie)) {
    sender->Close();
    return S_OK;
  }
  if (CFileReceiverKernel* receiver = kernel->FindReceiver(cookie)) {
    receiver->Close();
    return S_OK;
  }
  return E_FAIL;
}

HRESULT CFileTransferMgr::ReportTransferInfo(DWORD uin, DWORD) {
  CFileTransferKernel* kernel = FindKernel(uin);
  if (!kernel) return E_INVALIDARG;
  kernel->ReportAll();
  return S_OK;
}

// Makes a new object on each call; Detach hands its reference to the caller, who must release it.
HRESULT CFileTransferMgr::GetSettings(IFileTransfersSetting** setting) {
  if (!setting) return E_POINTER;
  *setting = ComPtr<IFileTransfersSetting>(CFileTransfersSetting::Make()).Detach();
  return S_OK;
}

HRESULT CFileTransferMgr::OnStart() {
  m_hook->onRequest = [this](const GUID* app, DWORD sessionId, IBaseData* request) {
    return OnLongCnnRequest(app, sessionId, request);
  };
  return S_OK;
}

// Stops new incoming requests only; kernels and their running transfers are left as they are.
HRESULT CFileTransferMgr::OnStop() {
  m_hook->onRequest = nullptr;
  return S_OK;
}

// The out pointer is nulled before the point is checked, so a refused point leaves no stale value.
// On success the caller owns a reference to the hook.
HRESULT CFileTransferMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  if (pointId != uuidof<ILongCnnRequestHandler>()) return E_FAIL;
  *provider = ComPtr<IUnknown>(static_cast<ILongCnnRequestHandler*>(m_hook.get())).Detach();
  return S_OK;
}

HRESULT CFileTransferMgr::OnLongCnnRequest(const GUID* app, DWORD sessionId, IBaseData* request) {
  // The connection comes before the application check, so a session without one is answered S_OK
  // whatever its application id.
  const ComPtr<ILongConnection> connection = m_env.createConnection ? m_env.createConnection(sessionId) : nullptr;
  if (!connection) return S_OK;
  if (!app || *app != kFileTransferAppId) return E_FAIL;
  ComPtr<ILongConnectionConfig> config;
  DWORD uin = 0;
  // The peer is known only from the connection's configuration. Reading it first means that a
  // failure creates no kernel and spends no cookie.
  if (FAILED(connection->GetConfig(config.Put())) || !config || FAILED(config->GetTargetUin(&uin))) return E_FAIL;
  CFileTransferKernel& kernel = KernelOf(uin);
  const DWORD cookie = m_nextCookie++;
  return kernel.StartReceive(cookie, request, connection.get());
}

}  // namespace talkpane
