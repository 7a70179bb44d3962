// The requesting side of a media stream.
#include "endpoint/stream_sender.h"

#include <utility>

#include "helpers/real_lan.h"
#include "interfaces/long_connection.h"
#include "interfaces/long_connection_config.h"
#include "interfaces/net_env.h"
#include "interfaces/peer_handshake.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/module_log.h"

namespace peerway {
namespace {

// {"strDeniedSvrReason": text}.
ComPtr<IBaseData> DeniedReason(const QString& text) {
  ComPtr<IBaseData> data;
  if (BaseData::CreateData(data.Put())) (void)data->SetStr(u"strDeniedSvrReason", BaseData::Wide(text));
  return data;
}

}  // namespace

CStreamSender::CStreamSender(ServiceSource services)
    : CStreamEndpoint(StreamEnd::kSender), m_services(std::move(services)) {}

CStreamSender::~CStreamSender() = default;

HRESULT CStreamSender::SetSink(IStreamSink* sink) {
  CStreamEndpoint::SetSink(sink);
  return S_OK;
}

HRESULT CStreamSender::Reserved(DWORD) { return S_OK; }

HRESULT CStreamSender::SetLongConnection(ILongConnection* connection) {
  if (!connection) return E_INVALIDARG;
  Bind(connection);
  return S_OK;
}

HRESULT CStreamSender::Init(const GUID* application, DWORD, DWORD, DWORD, DWORD targetUin, DWORD sessionId,
                            WORD applyType) {
  m_application = application ? std::optional<GUID>(*application) : std::nullopt;
  m_targetUin = targetUin;
  m_sessionId = sessionId;
  m_applyType = applyType;
  return S_OK;
}

HRESULT CStreamSender::Start() {
  const auto manager = FindService<ILongConnectionMgr>(m_services);
  ComPtr<ILongConnection> made;
  ComPtr<ILongConnectionConfig> config;
  if (!m_application || !manager || FAILED(manager->CreateLongConnection(0, made.Put(), 0, 0)) || !made ||
      FAILED(made->GetConfig(config.Put())) || !config)
    return E_FAIL;
  if (FAILED(config->SetAppGuid(&*m_application)) || FAILED(config->SetTargetUin(m_targetUin)) ||
      FAILED(config->SetManualConnect(FALSE)) || FAILED(config->GetSessionId(&m_sessionId)) ||
      FAILED(config->SetApplyType(m_applyType)) || FAILED(config->SetRealtimePreference(TRUE)))
    return E_FAIL;
  Bind(made.get());
  ComPtr<IBaseData> request;
  if (!BaseData::CreateData(request.Put()) || FAILED(made->Connect(0, request.get()))) return E_FAIL;
  return S_OK;
}

HRESULT CStreamSender::SendFrame(const BYTE* data, DWORD length, StreamFrameInfo* info) {
  return CStreamEndpoint::SendFrame(data, length, info);
}

HRESULT CStreamSender::Close() {
  if (m_runState == StreamRunState::kEnded) return S_OK;
  ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"关闭音视频发送业务: TargetUin[%u] SID[%u] ", m_targetUin,
                   m_sessionId);
  m_endReason = StreamEndReason::kEndedHere;
  m_runState = StreamRunState::kEnded;
  DropConnection();
  return S_OK;
}

HRESULT CStreamSender::SendCommand(WORD command, IBuffer* data) { return CStreamEndpoint::SendCommand(command, data); }

void CStreamSender::OnHandShake(DWORD event, IBaseData* info) {
  switch (event) {
    case LongCnnHandShakeEvent::kRequestSent:
      ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"OnHandShakeEvent Request Send Succ");
      break;
    case LongCnnHandShakeEvent::kRequestFailed: {
      DWORD code = 0;
      if (info && SUCCEEDED(info->GetDword(u"dwHandShakeReplyCode", &code)) && code != 0) {
        ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag,
                         u"wannring： 音视频连接,发送请求被服务器拒绝: TargetUin[%u] SID[%u] ", m_targetUin,
                         m_sessionId);
        ComPtr<IBaseData> denied;
        if (BaseData::CreateData(denied.Put()))
          (void)BaseData::CopyValue(info, denied.get(), HandShakerKey::kServerPrompt, u"strDeniedSvrReason");
        End(StreamEndReason::kServerRejected, denied.get());
      } else {
        ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"音视频连接,发送请求超时: TargetUin[%u] SID[%u] ",
                         m_targetUin, m_sessionId);
        End(StreamEndReason::kTimedOut);
      }
      break;
    }
    case LongCnnHandShakeEvent::kCancelSent:
      ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"OnHandShakeEvent Cancel Send Succ");
      break;
    case LongCnnHandShakeEvent::kAccepted:
      ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"音视频连接,对方接受了请求: TargetUin[%u] SID[%u] ",
                       m_targetUin, m_sessionId);
      m_runState = StreamRunState::kAccepted;
      break;
    case LongCnnHandShakeEvent::kRefused: {
      ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"音视频连接,被拒绝: TargetUin[%u] SID[%u] ", m_targetUin,
                       m_sessionId);
      CBuffer reason;
      if (!info || !BaseData::GetMem(info, u"bufRefuseSeason", reason)) {
        End(StreamEndReason::kRefused);
        break;
      }
      const QString text =
          QString::fromUtf16(reinterpret_cast<const char16_t*>(reason.GetData()), qsizetype(reason.GetSize() / 2));
      End(StreamEndReason::kRefused, DeniedReason(text).get());
      break;
    }
    case LongCnnHandShakeEvent::kCancelledByPeer:
      EndCancelledByPeer(info, u"音视频连接,被取消: TargetUin[%u] SID[%u] ");
      break;
    default:
      break;
  }
}

void CStreamSender::OnConnection(DWORD event) {
  if (event == LongCnnEvent::kConnected) {
    ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"音视频,通道连接成功: TargetUin[%u] SID[%u] ", m_targetUin,
                     m_sessionId);
    m_runState = StreamRunState::kConnected;
    StartAgreement();
  } else if (event == LongCnnEvent::kBroken) {
    ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"音视频,连接断开: TargetUin[%u] SID[%u] ", m_targetUin,
                     m_sessionId);
    End(StreamEndReason::kConnectionLost);
  }
}

void CStreamSender::StartAgreement() {
  ComPtr<ILongConnectionConfig> config;
  if (!Connection() || FAILED(Connection()->GetConfig(config.Put())) || !config) return;
  int netType = -1;
  if (FAILED(config->GetNetType(&netType))) netType = -1;
  const ComPtr<INetworkEnv> environment = FindService<INetworkEnv>(m_services);
  Agreement().Start(IsRealLan(netType, environment.get(), kStreamLogTag));
}

void CStreamSender::OnClosed(DWORD reason) {
  ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"音视频,会话关闭: TargetUin[%u] SID[%u] dwReason[%u]",
                   m_targetUin, m_sessionId, reason);
  End(reason == LongCnnCloseReason::kConnectorsFailed ? StreamEndReason::kConnectorsTimedOut
                                                      : StreamEndReason::kCancelled);
}

}  // namespace peerway
