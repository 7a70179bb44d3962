// The answering side of a media stream.
#include "endpoint/stream_receiver.h"

#include "interfaces/long_connection.h"
#include "interfaces/long_connection_config.h"
#include "shared/base_data.h"
#include "shared/module_log.h"

namespace peerway {

// Runs the answering end: SetLongConnection binds the incoming connection and reads its ids, then
// the application calls Accept or Refuse. Afterwards the connection's events drive m_runState to
// kConnected or, through End, to kEnded with a reason the sink hears. Refuse and Cancel set the
// ended state themselves and do not go through End, so they send the sink no kEnded event.
CStreamReceiver::CStreamReceiver() : CStreamEndpoint(StreamEnd::kReceiver) {}

CStreamReceiver::~CStreamReceiver() = default;

HRESULT CStreamReceiver::SetSink(IStreamSink* sink) {
  CStreamEndpoint::SetSink(sink);
  return S_OK;
}

HRESULT CStreamReceiver::Reserved(DWORD) { return S_OK; }

HRESULT CStreamReceiver::Accept() {
  ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"接受音视频请求: TargetUin[%u] SID[%u]", m_targetUin,
                   m_sessionId);
  // The result shows in the state, not in the return value: it moves on to kAccepted (3) when the
  // connection takes the accept, and stays at kAccepting (2) without a connection or when that
  // call fails.
  m_runState = StreamRunState::kAccepting;
  ComPtr<IBaseData> acceptData;
  if (Connection() && BaseData::CreateData(acceptData.Put()) && SUCCEEDED(Connection()->Accept(0, acceptData.get())))
    m_runState = StreamRunState::kAccepted;
  return S_OK;
}

HRESULT CStreamReceiver::SetLongConnection(ILongConnection* connection) {
  if (!connection) return E_INVALIDARG;
  ComPtr<ILongConnectionConfig> config;
  // Checked before Bind, so a connection without a configuration leaves the earlier binding in
  // place.
  if (FAILED(connection->GetConfig(config.Put())) || !config) return E_INVALIDARG;
  Bind(connection);
  (void)config->GetSessionId(&m_sessionId);
  (void)config->GetTargetUin(&m_targetUin);
  return S_OK;
}

HRESULT CStreamReceiver::Refuse() {
  ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"拒绝音视频请求: TargetUin[%u] SID[%u]", m_targetUin,
                   m_sessionId);
  m_endReason = StreamEndReason::kEndedHere;
  // Set while the connection is still advised: if Refuse below triggers a call-back, End finds
  // kEnded and does not notify the sink.
  m_runState = StreamRunState::kEnded;
  if (Connection()) (void)Connection()->Refuse(nullptr);
  DropConnection();
  return S_OK;
}

HRESULT CStreamReceiver::Cancel() {
  ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"取消音视频请求: TargetUin[%u] SID[%u]", m_targetUin,
                   m_sessionId);
  // Keeps the reason of a stream that has already ended: after a lost connection m_endReason stays
  // 25 instead of becoming 6.
  if (m_runState == StreamRunState::kEnded) return S_OK;
  m_runState = StreamRunState::kEnded;
  m_endReason = StreamEndReason::kEndedHere;
  if (Connection()) (void)Connection()->Cancel(nullptr);
  DropConnection();
  return S_OK;
}

HRESULT CStreamReceiver::SendFrame(const BYTE* data, DWORD length, StreamFrameInfo* info) {
  return CStreamEndpoint::SendFrame(data, length, info);
}

HRESULT CStreamReceiver::SendCommand(WORD command, IBuffer* data) {
  return CStreamEndpoint::SendCommand(command, data);
}

// A sent accept is only logged, since Accept has already set the state. The two failures end the
// stream; other events are ignored.
void CStreamReceiver::OnHandShake(DWORD event, IBaseData* info) {
  if (event == LongCnnHandShakeEvent::kAcceptSent) {
    ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"OnHandShakeEvent Accept Send Succ");
  } else if (event == LongCnnHandShakeEvent::kAcceptNotDelivered) {
    ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"OnHandShakeEvent Accept Send TimeOut");
    End(StreamEndReason::kAcceptNotDelivered);
  } else if (event == LongCnnHandShakeEvent::kCancelledByPeer) {
    ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"OnHandShakeEvent Be Cancel ");
    EndCancelledByPeer(info, u"音视频连接被取消: TargetUin[%u] SID[%u]");
  }
}

// A break goes through End, which also drops the connection, so a close reported later cannot give
// the sink a second end event.
void CStreamReceiver::OnConnection(DWORD event) {
  if (event == LongCnnEvent::kConnected) {
    ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"音视频连接建立成功: TargetUin[%u] SID[%u] ", m_targetUin,
                     m_sessionId);
    m_runState = StreamRunState::kConnected;
  } else if (event == LongCnnEvent::kBroken) {
    ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"音视频业务连接断开: TargetUin[%u] SID[%u] ", m_targetUin,
                     m_sessionId);
    End(StreamEndReason::kConnectorsTimedOut);
  }
}

void CStreamReceiver::OnClosed(DWORD reason) {
  ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag,
                   u"音视频业务结束: OnSessionClosed TargetUin[%u] SID[%u] dwReason[%u]", m_targetUin, m_sessionId,
                   reason);
  // Turns the connection's close reason into the one the application sees: kChannelLost gives 25,
  // kConnectorsFailed gives 8, and any other value gives 4. If the stream has already ended, End
  // ignores the call and the earlier reason remains.
  if (reason == LongCnnCloseReason::kChannelLost)
    End(StreamEndReason::kConnectionLost);
  else if (reason == LongCnnCloseReason::kConnectorsFailed)
    End(StreamEndReason::kConnectorsTimedOut);
  else
    End(StreamEndReason::kCancelled);
}

}  // namespace peerway
