// The shared part of a stream's two ends.
#include "endpoint/stream_endpoint.h"

#include "helpers/long_cnn_sink_adapter.h"
#include "interfaces/long_connection.h"
#include "interfaces/long_connection_config.h"
#include "interfaces/peer_channel.h"
#include "interfaces/peer_stream.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/module_log.h"

namespace peerway {

// Joins a long connection, the packet-size agreement, the frame engine and the application's sink.
// Connection call-backs arrive through m_connectionSink; OnData sorts packets between the frame
// engine and OnCommand, while the other call-backs go to the derived end's virtual methods. The
// engine and the agreement reach back through the StreamHost overrides, which send on the
// connection or forward to the sink. Bind must come before sending, and once End has set
// m_runState to kEnded, further End calls do nothing.
CStreamEndpoint::CStreamEndpoint(StreamEnd end)
    : m_end(end),
      m_connectionSink(CLongCnnSinkAdapter<CStreamEndpoint>::Make(
          this, CLongCnnSinkAdapter<CStreamEndpoint>::Methods{&CStreamEndpoint::OnConnectionClosed,
                                                              &CStreamEndpoint::OnData, &CStreamEndpoint::OnEvent,
                                                              &CStreamEndpoint::OnConnectionHandShake})),
      m_frames(*this, end) {}

// The adapter is reference counted and was made with a raw pointer to this object, so it is
// detached before the members go. The connection is only unadvised here, not closed.
CStreamEndpoint::~CStreamEndpoint() {
  m_connectionSink->Detach();
  if (m_connection) (void)m_connection->Unadvise(m_connectionSink.get());
}

void CStreamEndpoint::SetSink(IStreamSink* sink) { m_sink = sink; }

// Unadvises the earlier connection without closing it, unlike DropConnection. A null argument just
// lets go of the current one.
void CStreamEndpoint::Bind(ILongConnection* connection) {
  if (m_connection) (void)m_connection->Unadvise(m_connectionSink.get());
  m_connection = connection;
  if (m_connection) (void)m_connection->Advise(m_connectionSink.get());
}

void CStreamEndpoint::DropConnection() {
  // Moved into a local first, so the connection stays alive for both calls while the member no
  // longer holds it. Unadvise precedes Close to keep the closing from being reported back here.
  const ComPtr<ILongConnection> connection = std::move(m_connection);
  if (!connection) return;
  (void)connection->Unadvise(m_connectionSink.get());
  (void)connection->Close();
}

CStreamSizeAgreement& CStreamEndpoint::Agreement() {
  // Built late because it takes m_targetUin, which is still 0 at construction; the target must be
  // set before the first call.
  if (!m_agreement)
    m_agreement = std::make_unique<CStreamSizeAgreement>(static_cast<StreamHost&>(*this), m_end, m_targetUin);
  return *m_agreement;
}

HRESULT CStreamEndpoint::SendFrame(const BYTE* data, DWORD length, StreamFrameInfo* info) {
  if (!data || !length || !info) return E_INVALIDARG;
  // The number is used up even when the engine drops the frame: if frames 0 to 2 come before the
  // agreement, the first one sent carries 3. The caller's info is changed.
  info->dwBlockSeqNum = m_frameCounter++;
  (void)m_frames.SendFrame(data, length, *info);  // a frame before the size is agreed is dropped
  return S_OK;
}

HRESULT CStreamEndpoint::SendCommand(WORD command, IBuffer* data) {
  if (command < kFirstStreamAppCommand || command > kLastStreamAppCommand || !m_connection) return E_FAIL;
  // The third field tells a missing buffer from an empty one: null data gives false, an empty
  // buffer gives true with no bytes.
  StreamCommandPacket packet{kStreamPacketVersion, command, data != nullptr, {}};
  if (data) {
    CBuffer bytes;
    bytes = data;
    packet.data = bytes.ToByteArray();
  }
  QByteArray coded;
  ComPtr<IBaseData> sendInfo;
  if (!EncodeStreamCommand(packet, coded) || !BaseData::CreateData(sendInfo.Put()) ||
      !WriteSendInfo(sendInfo.get(), StreamPacketCarrier(StreamPacketKind::kReliableCommand, m_end)))
    return E_FAIL;
  return SendStreamPacket(sendInfo.get(), reinterpret_cast<const BYTE*>(coded.constData()), DWORD(coded.size()));
}

void CStreamEndpoint::End(DWORD reason, IBaseData* data) {
  // The state is set before the connection is dropped and the sink called, so a nested End from
  // either returns here and the first reason stands. The sink is told last, when m_endReason is
  // already readable.
  if (m_runState == StreamRunState::kEnded) return;
  m_runState = StreamRunState::kEnded;
  DropConnection();
  m_endReason = reason;
  if (const ComPtr<IStreamSink> sink = m_sink)
    (void)sink->OnStreamEvent(StreamEvent::kEnded, m_targetUin, reason, data);
}

void CStreamEndpoint::EndCancelledByPeer(IBaseData* info, const char16_t* cancelledLog) {
  // Stays 0 when info is null or lacks the key, and such a cancel ends with kCancelled.
  WORD cancelType = 0;
  if (info && SUCCEEDED(info->GetWord(LongCnnKey::kCancelType, &cancelType)) &&
      cancelType == LongCnnCancelType::kConnectorsTimedOut) {
    ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"音视频连接被取消(连接超时): TargetUin[%u] SID[%u]",
                     m_targetUin, m_sessionId);
    End(StreamEndReason::kConnectorsTimedOut);
    return;
  }
  ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, cancelledLog, m_targetUin, m_sessionId);
  End(StreamEndReason::kCancelled);
}

HRESULT CStreamEndpoint::OnConnectionClosed(ILongConnection*, DWORD reason) {
  // The sink may release the last outside reference to the component during the call; this one
  // keeps the object alive until the method returns. The other connection call-backs do the same.
  const ComPtr<IUnknown> alive(Identity());
  OnClosed(reason);
  return S_OK;
}

HRESULT CStreamEndpoint::OnEvent(ILongConnection*, DWORD event, IBaseData*) {
  const ComPtr<IUnknown> alive(Identity());
  OnConnection(event);
  return S_OK;
}

HRESULT CStreamEndpoint::OnConnectionHandShake(ILongConnection*, DWORD event, IBaseData* info) {
  const ComPtr<IUnknown> alive(Identity());
  OnHandShake(event, info);
  return S_OK;
}

HRESULT CStreamEndpoint::OnData(ILongConnection*, IBaseData* header, const BYTE* data, DWORD length) {
  if (!header || !data || !length) return E_INVALIDARG;
  const ComPtr<IUnknown> alive(Identity());
  // Payload packets go to the frame engine and raw messages to OnCommand; a packet with another
  // command is ignored, still with S_OK.
  WORD command = 0;
  (void)header->GetWord(PeerHeaderKey::kCmd, &command);
  if (command == kUnreliableRawMessage)
    m_frames.OnPayloadPacket(data, length);
  else if (command == CMD_LT_RAW_MSG)
    OnCommand(data, length);
  return S_OK;
}

// Packets that fail to decode are dropped silently. Stream control feeds the size agreement, while
// an application command reaches the sink with its command number as the event code and 0 as the
// reason.
void CStreamEndpoint::OnCommand(const BYTE* data, DWORD length) {
  StreamCommandPacket command;
  if (!DecodeStreamCommand(data, length, command)) return;
  switch (ClassifyStreamCommand(command.command)) {
    case StreamCommandKind::kStreamControl:
      (void)Agreement().OnStreamCommand(command);
      break;
    case StreamCommandKind::kApplication:
      if (const ComPtr<IStreamSink> sink = m_sink)
        (void)sink->OnStreamEvent(command.command, m_targetUin, 0, StreamCommandData(command).get());
      break;
    case StreamCommandKind::kIgnored:
      break;
  }
}

HRESULT CStreamEndpoint::SendStreamPacket(IBaseData* sendInfo, const BYTE* data, DWORD length) {
  return m_connection ? m_connection->Send(sendInfo, data, length) : E_FAIL;
}

void CStreamEndpoint::OnStreamEvent(DWORD code, DWORD peerUin, DWORD reason, IBaseData* data) {
  DWORD packetSize = 0;
  // The engine gets the agreed size before the sink hears kReady, so frames the application sends
  // from inside that event can already be cut into packets.
  if (code == StreamEvent::kReady && data && SUCCEEDED(data->GetDword(u"dwPacketSize", &packetSize)))
    m_frames.SetReady(packetSize, m_targetUin);
  if (const ComPtr<IStreamSink> sink = m_sink) (void)sink->OnStreamEvent(code, peerUin, reason, data);
}

void CStreamEndpoint::OnStreamFrame(DWORD peerUin, IBaseData* frame) {
  if (const ComPtr<IStreamSink> sink = m_sink) (void)sink->OnStreamFrame(peerUin, frame);
}

}  // namespace peerway
