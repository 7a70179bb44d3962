#include "kernels/file_receiver_kernel.h"

#include <QFile>

#include "interfaces/long_connection_config.h"
#include "kernels/request_codec.h"
#include "kernels/result_codes.h"
#include "security/security_center.h"
#include "shared/base_data.h"
#include "shared/path_util.h"
#include "storage/file_view.h"

namespace talkpane {

namespace {

constexpr UINT kAcceptDelayTimer = 2;
constexpr qsizetype kMaxFullPath = 256;
constexpr char16_t kOtherInfoKey[] = u"bufOtherInfo";
constexpr char16_t kSecurityPromptKey[] = u"strSecurityPrompt";
constexpr char16_t kSecurityFlagKey[] = u"cSecurityFlag";

QByteArray BytesOf(IBaseData* data, const char16_t* key) {
  CBuffer buffer;
  if (!BaseData::GetMem(data, key, buffer)) return {};
  return QByteArray(reinterpret_cast<const char*>(buffer.GetData()), qsizetype(buffer.GetSize()));
}

// UTF-16 little-endian, as the refusal reason travels.
CBuffer ReasonBytes(const QString& text) {
  QByteArray bytes;
  for (const QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return CBuffer(bytes.constData(), DWORD(bytes.size()));
}

// A received file is data: whatever the sender's side was, it is never executable here.
void DropExecutePermission(const QString& path) {
  constexpr QFile::Permissions kExecute = QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
  const QFile::Permissions permissions = QFile::permissions(path);
  if (permissions & kExecute) (void)QFile::setPermissions(path, permissions & ~kExecute);
}

}  // namespace

CFileReceiverKernel::CFileReceiverKernel(const TransferEnvironment& environment, DWORD cookie)
    : TransferKernelBase(environment, u"CFileReceiverKernel", 0, cookie) {
  m_connectionSink->onHandShake = [this](DWORD event, IBaseData* data) { OnHandShake(event, data); };
  m_connectionSink->onEvent = [this](DWORD event) { OnConnectionEvent(event); };
  m_connectionSink->onClosed = [this](DWORD reason) { OnSessionClosed(reason); };
  m_timer->onTimer = [this](UINT id) {
    if (id != kAcceptDelayTimer) return;
    KillTimer(kAcceptDelayTimer);
    if (!Ended()) (void)SendAccept();
  };
  m_receiverSink->onProgress = [this](DWORD size, DWORD done, DWORD base, DWORD speed) {
    Raise([&](IFileTransferEvent* listener, const GUID* app) {
      (void)listener->OnProgress(m_uin, app, m_cookie, size, done, base, speed);
    });
  };
  m_receiverSink->onPauseChanged = [this](bool resumed) {
    Raise([&](IFileTransferEvent* listener, const GUID* app) {
      (void)listener->OnPauseChanged(m_uin, app, m_cookie, resumed ? 1 : 0);
    });
  };
  m_receiverSink->onComplete = [this](DWORD code, IBaseData* data) { Complete(ReceiverResult(code), data); };
}

CFileReceiverKernel::~CFileReceiverKernel() { DropReceiver(); }

void CFileReceiverKernel::DropReceiver() {
  m_receiverSink->Clear();
  if (const ComPtr<IFileReceiver> receiver = std::move(m_receiver)) (void)receiver->Unadvise(m_receiverSink.get());
}

bool CFileReceiverKernel::OnRequest(ILongConnection* connection, IBaseData* request) {
  if (!connection || !request || !BaseData::CreateData(m_requestInfo.Put())) return false;
  KeepConnection(ComPtr<ILongConnection>(connection));
  if (!ReadConfig() || !DecodeRequest(request)) return false;

  const ComPtr<ITXFileTransferSecurityCenter> security =
      m_env.securityCenter ? m_env.securityCenter() : ComPtr<ITXFileTransferSecurityCenter>();
  if (!security) return false;
  int verdict = SecurityVerdict::kNoObjection;
  BStr recvPrompt;
  BStr sendPrompt;
  (void)security->CheckFile(m_uin, BStr(m_fileName).get(), &verdict, recvPrompt.Put(), sendPrompt.Put());

  if (verdict == SecurityVerdict::kRefuse) {
    Log(u"%s", u"bRefuse,auto refuse");
    ComPtr<IBaseData> refusal;
    if (BaseData::CreateData(refusal.Put())) {
      CBuffer reason = ReasonBytes(ToQString(sendPrompt.get()));
      (void)refusal->SetMem(u"bufRefuseSeason", reason.GetBuffer());
    }
    (void)m_connection->Refuse(refusal.get());
    m_runState = TransferRunState::kEnd;
    (void)m_requestInfo->SetChar(kSecurityFlagKey, 1);
    (void)m_requestInfo->SetStr(kSecurityPromptKey, recvPrompt.get() ? recvPrompt.get() : u"");
    m_result = TransferResultCode::kSecurityRefused;
    RaiseRequest(0);
    return true;
  }

  m_receiver = m_env.createReceiver ? m_env.createReceiver() : ComPtr<IFileReceiver>();
  if (!m_receiver) return false;
  (void)m_receiver->Advise(m_receiverSink.get());
  (void)m_receiver->SetLongConnection(m_connection.get());
  CBuffer checkCode(m_checkCode.constData(), DWORD(m_checkCode.size()));
  BOOL resumable = FALSE;
  DWORD present = 0;
  (void)m_receiver->QueryResume(BStr(m_saveName).get(), m_fileSize, checkCode.GetBuffer(), &resumable, &present);
  m_runState = TransferRunState::kRequest;
  Log(u"收到文件请求: TargetUin[%u] SID[%u] File[%s] 断点续传[%d]", m_uin, m_sessionId, BaseData::Wide(m_fileName),
      int(resumable));
  (void)m_requestInfo->SetStr(kSecurityPromptKey, recvPrompt.get() ? recvPrompt.get() : u"");
  RaiseRequest(resumable ? present : 0);
  return true;
}

bool CFileReceiverKernel::ReadConfig() {
  ComPtr<ILongConnectionConfig> config;
  if (FAILED(m_connection->GetConfig(config.Put())) || !config) return false;
  WORD version = 0;
  DWORD address = 0;
  (void)config->GetTargetLongCnnVer(&version);
  (void)config->GetTargetInetIP(&address);
  if (FAILED(config->GetAppGuid(&m_app)) || FAILED(config->GetTargetUin(&m_uin)) ||
      FAILED(config->GetSessionId(&m_sessionId)))
    return false;
  (void)config->SetApplyType(LongCnnApplyType::kFileTransfer);
  (void)config->SetRealtimePreference(TRUE);
  return true;
}

bool CFileReceiverKernel::DecodeRequest(IBaseData* request) {
  const auto description = request_codec::DecodeDescription(BytesOf(request, request_codec::kDescriptionKey));
  const auto checkCode = request_codec::DecodeCheckList(BytesOf(request, request_codec::kCheckListKey));
  if (!description || !checkCode) return false;
  // The offered name is the peer's: only its safe last component is ever used here.
  m_fileName = PathUtil::SafeBaseName(description->name);
  m_saveName = m_fileName;
  m_fileSize = description->size;
  m_checkCode = *checkCode;
  CBuffer extra(description->extra.constData(), DWORD(description->extra.size()));
  (void)m_requestInfo->SetMem(kOtherInfoKey, extra.GetBuffer());
  return true;
}

void CFileReceiverKernel::RaiseRequest(DWORD receivedLength) {
  const GUID app = m_app;
  const BStr name(m_fileName);
  m_env.RaiseRequest([&](IFileRequestSink* listener) {
    (void)listener->OnFileRequest(m_uin, &app, m_cookie, name.get(), m_fileSize, receivedLength, m_requestInfo.get());
  });
}

bool CFileReceiverKernel::Accept(const QString& folder, const QString& fullPath, int* result, DWORD delayMs,
                                 BSTR* savedPath) {
  if (!result || !m_receiver) return false;
  // The save name has no folder part; a separator keeps the file inside the chosen folder.
  QString target = fullPath;
  if (target.isEmpty())
    target = folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\') || folder.endsWith(u':')
                 ? folder + m_saveName
                 : folder + u'/' + m_saveName;
  target = StorageBase::File::ConvertToPureFile(target);
  if (target.size() > kMaxFullPath) {
    *result = TransferResultCode::kNameTooLong;
    Log(u"接受文件失败，全路径太长: TargetUin[%u] SID[%u]", m_uin, m_sessionId);
    if (savedPath) *savedPath = BStr(target).Detach();
    return false;
  }
  DWORD code = 0;
  if (FAILED(m_receiver->Accept(BStr(folder).get(), BStr(fullPath).get(), &code, savedPath))) {
    *result = ReceiverResult(code);
    m_result = *result;
    return false;
  }
  m_runState = TransferRunState::kBeAccepted;
  if (delayMs == 0) {
    Log(u"接受文件请求: TargetUin[%u] SID[%u]", m_uin, m_sessionId);
    (void)SendAccept();
  } else {
    Log(u"接受文件请求,延时[%u]发送: TargetUin[%u] SID[%u]", delayMs, m_uin, m_sessionId);
    StartTimer(kAcceptDelayTimer, delayMs);
  }
  return true;
}

bool CFileReceiverKernel::SendAccept() {
  if (m_runState != TransferRunState::kBeAccepted) {
    Log(u"错误: Call SendAccept but m_eRunState[%d] != RUNSTATE_BEACCEPTED,TargetUin[%u] SID[%u] ", m_runState, m_uin,
        m_sessionId);
    return false;
  }
  ComPtr<IBaseData> acceptData;
  (void)BaseData::CreateData(acceptData.Put());
  if (m_connection && SUCCEEDED(m_connection->Accept(0, acceptData.get()))) {
    m_runState = TransferRunState::kConnecting;
    return true;
  }
  // The peer would never hear of the acceptance: end the transfer rather than wait for ever.
  Complete(TransferResultCode::kAcceptNotDelivered, nullptr);
  return false;
}

bool CFileReceiverKernel::Refuse() {
  Log(u"拒绝文件请求: TargetUin[%u] SID[%u]", m_uin, m_sessionId);
  if (m_runState != TransferRunState::kRequest) return false;
  m_result = TransferResultCode::kLocalStop;
  m_runState = TransferRunState::kEnd;
  if (m_connection) (void)m_connection->Refuse(nullptr);
  CloseConnection();
  return true;
}

void CFileReceiverKernel::Cancel() {
  Log(u"取消文件请求: TargetUin[%u] SID[%u]", m_uin, m_sessionId);
  if (Ended()) return;
  m_result = TransferResultCode::kLocalStop;
  m_runState = TransferRunState::kEnd;
  if (m_connection) (void)m_connection->Cancel(nullptr);
  CloseConnection();
}

void CFileReceiverKernel::Close() {
  if (!Ended()) {
    m_result = TransferResultCode::kLocalStop;
    m_runState = TransferRunState::kEnd;
    if (m_connection) (void)m_connection->Cancel(nullptr);
    CloseConnection();
  }
  DropReceiver();
}

void CFileReceiverKernel::OnHandShake(DWORD event, IBaseData* data) {
  switch (event) {
    case LongCnnHandShakeEvent::kAcceptSent:
      Log(u"%s", u"OnHandShakeEvent Accept Send Succ");
      return;
    case LongCnnHandShakeEvent::kAcceptNotDelivered:
      Log(u"%s", u"OnHandShakeEvent Accept Send TimeOut");
      Complete(TransferResultCode::kAcceptNotDelivered, nullptr);
      return;
    case 10:  // refusal sent
      Log(u"%s", u"OnHandShakeEvent Refuse Send Succ");
      return;
    case LongCnnHandShakeEvent::kCancelledByPeer:
      EndCancelledByPeer(data, u"文件传送被取消: TargetUin[%u] SID[%u]");
      return;
    default:
      return;
  }
}

void CFileReceiverKernel::OnConnectionEvent(DWORD event) {
  if (event == LongCnnEvent::kConnected) {
    Log(u"文件业务连接建立成功: TargetUin[%u] SID[%u] ", m_uin, m_sessionId);
    m_runState = TransferRunState::kTransfer;
    Raise([&](IFileTransferEvent* listener, const GUID* app) { (void)listener->OnConnected(m_uin, app, m_cookie, 0); });
  } else if (event == LongCnnEvent::kBroken) {
    Log(u"文件业务连接断开: TargetUin[%u] SID[%u] ", m_uin, m_sessionId);
    Complete(TransferResultCode::kConnectionFailed, nullptr);
  }
}

void CFileReceiverKernel::OnSessionClosed(DWORD reason) {
  Log(u"文件接收业务结束: OnSessionClosed TargetUin[%u] SID[%u] dwReason[%u]", m_uin, m_sessionId, reason);
  if (reason == LongCnnCloseReason::kChannelLost)
    Complete(TransferResultCode::kInterrupted, nullptr);
  else if (reason == LongCnnCloseReason::kConnectorsFailed)
    Complete(TransferResultCode::kConnectionFailed, nullptr);
  else
    Complete(TransferResultCode::kCancelledByPeer, nullptr);
}

void CFileReceiverKernel::Complete(int result, IBaseData* data) {
  if (Ended()) return;
  m_runState = TransferRunState::kEnd;
  if (result != TransferResultCode::kSuccess) CloseConnection();
  m_result = result;
  Log(u"文件业务结束: TargetUin[%u] SID[%u] eResult[%d],Call OnComplete", m_uin, m_sessionId, result);
  QString saved = m_saveName;
  if (data) (void)BaseData::GetStr(data, kSaveFileNameKey, saved);
  if (result == TransferResultCode::kSuccess && data)
    DropExecutePermission(StorageBase::File::ConvertToPureFile(saved));
  const ComPtr<IBaseData> completion = DataWithText(kSaveFileNameKey, saved);
  Raise([&](IFileTransferEvent* listener, const GUID* app) {
    (void)listener->OnComplete(m_uin, app, m_cookie, result, completion.get());
  });
}

void CFileReceiverKernel::Report() {
  if (Ended()) return;
  ComPtr<IBaseData> record;
  if (!BaseData::CreateData(record.Put())) return;
  DWORD transferred = 0;
  if (m_receiver) (void)m_receiver->GetReceivedSize(&transferred);
  (void)record->SetDword(u"dwTransferSize", transferred);
  (void)BaseData::CopyValue(m_requestInfo.get(), record.get(), kOtherInfoKey, kOtherInfoKey);
  (void)BaseData::CopyValue(m_requestInfo.get(), record.get(), kSecurityFlagKey, kSecurityFlagKey);
  (void)record->SetStr(u"strFileName", BaseData::Wide(m_saveName));
  (void)record->SetDword(u"dwFileSize", m_fileSize);
  (void)record->SetInt(u"nRunState", m_runState);
  (void)record->SetInt(u"nResult", m_result);
  Raise([&](IFileTransferEvent* listener, const GUID* app) {
    (void)listener->OnReportTransferInfo(m_uin, app, m_cookie, 0, record.get());
  });
}

}  // namespace talkpane
