/*
 * Runs one session at a time over a path to a peer, leaving the actual input and output to virtual
 * transport hooks. A kind decodes a frame and passes it to RouteReceived, which delivers the
 * realtime command directly or leads to OnRawRecv; decoded packets then pass through ReceivePacket
 * for acknowledgement, control handling, statistics and user delivery. Outgoing packets are built
 * by small senders and meet in SendNumbered, which numbers them before SendPacket. The atomic
 * m_state ties this together: Hire needs Idle, Send needs Hired, and a derived kind must bring the
 * channel out of Initial first.
 */
#include "channel/long_cnn_channel_base.h"

#include <algorithm>
#include <cstring>

#include <QByteArray>

#include "channel/channel_base_log_tag.h"
#include "channel/packet_header.h"
#include "common/timer.h"
#include "helpers/bound_method.h"
#include "interfaces/peer_channel.h"
#include "port/messages.h"
#include "port/post_to_main.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/module_log.h"

namespace {

// Keys of the session configuration and of the hand-over.
constexpr const char16_t* kSessionIdKey = u"dwSessionId_LONGCNN_SES_CFG";
constexpr const char16_t* kTargetUinKey = u"dwTargetUin_LONGCNN_SES_CFG";
constexpr const char16_t* kActiveKey = u"bActive_LONGCNN_SES_CFG";
constexpr const char16_t* kTargetVersionKey = u"wTargetLongCnnVer_LONGCNN_SES_CFG";
// Holds the GUID as a raw memory block, written by WriteMem and read back by ReadGuid, which
// insists on the exact size.
constexpr const char16_t* kAppGuidKey = u"buf16AppGuid_LONGCNN_APP_CFG";
constexpr const char16_t* kRealtimePreferenceKey = u"bRealtimePreference_LONGCNN_APP_CFG";
constexpr const char16_t* kRealtimeRecvKey = u"bRealtimeRecv_LONGCNN_APP_CFG";
constexpr const char16_t* kRealtimeRecvCmdKey = u"wRealtimeRecvCmd_LONGCNN_APP_CFG";

// Copies out a GUID stored as a block. On failure guid keeps its old value, because the copy comes
// after the size check.
HRESULT ReadGuid(IBaseData* data, LPCWSTR name, GUID& guid) {
  ComPtr<IBuffer> buffer;
  if (const HRESULT hr = data->GetMem(name, buffer.Put()); FAILED(hr)) return hr;
  BYTE* bytes = nullptr;
  DWORD size = 0;
  if (FAILED(buffer->GetData(&bytes)) || FAILED(buffer->GetSize(&size)) || size != sizeof(GUID)) return E_INVALIDARG;
  std::memcpy(&guid, bytes, sizeof(GUID));
  return S_OK;
}

// Wraps the bytes in a temporary CBuffer so that they can be stored as an IBuffer; a missing
// buffer is reported as E_OUTOFMEMORY.
HRESULT WriteMem(IBaseData* data, LPCWSTR name, const void* bytes, DWORD size) {
  CBuffer buffer(bytes, size);
  IBuffer* held = buffer.GetBuffer();
  return held ? data->SetMem(name, held) : E_OUTOFMEMORY;
}

// The Send settings a user gives; missing ones read 0.
SendInfo ReadSendInfo(IBaseData* data) {
  // The sequence number and encryption flag read here do not survive a user's Send: SendNumbered
  // assigns a new number and clears the encryption.
  SendInfo info;
  BOOL flag = FALSE;
  (void)data->GetWord(SendInfoKey::kCmd, &info.wCmd);
  (void)data->GetWord(SendInfoKey::kSeq, &info.wSeq);
  (void)data->GetByte(SendInfoKey::kSubCmd, &info.cSubCmd);
  if (SUCCEEDED(data->GetBool(SendInfoKey::kNeedEncrpt, &flag))) info.bNeedEncrpt = flag;
  flag = FALSE;
  if (SUCCEEDED(data->GetBool(SendInfoKey::kNeedReply, &flag))) info.bNeedReply = flag;
  (void)data->GetByte(SendInfoKey::kRetryInterval, &info.cRetryInterval);
  (void)data->GetByte(SendInfoKey::kRetryLimit, &info.cRetryLimit);
  (void)data->GetByte(SendInfoKey::kPacketNumPerTime, &info.cPacketNumPerTime);
  return info;
}

}  // namespace

// The reliable sender's time-out call-back, on behalf of the channel.
class CLongCnnChannelBase::TimeoutSink final : public IReliableSendTimeout {
 public:
  // The plain pointer is enough because the channel owns this sink and so outlives it.
  explicit TimeoutSink(CLongCnnChannelBase* channel) : m_channel(channel) {}
  void OnChannelTimeout(CLongCnnReliableSenderBase*, WORD wCmd, BYTE cSubCmd, WORD) override {
    CLongCnnChannelBase& c = *m_channel;
    ModuleLog::Write(u"-", 0, u"--", 2, kChannelBaseLogTag,
                     u"通道超时关闭 TargetUin[%u] SID[%u] bActive[%d] wCnnId[%d],wCmd[%d] cSubCmd[%d]",
                     c.m_info.targetUin, c.m_sessionId, int(c.m_bActive), int(c.m_info.connectorId), int(wCmd),
                     int(cSubCmd));
    // A time-out that comes after the channel is Closed is logged but does not notify the sinks a
    // second time.
    if (c.m_state == ChannelState::kClosed) return;
    // The transport is shut first, so the sinks hear of the close when CloseTransport has already
    // run.
    c.CloseTransport();
    c.NotifyClose(nullptr);
  }

 private:
  CLongCnnChannelBase* m_channel;
};

ComPtr<CLongCnnChannelBase> CLongCnnChannelBase::Create() { return ComObject::Make(); }

// Both helper sinks point back to this object, so the destructor has to undo them in a fixed
// order.
CLongCnnChannelBase::CLongCnnChannelBase()
    : m_timerSink(peerway::CTimerAdapter<CLongCnnChannelBase>::Make(this, &CLongCnnChannelBase::OnTimer)),
      m_timeoutSink(std::make_unique<TimeoutSink>(this)) {
  // No path yet: neither a kind nor a protocol.
  m_info.connectionKind = DWORD(-1);
  // GetConnectionInfo casts these values to INT, so a caller reads -1 for both until
  // SetConnectionInfo supplies a real path.
  m_info.protocolType = DWORD(-1);
  (void)BaseData::CreateData(m_header.Put());
  (void)BaseData::CreateData(m_realtimeHeader.Put());
}

// Stops the call-backs before the members go: first the timers, then the adapter's link to this
// object, then the reliable sender.
CLongCnnChannelBase::~CLongCnnChannelBase() {
  (void)Timer::KillTimer(m_timerSink.get(), 0);
  // The adapter is reference counted and could outlive the channel, so its link to the channel is
  // cut explicitly.
  m_timerSink->Detach();
  // Members are destroyed in reverse order of declaration, which would free m_timeoutSink before
  // m_sender. Resetting the sender here keeps its time-out sink alive for as long as the sender
  // exists.
  m_sender.reset();
}

HRESULT CLongCnnChannelBase::Advise(ILongCnnChannelSink* sink) { return m_userSinks.Add(sink); }

// A null user sink is no error here, unlike a null owner sink.
HRESULT CLongCnnChannelBase::Unadvise(ILongCnnChannelSink* sink) {
  (void)m_userSinks.Remove(sink);
  return S_OK;
}

HRESULT CLongCnnChannelBase::AdviseOwner(ILongCnnChannelOwnerSink* sink) { return m_ownerSinks.Add(sink); }

HRESULT CLongCnnChannelBase::UnadviseOwner(ILongCnnChannelOwnerSink* sink) { return m_ownerSinks.Remove(sink); }

// Sends a user's packet while the channel is hired. The result is E_ACCESSDENIED in another state,
// E_INVALIDARG for bad settings and E_PENDING when SendPacket does not take the packet.
HRESULT CLongCnnChannelBase::Send(IBaseData* sendInfo, const BYTE* data, DWORD length) {
  // The atomic state is read once, so the check and the log line agree even if another thread
  // changes it meanwhile.
  const int state = m_state;
  if (state != ChannelState::kHired) {
    // This only tells the two refusals apart in the log: a dead channel, or a live one that is not
    // hired.
    const bool dead = state == ChannelState::kInitial || state == ChannelState::kClosed;
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"ERROR Send,but isDead[%d] || isHire[%d]", int(dead), 0);
    return E_ACCESSDENIED;
  }
  if (!sendInfo) return E_INVALIDARG;
  SendInfo info = ReadSendInfo(sendInfo);
  // A reliable send needs a nonzero interval, limit and packet count, and a request command, since
  // the acknowledgement is matched by the request's command plus one.
  if (info.bNeedReply &&
      (!info.cRetryInterval || !info.cRetryLimit || !info.cPacketNumPerTime || !PeerCommand::IsRequest(info.wCmd)))
    return E_INVALIDARG;
  // Counting comes before sending, so a packet that SendPacket refuses is counted as well.
  if (PeerCommand::IsCounted(info.wCmd)) m_dataStat.CountSend(info.wCmd, length);
  // Clearing bReply makes SendNumbered assign a new sequence number.
  info.bReply = false;
  info.bDelaySend = false;
  return SendNumbered(info, data, length) ? S_OK : E_PENDING;
}

// The common exit for outgoing packets. The info is changed in place, so after the call a caller
// such as SendHelloProbe can read the number that was used.
bool CLongCnnChannelBase::SendNumbered(SendInfo& info, const BYTE* data, DWORD length) {
  // A reply keeps the sequence number of the request it answers, because the peer looks up its
  // pending packet by that number.
  if (!info.bReply) info.wSeq = m_seqManager.GetNextSendSeq(m_info.targetUin, info.wCmd);
  info.bNeedEncrpt = false;
  return SendPacket(info, data, length);
}

HRESULT CLongCnnChannelBase::Hire() { return HireInternal(); }

// Offers the session to the peer and moves Idle to Hiring; ReceiveReHire finishes the exchange.
// S_OK means that the offer was made, not that the peer accepted it.
HRESULT CLongCnnChannelBase::HireInternal() {
  if (m_state != ChannelState::kIdle) return E_FAIL;
  QByteArray body(5, '\0');
  const DWORD sessionId = m_sessionId;
  // The session goes out high byte first, then the active flag: session 0x01020304 on the active
  // side gives 01 02 03 04 01.
  for (int i = 0; i < 4; ++i) body[i] = char(sessionId >> (24 - 8 * i));
  body[4] = m_bActive ? 1 : 0;
  // The state changes before the packet leaves, because ReceiveReHire ignores an answer in a state
  // other than Hiring.
  m_state = ChannelState::kHiring;
  ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"SID[%u] bActive[%d] Send Hire", sessionId, int(m_bActive));
  (void)SendControl(PeerCommand::kHire, body, 1);
  return S_OK;
}

// Ends the session from this side and returns the channel to Idle, where it can be hired again.
// The reason is sent to the peer and kept for GetQualityInfo.
HRESULT CLongCnnChannelBase::Fire(BYTE reason) {
  ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"Send Fire,Reason [%d]", int(reason));
  // Realtime mode is switched off before the state check, so this happens even when the call is
  // then refused.
  SwitchRealtimeOff();
  if (m_state != ChannelState::kHiring && m_state != ChannelState::kHired) return E_ACCESSDENIED;
  SendHello(true);
  m_lastFireReason = reason;
  (void)SendControl(PeerCommand::kFire, QByteArray(1, char(reason)), 2);
  m_state = ChannelState::kIdle;
  return S_OK;
}

// Control packets share one retry setting and differ only in the interval: Hire and ReHire pass 1,
// Fire passes 2.
bool CLongCnnChannelBase::SendControl(BYTE subCmd, const QByteArray& body, BYTE retryInterval) {
  SendInfo info;
  info.wCmd = PeerCommand::kChannelControl;
  info.cSubCmd = subCmd;
  info.bNeedReply = true;
  info.cPacketNumPerTime = 5;
  info.cRetryLimit = 6;
  info.cRetryInterval = retryInterval;
  return SendNumbered(info, reinterpret_cast<const BYTE*>(body.constData()), DWORD(body.size()));
}

// Closes the transport without changing m_state or calling the sinks here; those steps belong to
// ReceiveClose and NotifyClose.
HRESULT CLongCnnChannelBase::Close() {
  CloseTransport();
  return S_OK;
}

HRESULT CLongCnnChannelBase::GetState(int* state) {
  if (!state) return E_INVALIDARG;
  *state = m_state;
  return S_OK;
}

// Collects both directions of quality. The send figures are what the peer measured and reported
// through ReceiveLossReport, while the receive figures come from this side's own statistics.
HRESULT CLongCnnChannelBase::GetQualityInfo(IBaseData** info) {
  if (!info) return E_INVALIDARG;
  ComPtr<IBaseData> quality;
  if (!BaseData::CreateData(quality.Put())) return E_FAIL;
  (void)quality->SetDword(u"dwLatency", m_latency);
  (void)quality->SetByte(u"cSendLossRate", m_sendLossRate);
  (void)quality->SetByte(u"cRecvLossRate", m_idleStat.LossRate());
  (void)quality->SetByte(u"cSendPLLossRate", m_sendPayloadLossRate);
  (void)quality->SetDword(u"dwAvSendFlux", m_avgSendFlux);
  (void)quality->SetByte(u"cRecvPLLossRate", m_dataStat.LossRate());
  (void)quality->SetDword(u"dwAvRecvFlux", m_dataStat.AvgRecvFlux());
  (void)quality->SetByte(u"cLastFireReason", m_lastFireReason);
  *info = quality.Detach();
  return S_OK;
}

HRESULT CLongCnnChannelBase::GetConnectionInfo(IBaseData** info) {
  if (!info) return E_INVALIDARG;
  ComPtr<IBaseData> connection;
  if (!BaseData::CreateData(connection.Put())) return E_FAIL;
  (void)connection->SetInt(u"nConnectionKind", INT(m_info.connectionKind));
  (void)connection->SetInt(u"nProtocolType", INT(m_info.protocolType));
  (void)connection->SetWord(u"wConnectorId", m_info.connectorId);
  (void)connection->SetInt(u"nNetType", INT(m_info.netType));
  (void)connection->SetDword(u"dwTargetUin", m_info.targetUin);
  (void)connection->SetWord(u"wConnectionType", WORD(m_info.connectionType));
  *info = connection.Detach();
  return S_OK;
}

// Hands out the report object of the current session; another session's id is refused before the
// output pointer is looked at.
HRESULT CLongCnnChannelBase::GetReportData(DWORD sessionId, IBaseData** report) {
  if (sessionId != m_sessionId) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"Warnning: GetReportData m_dwSessionID[%u] != dwSessionId[%u]",
                     m_sessionId, sessionId);
    return E_INVALIDARG;
  }
  if (!report) return E_INVALIDARG;
  // SetSessionConfig creates this object, so there is none before the first configuration. The
  // caller receives a reference of its own, and the channel keeps its one.
  if (!m_reportData) return E_FAIL;
  *report = ComPtr(m_reportData).Detach();
  return S_OK;
}

// Switches the transport's mode directly. It leaves m_realtimeRecv, which SetSessionConfig sets
// and RouteReceived tests, as it is.
HRESULT CLongCnnChannelBase::SetRealtimeRecv(BOOL on) {
  SwitchSocketRealtime(on != FALSE);
  return S_OK;
}

void CLongCnnChannelBase::SwitchRealtimeOff() {
  if (m_realtimeActive) SwitchSocketRealtime(false);
}

// The session, target, active flag, target version and GUID are required; the realtime settings
// are optional and fall back to off and 0.
HRESULT CLongCnnChannelBase::SetSessionConfig(IBaseData* config) {
  if (!config) return E_INVALIDARG;
  // The old id is saved first because GetDword writes straight into m_sessionId.
  const DWORD previousSession = m_sessionId;
  BOOL active = FALSE;
  if (FAILED(config->GetDword(kSessionIdKey, &m_sessionId)) ||
      FAILED(config->GetDword(kTargetUinKey, &m_info.targetUin)) || FAILED(config->GetBool(kActiveKey, &active)))
    return E_INVALIDARG;
  m_bActive = active;
  if (FAILED(config->GetWord(kTargetVersionKey, &m_info.targetVersion)) ||
      FAILED(ReadGuid(config, kAppGuidKey, m_info.appGuid)))
    return E_INVALIDARG;
  BOOL flag = FALSE;
  m_realtimePreference = SUCCEEDED(config->GetBool(kRealtimePreferenceKey, &flag)) && flag;
  SetRealtimePreference(m_realtimePreference);
  flag = FALSE;
  m_realtimeRecv = SUCCEEDED(config->GetBool(kRealtimeRecvKey, &flag)) && flag;
  // Cleared first so that a configuration without this key does not inherit the command of the
  // previous one.
  m_realtimeCmd = 0;
  (void)config->GetWord(kRealtimeRecvCmdKey, &m_realtimeCmd);
  // A report belongs to one session. Going from session 7 to 8 drops it and a new one is created
  // below; configuring 7 again keeps the collected data.
  if (m_sessionId != previousSession) m_reportData.reset();
  if (!m_reportData && !BaseData::CreateData(m_reportData.Put())) return E_OUTOFMEMORY;
  return S_OK;
}

// Writes the part of the configuration that a hand-over carries; TakeOver on the new channel reads
// the session, target and GUID back under the same keys.
HRESULT CLongCnnChannelBase::GetSessionConfig(IBaseData* config) {
  if (!config) return E_INVALIDARG;
  (void)config->SetDword(kSessionIdKey, m_sessionId);
  (void)config->SetDword(kTargetUinKey, m_info.targetUin);
  (void)config->SetBool(kActiveKey, m_bActive);
  return WriteMem(config, kAppGuidKey, &m_info.appGuid, sizeof(GUID));
}

// Exports the packets that still wait for an acknowledgement, so that another channel can send
// them again.
HRESULT CLongCnnChannelBase::GetPendingPackets(IBaseArray* packets) {
  if (!packets) return E_INVALIDARG;
  std::vector<PendingPacket> pending;
  // Without a reliable sender nothing is pending, and the call succeeds with no packets added.
  if (m_sender) m_sender->TakePending(pending);
  for (const PendingPacket& packet : pending) {
    // Control packets concern this path's own exchange and are not carried over, nor are command 1
    // and packets without payload.
    if (packet.wCmd == 1 || packet.wCmd == PeerCommand::kChannelControl || packet.payload.isEmpty()) continue;
    ComPtr<IBaseData> item;
    if (FAILED(packets->CreateData(item.Put())) || !item) return E_OUTOFMEMORY;
    (void)item->SetWord(u"wCmd", packet.wCmd);
    (void)item->SetWord(u"wSeq", packet.wSeq);
    (void)item->SetByte(u"cSubType", packet.cSubType);
    (void)item->SetByte(u"cPacketNumPerTime", packet.cPacketNumPerTime);
    (void)item->SetByte(u"cRetryLimit", packet.cRetryLimit);
    (void)item->SetByte(u"cRetryInterval", packet.cRetryInterval);
    if (FAILED(WriteMem(item.get(), u"bufRawData", packet.payload.constData(), DWORD(packet.payload.size()))))
      return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Continues another channel's session: it adopts the identity, then sends the source's pending
// packets over this path.
HRESULT CLongCnnChannelBase::TakeOver(ILongCnnChannelHandover* source) {
  if (!source) return E_INVALIDARG;
  ComPtr<IBaseArray> packets;
  ComPtr<IBaseData> config;
  if (!BaseData::CreateArray(packets.Put()) || !BaseData::CreateData(config.Put())) return E_OUTOFMEMORY;
  // The packets are fetched from the source before its configuration, and a failure of either
  // stops the hand-over before this channel's fields change.
  if (FAILED(source->GetPendingPackets(packets.get())) || FAILED(source->GetSessionConfig(config.get()))) return E_FAIL;
  if (FAILED(config->GetDword(kSessionIdKey, &m_sessionId)) ||
      FAILED(config->GetDword(kTargetUinKey, &m_info.targetUin)) ||
      FAILED(ReadGuid(config.get(), kAppGuidKey, m_info.appGuid)))
    return E_INVALIDARG;
  UINT count = 0;
  (void)packets->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    ComPtr<IBuffer> payload;
    SendInfo info;
    // A packet with a missing field is skipped and the rest still go out. The field names must
    // match those written by GetPendingPackets.
    if (FAILED(packets->GetData(i, item.Put())) || FAILED(item->GetWord(u"wCmd", &info.wCmd)) ||
        FAILED(item->GetWord(u"wSeq", &info.wSeq)) || FAILED(item->GetByte(u"cSubType", &info.cSubCmd)) ||
        FAILED(item->GetByte(u"cPacketNumPerTime", &info.cPacketNumPerTime)) ||
        FAILED(item->GetByte(u"cRetryLimit", &info.cRetryLimit)) ||
        FAILED(item->GetByte(u"cRetryInterval", &info.cRetryInterval)) ||
        FAILED(item->GetMem(u"bufRawData", payload.Put())))
      continue;
    BYTE* bytes = nullptr;
    DWORD size = 0;
    (void)payload->GetData(&bytes);
    (void)payload->GetSize(&size);
    // The packets came from the source's reliable sender, so they stay reliable here. SendNumbered
    // gives them numbers from this channel's own sequence.
    info.bNeedReply = true;
    (void)SendNumbered(info, bytes, size);
  }
  return S_OK;
}

// Replaces the whole structure, including the target, version and GUID that SetSessionConfig
// stores in it, so it has to come before the configuration.
void CLongCnnChannelBase::SetConnectionInfo(const ConnectionInfo& info) { m_info = info; }

// Leaves the state at Initial, in which Hire and Send are refused; a transport kind has to move it
// to Idle itself.
HRESULT CLongCnnChannelBase::Start() { return S_OK; }
void CLongCnnChannelBase::OnRawRecv(DWORD, const BYTE*) {}
void CLongCnnChannelBase::SwitchSocketRealtime(bool) {}
bool CLongCnnChannelBase::SendPacket(SendInfo&, const BYTE*, DWORD) { return true; }
void CLongCnnChannelBase::CloseTransport() {}
void CLongCnnChannelBase::SetRealtimePreference(bool) {}
void CLongCnnChannelBase::SendHello(bool) {}
void CLongCnnChannelBase::OnTimer(UINT) {}
// Runs after the acknowledgement, so a kind that rejects a duplicate here has still answered it.
bool CLongCnnChannelBase::AcceptReceived(const PacketHeader&) { return true; }
const char16_t* CLongCnnChannelBase::LogTag() const { return kChannelBaseLogTag; }

// The pointer stays owned by the channel and is valid until the destructor ends.
IReliableSendTimeout* CLongCnnChannelBase::ChannelTimeoutSink() { return m_timeoutSink.get(); }

ITimerSink* CLongCnnChannelBase::TimerSink() const { return m_timerSink.get(); }

// The channel base's receive path: acknowledgements and replies, the channel's own control
// commands (the Hire exchange, Close, loss reports), delivery to the users, and the realtime
// routing of frames that arrive on the transport's thread.
namespace {

// Frames posted to the main thread are copied; longer ones cannot be channel frames.
constexpr DWORD kMaxPostedFrame = 10240;

// Reads four bytes, high byte first: 00 00 01 02 gives 258. The caller must have checked the
// length, and the casts keep the shifts unsigned.
DWORD ReadBigEndian32(const BYTE* data) {
  return DWORD(data[0]) << 24 | DWORD(data[1]) << 16 | DWORD(data[2]) << 8 | data[3];
}

}  // namespace

// Order matters here: acknowledgements are settled first, then duplicates are filtered, then
// control packets are taken out, so that the statistics and users see only data packets.
void CLongCnnChannelBase::ReceivePacket(const PacketHeader& header, const BYTE* data, DWORD length) {
  if (PeerCommand::IsAcknowledgement(header.wCmd)) {
    // An acknowledgement carries the request's command plus one and the same sequence number, so
    // subtracting one rebuilds the key under which the request is pending.
    const DWORD key = ReliableKey(header.wSeq, WORD(header.wCmd - 1));
    if (key == m_probeKey) {
      const DWORD now = GetTickCount();
      // A hello recorded at tick 1000 and acknowledged at 1045 gives a latency of 45. If the
      // counter has not advanced, or has wrapped, the previous latency stays.
      if (m_probeTick < now) m_latency = now - m_probeTick;
      m_probeKey = 0;
      m_probeTick = 0;
    }
    if (m_sender) (void)m_sender->Acknowledge(key);
  } else if (PeerCommand::IsRequest(header.wCmd)) {
    // A repeated request is acknowledged again: the first acknowledgement may be lost.
    SendAcknowledgement(header);
  }
  if (!AcceptReceived(header)) return;
  if (OnRecvControl(header, data, length)) return;
  // Data from the peer shows that the path is alive, so the liveness probe starts over.
  SendHello(true);
  if (PeerCommand::IsCounted(header.wCmd)) {
    m_dataStat.CountRecv(header.wCmd, header.wSeq, length);
    // The peer learns its send loss only from these reports, which go out when the statistics say
    // one is due.
    if (m_dataStat.ReportDue()) SendLossReport(m_dataStat);
  }
  m_receivedBytes += length;
  DeliverToUsers(m_header.get(), header, data, length);
}

// Answers a request with its command plus one, the same sequence number and a one-byte body.
void CLongCnnChannelBase::SendAcknowledgement(const PacketHeader& request) {
  static constexpr BYTE kAckBody[1] = {0};
  SendInfo info;
  info.wCmd = WORD(request.wCmd + 1);
  info.wSeq = request.wSeq;
  info.cSubCmd = request.cSubCmd;
  // Marks the packet as a reply, so that SendNumbered leaves the copied sequence number alone.
  info.bReply = true;
  // On TCP the acknowledgement leaves through the reliable sender's ordered queue.
  info.bNeedReply = m_info.protocolType == ChannelPath::kTcp;
  info.cPacketNumPerTime = 3;
  info.cRetryLimit = 3;
  info.cRetryInterval = 2;
  (void)SendNumbered(info, kAckBody, sizeof kAckBody);
}

// Handles the channel's own command range and returns true for it, even for subcommands it
// ignores, so that these do not reach the users.
bool CLongCnnChannelBase::OnRecvControl(const PacketHeader& header, const BYTE* data, DWORD length) {
  if (header.wCmd < PeerCommand::kChannelControl || header.wCmd > PeerCommand::kLastControl) return false;
  if (header.wCmd == PeerCommand::kQuality && header.cSubCmd == PeerCommand::kLossQuery && length > 0) {
    // Loss queries feed the idle statistics, separate from the data statistics, and are answered
    // only while no session is using the channel.
    m_idleStat.CountRecv(header.wCmd, header.wSeq, length);
    if (m_state == ChannelState::kIdle) SendLossReport(m_idleStat);
  } else if (header.wCmd == PeerCommand::kQuality && header.cSubCmd == PeerCommand::kLossReport) {
    ReceiveLossReport(data, length);
  } else if (header.wCmd == PeerCommand::kChannelControlAck && header.cSubCmd == PeerCommand::kHello) {
    // The peer has answered a hello, so the next probe is scheduled; this keeps the liveness check
    // going on a quiet path.
    SendHello(true);
  } else if (header.wCmd == PeerCommand::kChannelControl) {
    switch (header.cSubCmd) {
      case PeerCommand::kHire:
        ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"Recv Hire");
        ReceiveHire(data, length);
        break;
      case PeerCommand::kReHire:
        ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"Recv Re Hire");
        ReceiveReHire(data, length);
        break;
      case PeerCommand::kFire:
        ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"Recv Fire");
        ReceiveFire(data, length);
        break;
      case PeerCommand::kClose:
        ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"Recv Close");
        ReceiveClose();
        break;
      default:
        break;
    }
  }
  return true;
}

BYTE CLongCnnChannelBase::OfferHireToOwners(BYTE code, DWORD sessionId, bool active) {
  // The owners share one code variable: a later owner sees what an earlier one wrote, and the last
  // value decides. With no owners the code passed in is returned.
  for (const auto& owner : m_ownerSinks.Copy()) (void)owner->OnHire(&code, sessionId, active, this);
  return code;
}

// Takes the peer's offer. A channel that is not Idle answers with an error code and keeps its
// state.
void CLongCnnChannelBase::ReceiveHire(const BYTE* data, DWORD length) {
  if (m_state != ChannelState::kIdle) {
    ModuleLog::Write(
        u"-", 0, u"--", 2, LogTag(), u"%s",
        u"Warnning: state not in Idle,Send ReHire Errcode = LongCnn::ChnMgrCallback::HCEC_UNEXPECTED_ERROR");
    SendReHire(HireCode::kUnexpectedError);
    return;
  }
  // The body needs five bytes, four for the session and one for the flag, so a length of 4 is
  // already too short.
  if (length <= 4) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"ERROR %s", u"Hire without dwsessionID");
    return;
  }
  const DWORD sessionId = ReadBigEndian32(data);
  const bool peerActive = data[4] != 0;
  // The two ends have opposite roles. The body 00 00 00 07 01 means session 7 with an active peer,
  // so this side is offered as passive.
  const BYTE code = OfferHireToOwners(HireCode::kSuccess, sessionId, !peerActive);
  if (code != HireCode::kSuccess) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"%s cErrCode=[%d]", u"Hire 失败", int(code));
  } else {
    // The session and role are adopted only after the owners agree; a refusal leaves the channel
    // Idle with its former values.
    m_sessionId = sessionId;
    m_bActive = !peerActive;
    m_state = ChannelState::kHired;
  }
  SendReHire(code);
}

void CLongCnnChannelBase::SendReHire(BYTE code) {
  QByteArray body(5, '\0');
  body[0] = char(code);
  // Unlike in a Hire, the code comes first and the session starts at byte 1: code 3 and session 7
  // give 03 00 00 00 07.
  for (int i = 0; i < 4; ++i) body[1 + i] = char(m_sessionId >> (24 - 8 * i));
  ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"SID[%u] bActive[%d] Send ReHire", m_sessionId, int(m_bActive));
  (void)SendControl(PeerCommand::kReHire, body, 1);
}

void CLongCnnChannelBase::ReceiveReHire(const BYTE* data, DWORD length) {
  // An answer that is late or repeated finds the channel in another state and is dropped.
  if (m_state != ChannelState::kHiring) return;
  if (length <= 4) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"%s", u"ReHire Err,without cErrcode\r\n");
    return;
  }
  BYTE code = data[0];
  const DWORD sessionId = ReadBigEndian32(data + 1);
  // An answer for another session does not complete this offer; the channel stays in Hiring.
  if (sessionId != m_sessionId) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"Hire 失败 cErrCode=[%d],ERROR dwSessionID[%u] != m_dwSessionID",
                     int(code), sessionId);
    return;
  }
  // Set before the owners are called, so that an owner can already use Send from its OnHire.
  m_state = ChannelState::kHired;
  code = OfferHireToOwners(code, sessionId, m_bActive);
  // The code covers both a refusal by the peer and one by an owner. In either case Fire tells the
  // peer and brings the channel back to Idle.
  if (code != HireCode::kSuccess) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"Hire 失败 cErrCode=[%d]", int(code));
    (void)Fire(0);
  }
}

void CLongCnnChannelBase::ReceiveFire(const BYTE* data, DWORD length) {
  if (length == 0) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"%s", u"Hire Err,without cReason\r\n");
    return;
  }
  // The reason is recorded in whatever state the channel is, but users are told only if a session
  // was running.
  m_lastFireReason = data[0];
  if (m_state == ChannelState::kHired) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"Fire Reason[%d] wCnnId[%d]", int(m_lastFireReason),
                     int(m_info.connectorId));
    SwitchRealtimeOff();
    // Users are called while the state is still Hired; the change to Idle follows.
    for (const auto& user : m_userSinks.Copy()) (void)user->OnFired(m_lastFireReason, this);
  }
  // The state is read again because a user may have closed the channel in OnFired, and a closed
  // channel must not return to Idle.
  if (m_state != ChannelState::kInitial && m_state != ChannelState::kClosed) m_state = ChannelState::kIdle;
}

bool CLongCnnChannelBase::IsDead() const {
  return m_state == ChannelState::kInitial || m_state == ChannelState::kClosed;
}

void CLongCnnChannelBase::ReceiveClose() {
  if (IsDead()) return;
  // Set before notifying, so a second Close, even one that arrives from within a sink, stops at
  // the IsDead check.
  m_state = ChannelState::kClosed;
  NotifyClose(nullptr);
}

void CLongCnnChannelBase::NotifyClose(IBaseData* context) {
  const ComPtr<CLongCnnChannelBase> self(this);  // a sink may release the channel
  SwitchRealtimeOff();
  // The loop runs over a copy, so a sink can unadvise itself during the call. Users are told
  // before owners.
  for (const auto& user : m_userSinks.Copy()) (void)user->OnClosed(context, this);
  for (const auto& owner : m_ownerSinks.Copy()) (void)owner->OnClosed(context, this);
}

void CLongCnnChannelBase::NotifySendReady() {
  if (m_state != ChannelState::kHired) return;
  for (const auto& user : m_userSinks.Copy()) (void)user->OnSendReady(this);
}

// Reports what this side received; the peer stores the figures as its own send loss and flux.
void CLongCnnChannelBase::SendLossReport(const QualityStat& stat) {
  const QByteArray body = LossReport::From(stat).Encode();
  SendInfo info;
  info.wCmd = PeerCommand::kQuality;
  info.cSubCmd = PeerCommand::kLossReport;
  info.cPacketNumPerTime = 3;
  info.cRetryLimit = 3;
  info.cRetryInterval = 2;
  (void)SendNumbered(info, reinterpret_cast<const BYTE*>(body.constData()), DWORD(body.size()));
}

void CLongCnnChannelBase::ReceiveLossReport(const BYTE* data, DWORD length) {
  LossReport report;
  // The byte array refers to the caller's data without copying it, which is enough because it is
  // used only during Decode.
  if (!LossReport::Decode(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(length)), report)) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"ReLossRatePK len[%d]<nHeadLen[%d] Err", int(length),
                     LossReport::kSize);
    return;
  }
  // A rate above 100 is logged but still stored below.
  if (report.lossRate > 100) ModuleLog::Write(u"-", 0, u"--", 2, u"DORASSERT", u"收到的发送丢包率大于100?!");
  // The report names the command it measured: loss queries describe the idle path, other commands
  // the payload traffic with its flux.
  if (report.statCmd == PeerCommand::kLossQuery) {
    m_sendLossRate = report.lossRate;
    return;
  }
  m_sendPayloadLossRate = report.lossRate;
  m_avgSendFlux = report.avgRecvFlux;
  if (m_state != ChannelState::kIdle && report.statCmd != 0)
    ModuleLog::Write(u"-", 0, u"--", 2, kChannelBaseLogTag, u"发送丢包率[%d] 发送平均流量[%u],statCmd[%d]",
                     int(report.lossRate), report.avgRecvFlux, int(report.statCmd));
}

// The key is built from the hello's own number and command, the same one ReceivePacket rebuilds
// from the acknowledgement.
void CLongCnnChannelBase::RecordProbe(const SendInfo& hello) {
  m_probeKey = ReliableKey(hello.wSeq, hello.wCmd);
  m_probeTick = GetTickCount();
}

void CLongCnnChannelBase::SendHelloProbe(bool reliable, BYTE retryLimit, BYTE retryInterval) {
  // Settling the old hello as if it had been acknowledged stops the sender from repeating it, so a
  // replaced probe cannot run into a time-out.
  if (reliable && m_probeKey && m_sender) (void)m_sender->Acknowledge(m_probeKey);
  SendInfo hello;
  hello.wCmd = PeerCommand::kChannelControl;
  hello.cSubCmd = PeerCommand::kHello;
  hello.bNeedReply = reliable;
  hello.bDelaySend = reliable;
  hello.cPacketNumPerTime = 1;
  hello.cRetryLimit = retryLimit;
  hello.cRetryInterval = retryInterval;
  // The probe is recorded after sending, because the sequence number in its key is assigned inside
  // SendNumbered.
  if (SendNumbered(hello, nullptr, 0) && reliable) RecordProbe(hello);
}

void CLongCnnChannelBase::DeliverToUsers(IBaseData* header, const PacketHeader& fields, const BYTE* data,
                                         DWORD length) {
  if (header) {
    (void)header->SetDword(PeerHeaderKey::kFromUin, fields.dwFromUin);
    (void)header->SetWord(PeerHeaderKey::kCmd, fields.wCmd);
    (void)header->SetWord(PeerHeaderKey::kSeq, fields.wSeq);
    (void)header->SetByte(PeerHeaderKey::kSubCmd, fields.cSubCmd);
  }
  // The same header object is refilled for the next packet, so a user has to read it during the
  // call.
  for (const auto& user : m_userSinks.Copy()) (void)user->OnRecvData(header, data, length, this);
}

// Chooses the thread on which a frame is handled. Realtime frames bypass ReceivePacket, so they
// are neither acknowledged there nor counted.
void CLongCnnChannelBase::RouteReceived(const PacketHeader& header, const BYTE* payload, DWORD payloadLength,
                                        const BYTE* raw, DWORD rawLength) {
  if (m_realtimeRecv && header.wCmd == m_realtimeCmd) {
    // With realtime mode active this runs on the receive thread, and its separate header object
    // keeps it from overwriting one the main thread is using.
    DeliverToUsers(m_realtimeActive ? m_realtimeHeader.get() : m_header.get(), header, payload, payloadLength);
    return;
  }
  if (!m_realtimeActive) {
    OnRawRecv(rawLength, raw);
    return;
  }
  // The raw frame is posted, not the decoded payload; OnRawRecv decodes it again on the main
  // thread.
  PostToMainThread(raw, rawLength);
}

void CLongCnnChannelBase::PostToMainThread(const BYTE* raw, DWORD length) {
  // Lengths from 1 to 10240 are accepted; others are logged and dropped.
  if (length == 0 || length > kMaxPostedFrame) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"%s", u"PostDataToMainThread failed");
    return;
  }
  // The posted call holds the channel until the frame is handled.
  const bool posted = port::PostToMain(
      ComPtr<CLongCnnChannelBase>(this),
      [bytes = QByteArray(reinterpret_cast<const char*>(raw), int(length))](CLongCnnChannelBase& channel) {
        channel.OnRawRecv(DWORD(bytes.size()), reinterpret_cast<const BYTE*>(bytes.constData()));
      });
  // If posting fails, the frame is dropped; a reliable sender will repeat it, as no
  // acknowledgement went out.
  if (!posted) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"%s", u"PostDataToMainThread failed");
    return;
  }
  ModuleLog::Write(u"-", 0, u"--", 2, kChannelBaseLogTag, u"%s", u"PostDataToMainThread ");
}
