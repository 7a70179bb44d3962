// The answering side of a media stream.
#include "endpoint/stream_receiver.h"

#include "interfaces/long_connection.h"
#include "interfaces/long_connection_config.h"
#include "shared/base_data.h"
#include "shared/module_log.h"

namespace peerway {
namespace {

constexpr const char16_t* kLogTag = u"Video";

// The end reasons the application sees.
namespace EndReason {
constexpr DWORD kAcceptNotDelivered = 3;
constexpr DWORD kCancelled = 4;
constexpr DWORD kEndedHere = 6;
constexpr DWORD kConnectorsTimedOut = 8;
constexpr DWORD kChannelClosed = 25;
}  // namespace EndReason

}  // namespace

CStreamReceiver::CStreamReceiver() : CStreamEndpoint(StreamEnd::kReceiver) {}

CStreamReceiver::~CStreamReceiver() = default;

HRESULT CStreamReceiver::SetSink(IStreamSink* sink) {
  CStreamEndpoint::SetSink(sink);
  return S_OK;
}

HRESULT CStreamReceiver::Reserved(DWORD) { return S_OK; }

HRESULT CStreamReceiver::Accept() {
  ModuleLog::Write(u"-", 0, u"--", 2, kLogTag, u"接受音视频请求: TargetUin[%u] SID[%u]", m_targetUin, m_sessionId);
  m_runState = StreamRunState::kAccepting;
  ComPtr<IBaseData> acceptData;
  if (connection() && BaseData::CreateData(acceptData.put()) && SUCCEEDED(connection()->Accept(0, acceptData.get())))
    m_runState = StreamRunState::kAccepted;
  return S_OK;
}

HRESULT CStreamReceiver::SetLongConnection(ILongConnection* connection) {
  if (!connection) return E_INVALIDARG;
  ComPtr<ILongConnectionConfig> config;
  if (FAILED(connection->GetConfig(config.put())) || !config) return E_INVALIDARG;
  Bind(connection);
  (void)config->GetSessionId(&m_sessionId);
  (void)config->GetTargetUin(&m_targetUin);
  return S_OK;
}

HRESULT CStreamReceiver::Refuse() {
  ModuleLog::Write(u"-", 0, u"--", 2, kLogTag, u"拒绝音视频请求: TargetUin[%u] SID[%u]", m_targetUin, m_sessionId);
  m_endReason = EndReason::kEndedHere;
  m_runState = StreamRunState::kEnded;
  if (connection()) (void)connection()->Refuse(nullptr);
  DropConnection();
  return S_OK;
}

HRESULT CStreamReceiver::Cancel() {
  ModuleLog::Write(u"-", 0, u"--", 2, kLogTag, u"取消音视频请求: TargetUin[%u] SID[%u]", m_targetUin, m_sessionId);
  if (m_runState == StreamRunState::kEnded) return S_OK;
  m_runState = StreamRunState::kEnded;
  m_endReason = EndReason::kEndedHere;
  if (connection()) (void)connection()->Cancel(nullptr);
  DropConnection();
  return S_OK;
}

HRESULT CStreamReceiver::SendFrame(const BYTE* data, DWORD length, StreamFrameInfo* info) {
  return CStreamEndpoint::SendFrame(data, length, info);
}

HRESULT CStreamReceiver::SendCommand(WORD command, IBuffer* data) {
  return CStreamEndpoint::SendCommand(command, data);
}

void CStreamReceiver::OnHandShake(DWORD event, IBaseData* info) {
  if (event == LongCnnHandShakeEvent::kAcceptSent) {
    ModuleLog::Write(u"-", 0, u"--", 2, kLogTag, u"OnHandShakeEvent Accept Send Succ");
  } else if (event == LongCnnHandShakeEvent::kAcceptNotDelivered) {
    ModuleLog::Write(u"-", 0, u"--", 2, kLogTag, u"OnHandShakeEvent Accept Send TimeOut");
    End(EndReason::kAcceptNotDelivered);
  } else if (event == LongCnnHandShakeEvent::kCancelledByPeer) {
    ModuleLog::Write(u"-", 0, u"--", 2, kLogTag, u"OnHandShakeEvent Be Cancel ");
    WORD cancelType = 0;
    if (info && SUCCEEDED(info->GetWord(LongCnnKey::kCancelType, &cancelType)) &&
        cancelType == LongCnnCancelType::kConnectorsTimedOut) {
      ModuleLog::Write(u"-", 0, u"--", 2, kLogTag, u"音视频连接被取消(连接超时): TargetUin[%u] SID[%u]", m_targetUin,
                       m_sessionId);
      End(EndReason::kConnectorsTimedOut);
    } else {
      ModuleLog::Write(u"-", 0, u"--", 2, kLogTag, u"音视频连接被取消: TargetUin[%u] SID[%u]", m_targetUin,
                       m_sessionId);
      End(EndReason::kCancelled);
    }
  }
}

void CStreamReceiver::OnConnection(DWORD event) {
  if (event == LongCnnEvent::kConnected) {
    ModuleLog::Write(u"-", 0, u"--", 2, kLogTag, u"音视频连接建立成功: TargetUin[%u] SID[%u] ", m_targetUin,
                     m_sessionId);
    m_runState = StreamRunState::kConnected;
  } else if (event == LongCnnEvent::kBroken) {
    ModuleLog::Write(u"-", 0, u"--", 2, kLogTag, u"音视频业务连接断开: TargetUin[%u] SID[%u] ", m_targetUin,
                     m_sessionId);
    End(EndReason::kConnectorsTimedOut);
  }
}

void CStreamReceiver::OnClosed(DWORD reason) {
  ModuleLog::Write(u"-", 0, u"--", 2, kLogTag, u"音视频业务结束: OnSessionClosed TargetUin[%u] SID[%u] dwReason[%u]",
                   m_targetUin, m_sessionId, reason);
  if (reason == LongCnnCloseReason::kChannelLost)
    End(EndReason::kChannelClosed);
  else if (reason == LongCnnCloseReason::kConnectorsFailed)
    End(EndReason::kConnectorsTimedOut);
  else
    End(EndReason::kCancelled);
}

}  // namespace peerway
