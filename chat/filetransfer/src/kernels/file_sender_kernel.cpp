#include "kernels/file_sender_kernel.h"

#include <QFileInfo>

#include "interfaces/long_connection_config.h"
#include "kernels/request_codec.h"
#include "kernels/result_codes.h"
#include "port/messages.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace talkpane {

namespace {

constexpr UINT kRequestDelayTimer = 1;
constexpr UINT kConnectTimer = 2;
constexpr UINT kConnectTimeOutMs = 40000;
constexpr DWORD kProgressIntervalMs = 500;
constexpr char16_t kDeniedReasonKey[] = u"strDeniedOfServerReason";

// The refusal reason the peer sent: UTF-16 little-endian, no text below 2 bytes.
ComPtr<IBaseData> RefusalReason(IBaseData* data) {
  CBuffer reason;
  if (!data || !BaseData::GetMem(data, u"bufRefuseSeason", reason)) return {};
  if (reason.GetSize() < 2) return {};
  QString text;
  const BYTE* bytes = reason.GetData();
  for (DWORD at = 0; at + 1 < reason.GetSize(); at += 2) text.append(QChar(char16_t(bytes[at] | bytes[at + 1] << 8)));
  return DataWithText(kDeniedReasonKey, text);
}

void SetBuffer(IBaseData* data, const char16_t* key, const QByteArray& bytes) {
  CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
  (void)data->SetMem(key, buffer.GetBuffer());
}

}  // namespace

CFileSenderKernel::CFileSenderKernel(const TransferEnvironment& environment, DWORD uin, DWORD cookie)
    : TransferKernelBase(environment, u"CFileSenderKernel", uin, cookie) {
  m_connectionSink->onHandShake = [this](DWORD event, IBaseData* data) { OnHandShake(event, data); };
  m_connectionSink->onEvent = [this](DWORD event) { OnConnectionEvent(event); };
  m_connectionSink->onClosed = [this](DWORD reason) { OnSessionClosed(reason); };
  m_timer->onTimer = [this](UINT id) { OnTimer(id); };
  m_senderSink->onProgress = [this](DWORD size, DWORD done, DWORD base, DWORD speed) {
    OnProgress(size, done, base, speed);
  };
  m_senderSink->onPauseChanged = [this](bool resumed) {
    Raise([&](IFileTransferEvent* listener, const GUID* app) {
      (void)listener->OnPauseChanged(m_uin, app, m_cookie, resumed ? 1 : 0);
    });
  };
  m_senderSink->onComplete = [this](DWORD code, IBaseData*) { Complete(SenderResult(code), nullptr); };
}

CFileSenderKernel::~CFileSenderKernel() {
  m_senderSink->Clear();
  if (m_sender) (void)m_sender->Unadvise(m_senderSink.get());
}

bool CFileSenderKernel::Start(const QString& path, int* result, bool manualConnect, DWORD delayMs, const GUID& app) {
  if (!result) return false;
  m_path = path;
  m_manualConnect = manualConnect;
  m_app = app;
  m_sender = m_env.createSender ? m_env.createSender() : ComPtr<IFileSender>();
  if (!m_sender) return false;
  (void)m_sender->Advise(m_senderSink.get());
  DWORD code = 0;
  if (FAILED(m_sender->PrepareFile(BStr(path).get(), &code))) {
    *result = SenderResult(code);
    return false;
  }
  m_runState = TransferRunState::kRequest;
  if (delayMs != 0) {
    Log(u"发送文件发送请求,TargetUin[%u] SID[%u] [%s],延时发送,延时时间[%u]", m_uin, m_sessionId, BaseData::Wide(path),
        delayMs);
    StartTimer(kRequestDelayTimer, delayMs);
  } else {
    SendRequest();
  }
  Report();
  return true;
}

void CFileSenderKernel::SendRequest() {
  Log(u"发送文件发送请求,TargetUin[%u] SID[%u],File[%s]", m_uin, m_sessionId, BaseData::Wide(m_path));
  ComPtr<ILongConnection> connection = m_env.createConnection ? m_env.createConnection(0) : nullptr;
  ComPtr<ILongConnectionConfig> config;
  if (!connection || FAILED(connection->GetConfig(config.Put())) || !config) {
    // Without a connection no event would ever end the send.
    Log(u"文件发送,会话关闭: TargetUin[%u] SID[%u] dwReason[%u]", m_uin, m_sessionId, 1u);
    Complete(TransferResultCode::kConnectionFailed, nullptr);
    return;
  }
  (void)config->SetAppGuid(&m_app);
  (void)config->SetTargetUin(m_uin);
  (void)config->SetManualConnect(m_manualConnect ? TRUE : FALSE);
  (void)config->GetSessionId(&m_sessionId);
  (void)config->SetApplyType(LongCnnApplyType::kFileTransfer);
  const ComPtr<IBaseData> request = BuildRequest();
  KeepConnection(connection);
  if (!request || FAILED(connection->Connect(0, request.get()))) {
    Log(u"文件发送,会话关闭: TargetUin[%u] SID[%u] dwReason[%u]", m_uin, m_sessionId, 1u);
    Complete(TransferResultCode::kConnectionFailed, nullptr);
  }
}

ComPtr<IBaseData> CFileSenderKernel::BuildRequest() {
  ComPtr<IBaseData> request;
  if (!BaseData::CreateData(request.Put())) return {};
  const QString name = QFileInfo(m_path).fileName();
  const DWORD size = FileSize();
  request_codec::NameLineError error = request_codec::NameLineError::None;
  const QByteArray nameLine = request_codec::EncodeNameLine(name, size, &error);
  if (error == request_codec::NameLineError::NotGbk) Log(u"%s", u"FileName UnicodeToGBK failed");
  if (error == request_codec::NameLineError::TooLong) Log(u"FileName len too long >[%d]", 256);
  CBuffer hash;
  QByteArray checkCode;
  if (m_sender && SUCCEEDED(m_sender->GetFileHash(hash.GetBuffer())))
    checkCode = QByteArray(reinterpret_cast<const char*>(hash.GetData()), qsizetype(hash.GetSize()));
  SetBuffer(request.get(), request_codec::kNameLineKey, nameLine);
  SetBuffer(request.get(), request_codec::kCheckListKey, request_codec::EncodeCheckList(checkCode));
  SetBuffer(request.get(), request_codec::kDescriptionKey, request_codec::EncodeDescription(name, size));
  return request;
}

DWORD CFileSenderKernel::FileSize() const {
  DWORD size = 0;
  if (m_sender) (void)m_sender->GetFileSize(&size);
  return size;
}

void CFileSenderKernel::OnHandShake(DWORD event, IBaseData* data) {
  switch (event) {
    case LongCnnHandShakeEvent::kRequestSent:
      Log(u"%s", u"OnHandShakeEvent Request Send Succ");
      return;
    case LongCnnHandShakeEvent::kRequestFailed: {
      DWORD code = 0;
      if (data) (void)data->GetDword(u"dwHandShakeReplyCode", &code);
      if (code != 0) {
        Log(u"wannring： 文件发送,发送请求被服务器拒绝: TargetUin[%u] SID[%u] ", m_uin, m_sessionId);
        QString prompt;
        (void)BaseData::GetStr(data, u"strServerPrompt_HS", prompt);
        const ComPtr<IBaseData> reason = DataWithText(kDeniedReasonKey, prompt);
        Complete(TransferResultCode::kServerRefused, reason.get());
      } else {
        Log(u"文件发送,发送请求超时: TargetUin[%u] SID[%u] ", m_uin, m_sessionId);
        Complete(TransferResultCode::kRequestTimeOut, nullptr);
      }
      return;
    }
    case LongCnnHandShakeEvent::kCancelSent:
      Log(u"%s", u"OnHandShakeEvent Cancel Send Succ");
      return;
    case LongCnnHandShakeEvent::kAccepted:
      Log(u"文件发送,对方接受了请求: TargetUin[%u] SID[%u] ", m_uin, m_sessionId);
      OnAccepted();
      return;
    case LongCnnHandShakeEvent::kRefused: {
      const ComPtr<IBaseData> reason = RefusalReason(data);
      Log(u"文件发送,被拒绝: TargetUin[%u] SID[%u] ", m_uin, m_sessionId);
      Complete(TransferResultCode::kRefusedByPeer, reason.get());
      return;
    }
    case LongCnnHandShakeEvent::kCancelledByPeer:
      EndCancelledByPeer(data, u"文件发送,被取消: TargetUin[%u] SID[%u] ");
      return;
    default:
      return;
  }
}

void CFileSenderKernel::OnAccepted() {
  ComPtr<ILongConnectionConfig> config;
  BOOL manual = FALSE;
  if (!m_connection || FAILED(m_connection->GetConfig(config.Put())) || !config ||
      FAILED(config->GetManualConnect(&manual)))
    return;
  m_runState = manual ? TransferRunState::kBeAccepted : TransferRunState::kConnecting;
  const DWORD size = FileSize();
  Raise([&](IFileTransferEvent* listener, const GUID* app) { (void)listener->OnAccepted(m_uin, app, m_cookie, size); });
  if (Ended()) return;  // a listener closed it
  if (!manual) ArmConnectTimeOut();
  if (m_sender && m_connection) (void)m_sender->SetLongConnection(m_connection.get());
}

void CFileSenderKernel::ArmConnectTimeOut() {
  Log(u"文件发送开始启动连接,Call Connect,TargetUin[%u] SID[%u],Timeout[%u]", m_uin, m_sessionId, kConnectTimeOutMs);
  StartTimer(kConnectTimer, kConnectTimeOutMs);
}

void CFileSenderKernel::Connect() {
  if (!m_connection) return;
  ArmConnectTimeOut();
  if (SUCCEEDED(m_connection->StartManualConnect())) {
    m_runState = TransferRunState::kConnecting;
    return;
  }
  Log(u"文件发送,会话关闭: TargetUin[%u] SID[%u] dwReason[%u]", m_uin, m_sessionId, 1u);
  Complete(TransferResultCode::kConnectionFailed, nullptr);
}

void CFileSenderKernel::OnConnectionEvent(DWORD event) {
  if (event == LongCnnEvent::kBroken) {
    Log(u"文件发送,连接断开,让文件发送模块处理之: TargetUin[%u] SID[%u] ", m_uin, m_sessionId);
    return;
  }
  if (event != LongCnnEvent::kConnected) return;
  Log(u"文件发送,通道连接成功: TargetUin[%u] SID[%u] ", m_uin, m_sessionId);
  KillTimer(0);
  m_runState = TransferRunState::kTransfer;
  DWORD code = 0;
  if (!m_sender || FAILED(m_sender->SendFile(BStr(m_path).get(), &code))) {
    Complete(m_sender ? SenderResult(code) : TransferResultCode::kSenderBusy, nullptr);
    return;
  }
  Raise([&](IFileTransferEvent* listener, const GUID* app) { (void)listener->OnConnected(m_uin, app, m_cookie, 0); });
}

void CFileSenderKernel::OnSessionClosed(DWORD reason) {
  Log(u"文件发送,会话关闭: TargetUin[%u] SID[%u] dwReason[%u]", m_uin, m_sessionId, reason);
  if (reason == LongCnnCloseReason::kConnectorsFailed)
    Complete(TransferResultCode::kConnectionFailed, nullptr);
  else if (reason != LongCnnCloseReason::kOther && reason != LongCnnCloseReason::kChannelLost)
    Complete(TransferResultCode::kCancelledByPeer, nullptr);
  // Reasons 0 and 2: the file sender reports the outcome.
}

void CFileSenderKernel::OnTimer(UINT id) {
  if (id == kRequestDelayTimer) {
    KillTimer(kRequestDelayTimer);
    if (m_runState == TransferRunState::kRequest) SendRequest();
    return;
  }
  if (id != kConnectTimer) return;
  KillTimer(0);
  if (Ended()) return;
  Log(u"文件发送,超时关闭 TargetUin[%u] SID[%u] ", m_uin, m_sessionId);
  ComPtr<IBaseData> cancel;
  if (m_connection && BaseData::CreateData(cancel.Put())) {
    (void)cancel->SetWord(LongCnnKey::kCancelType, LongCnnCancelType::kConnectorsTimedOut);
    (void)m_connection->Cancel(cancel.get());
  }
  Complete(TransferResultCode::kConnectionFailed, nullptr);
}

void CFileSenderKernel::OnProgress(DWORD fileSize, DWORD transferred, DWORD startBase, DWORD speed) {
  const DWORD now = GetTickCount();
  const bool due = now < m_lastProgressTick || now - m_lastProgressTick >= kProgressIntervalMs;
  if (!due && transferred != fileSize) return;
  m_lastProgressTick = now;
  Raise([&](IFileTransferEvent* listener, const GUID* app) {
    (void)listener->OnProgress(m_uin, app, m_cookie, fileSize, transferred, startBase, speed);
  });
}

void CFileSenderKernel::Complete(int result, IBaseData* data) {
  if (Ended()) return;
  m_runState = TransferRunState::kEnd;
  CloseConnection();
  m_result = result;
  Log(u"文件发送结束,eResult[%d] TargetUin[%u] SID[%u] Call OnComplete", result, m_uin, m_sessionId);
  ComPtr<IBaseData> completion(data);
  if (!completion) (void)BaseData::CreateData(completion.Put());
  if (completion) (void)completion->SetStr(kSaveFileNameKey, BaseData::Wide(m_path));
  Raise([&](IFileTransferEvent* listener, const GUID* app) {
    (void)listener->OnComplete(m_uin, app, m_cookie, result, completion.get());
  });
}

void CFileSenderKernel::Cancel() {
  if (Ended()) return;
  Log(u"取消文件发送: TargetUin[%u] SID[%u] ", m_uin, m_sessionId);
  Close();
}

void CFileSenderKernel::Close() {
  if (Ended()) return;
  Log(u"关闭文件发送业务: TargetUin[%u] SID[%u] ", m_uin, m_sessionId);
  m_result = TransferResultCode::kLocalStop;
  m_runState = TransferRunState::kEnd;
  CloseConnection();
}

void CFileSenderKernel::Report() {
  if (Ended()) return;
  Log(u"%s", u"OnReportTransferInfo ");
  ComPtr<IBaseData> record;
  if (!BaseData::CreateData(record.Put())) return;
  DWORD transferred = 0;
  if (m_sender) (void)m_sender->GetTransferredSize(&transferred);
  (void)record->SetDword(u"dwTransferSize", transferred);
  (void)record->SetStr(u"strFileName", BaseData::Wide(m_path));
  (void)record->SetDword(u"dwFileSize", FileSize());
  (void)record->SetInt(u"nRunState", m_runState);
  (void)record->SetInt(u"nResult", m_result);
  Raise([&](IFileTransferEvent* listener, const GUID* app) {
    (void)listener->OnReportTransferInfo(m_uin, app, m_cookie, 1, record.get());
  });
}

}  // namespace talkpane
