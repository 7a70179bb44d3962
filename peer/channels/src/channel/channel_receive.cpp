// The channel base's receive path: acknowledgements and replies, the channel's own control
// commands (the Hire exchange, Close, loss reports), delivery to the users, and the realtime
// routing of frames that arrive on the transport's thread.

#include <QByteArray>

#include "channel/channel_base_log_tag.h"
#include "channel/long_cnn_channel_base.h"
#include "channel/packet_header.h"
#include "interfaces/peer_channel.h"
#include "port/messages.h"
#include "port/post_to_main.h"
#include "shared/base_data.h"
#include "shared/module_log.h"

namespace {

// Frames posted to the main thread are copied; longer ones cannot be channel frames.
constexpr DWORD kMaxPostedFrame = 10240;

// Needs four readable bytes, so callers check the length first. The cast comes before the shift
// because a byte of 128 or more shifted by 24 would not fit an int. Bytes 00 00 01 02 give 258.
DWORD ReadBigEndian32(const BYTE* data) {
  return DWORD(data[0]) << 24 | DWORD(data[1]) << 16 | DWORD(data[2]) << 8 | data[3];
}

}  // namespace

// The order matters: acknowledgements are settled first, then AcceptReceived may drop the frame,
// then the channel's own commands are taken out, and only what remains is counted and delivered. A
// frame stopped on the way adds nothing to m_receivedBytes.
void CLongCnnChannelBase::ReceivePacket(const PacketHeader& header, const BYTE* data, DWORD length) {
  if (PeerCommand::IsAcknowledgement(header.wCmd)) {
    // An acknowledgement carries its request's command plus one and the same sequence number, so
    // subtracting one rebuilds the key the request was sent under.
    const DWORD key = ReliableKey(header.wSeq, WORD(header.wCmd - 1));
    if (key == m_probeKey) {
      const DWORD now = GetTickCount();
      // A probe sent at tick 1000 and acknowledged at 1045 gives a latency of 45. If both fall on
      // the same tick, or the tick counter has wrapped in between, the previous latency stays.
      if (m_probeTick < now) m_latency = now - m_probeTick;
      // Zero means that no probe is waiting, so a second acknowledgement of the same hello does
      // not measure again.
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
  SendHello(true);
  if (PeerCommand::IsCounted(header.wCmd)) {
    m_dataStat.CountRecv(header.wCmd, header.wSeq, length);
    if (m_dataStat.ReportDue()) SendLossReport(m_dataStat);
  }
  m_receivedBytes += length;
  DeliverToUsers(m_header.get(), header, data, length);
}

void CLongCnnChannelBase::SendAcknowledgement(const PacketHeader& request) {
  static constexpr BYTE kAckBody[1] = {0};
  SendInfo info;
  // The counterpart of the subtraction in ReceivePacket. Together with the unchanged sequence
  // number it lets the peer find the request being answered.
  info.wCmd = WORD(request.wCmd + 1);
  info.wSeq = request.wSeq;
  info.cSubCmd = request.cSubCmd;
  info.bReply = true;
  // On TCP the acknowledgement leaves through the reliable sender's ordered queue.
  info.bNeedReply = m_info.protocolType == ChannelPath::kTcp;
  info.cPacketNumPerTime = 3;
  info.cRetryLimit = 3;
  info.cRetryInterval = 2;
  (void)SendNumbered(info, kAckBody, sizeof kAckBody);
}

// True means the frame is used up. That holds for the whole control range, including unknown
// subcommands and empty loss queries, so these are dropped here and never reach the users.
bool CLongCnnChannelBase::OnRecvControl(const PacketHeader& header, const BYTE* data, DWORD length) {
  if (header.wCmd < PeerCommand::kChannelControl || header.wCmd > PeerCommand::kLastControl) return false;
  if (header.wCmd == PeerCommand::kQuality && header.cSubCmd == PeerCommand::kLossQuery && length > 0) {
    m_idleStat.CountRecv(header.wCmd, header.wSeq, length);
    // Queries are counted in every state, but answered with a report only while the channel is
    // idle.
    if (m_state == ChannelState::kIdle) SendLossReport(m_idleStat);
  } else if (header.wCmd == PeerCommand::kQuality && header.cSubCmd == PeerCommand::kLossReport) {
    ReceiveLossReport(data, length);
  } else if (header.wCmd == PeerCommand::kChannelControlAck && header.cSubCmd == PeerCommand::kHello) {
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

// The owners are asked in turn through the same variable, so each sees what earlier ones left in
// it and the last value counts. With no owners the code comes back unchanged.
BYTE CLongCnnChannelBase::OfferHireToOwners(BYTE code, DWORD sessionId, bool active) {
  for (const auto& owner : OwnerSinks()) (void)owner->OnHire(&code, sessionId, active, this);
  return code;
}

void CLongCnnChannelBase::ReceiveHire(const BYTE* data, DWORD length) {
  if (m_state != ChannelState::kIdle) {
    ModuleLog::Write(
        u"-", 0, u"--", 2, LogTag(), u"%s",
        u"Warnning: state not in Idle,Send ReHire Errcode = LongCnn::ChnMgrCallback::HCEC_UNEXPECTED_ERROR");
    // Refuses without touching the current session or state, so a stray Hire cannot disturb a hire
    // already under way.
    SendReHire(HireCode::kUnexpectedError);
    return;
  }
  // Five bytes are needed, four for the session and one for the peer's role. A shorter Hire is
  // only logged, and no ReHire goes back.
  if (length <= 4) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"ERROR %s", u"Hire without dwsessionID");
    return;
  }
  const DWORD sessionId = ReadBigEndian32(data);
  const bool peerActive = data[4] != 0;
  // The two ends take opposite roles: a peer that says it is active makes this side passive.
  const BYTE code = OfferHireToOwners(HireCode::kSuccess, sessionId, !peerActive);
  if (code != HireCode::kSuccess) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"%s cErrCode=[%d]", u"Hire 失败", int(code));
  } else {
    // Stored only after the owners agree, and before SendReHire, which reads the session from the
    // member.
    m_sessionId = sessionId;
    m_bActive = !peerActive;
    m_state = ChannelState::kHired;
  }
  SendReHire(code);
}

void CLongCnnChannelBase::SendReHire(BYTE code) {
  QByteArray body(5, '\0');
  body[0] = char(code);
  // The layout ReceiveReHire expects: the code in byte 0, then the session in big-endian order.
  // Session 258 is sent as 00 00 01 02.
  for (int i = 0; i < 4; ++i) body[1 + i] = char(m_sessionId >> (24 - 8 * i));
  ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"SID[%u] bActive[%d] Send ReHire", m_sessionId, int(m_bActive));
  (void)SendControl(PeerCommand::kReHire, body, 1);
}

void CLongCnnChannelBase::ReceiveReHire(const BYTE* data, DWORD length) {
  // Only an answer to a Hire still waiting counts, so a late or repeated ReHire changes nothing.
  if (m_state != ChannelState::kHiring) return;
  if (length <= 4) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"%s", u"ReHire Err,without cErrcode\r\n");
    return;
  }
  BYTE code = data[0];
  const DWORD sessionId = ReadBigEndian32(data + 1);
  // An answer for another session is logged and ignored, and the channel goes on waiting in
  // kHiring.
  if (sessionId != m_sessionId) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"Hire 失败 cErrCode=[%d],ERROR dwSessionID[%u] != m_dwSessionID",
                     int(code), sessionId);
    return;
  }
  // Set before the owners are asked and whatever the code says, so Fire below is called on a hired
  // channel. A refusal by the peer and one by an owner both end there, since the owners start from
  // the peer's code.
  m_state = ChannelState::kHired;
  code = OfferHireToOwners(code, sessionId, m_bActive);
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
  // Kept in any state, while users hear of it only if the channel was hired.
  m_lastFireReason = data[0];
  if (m_state == ChannelState::kHired) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"Fire Reason[%d] wCnnId[%d]", int(m_lastFireReason),
                     int(m_info.connectorId));
    // Realtime delivery is switched off before any user learns that the hire has ended.
    SwitchRealtimeOff();
    for (const auto& user : UserSinks()) (void)user->OnFired(m_lastFireReason, this);
  }
  // The state is read again after the call-backs, so a channel that a user closed in OnFired is
  // not brought back to idle.
  if (m_state != ChannelState::kInitial && m_state != ChannelState::kClosed) m_state = ChannelState::kIdle;
}

bool CLongCnnChannelBase::IsDead() const {
  return m_state == ChannelState::kInitial || m_state == ChannelState::kClosed;
}

void CLongCnnChannelBase::ReceiveClose() {
  if (IsDead()) return;
  // Set before anyone is told: a second Close, or one that arrives during the call-backs, stops at
  // IsDead and the sinks are notified once.
  m_state = ChannelState::kClosed;
  NotifyClose(nullptr);
}

void CLongCnnChannelBase::NotifyClose(IBaseData* context) {
  const ComPtr<CLongCnnChannelBase> self(this);  // a sink may release the channel
  // Realtime delivery stops first, then the users are told, then the owners.
  SwitchRealtimeOff();
  for (const auto& user : UserSinks()) (void)user->OnClosed(context, this);
  for (const auto& owner : OwnerSinks()) (void)owner->OnClosed(context, this);
}

void CLongCnnChannelBase::NotifySendReady() {
  if (m_state != ChannelState::kHired) return;
  for (const auto& user : UserSinks()) (void)user->OnSendReady(this);
}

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

// The bytes are decoded in place without a copy, so data must stay valid until Decode returns.
void CLongCnnChannelBase::ReceiveLossReport(const BYTE* data, DWORD length) {
  LossReport report;
  if (!LossReport::Decode(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(length)), report)) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"ReLossRatePK len[%d]<nHeadLen[%d] Err", int(length),
                     LossReport::kSize);
    return;
  }
  // A rate above 100 is only logged; the value is still stored below.
  if (report.lossRate > 100) ModuleLog::Write(u"-", 0, u"--", 2, u"DORASSERT", u"收到的发送丢包率大于100?!");
  // The report names the traffic it measured. One about loss queries sets the rate for the link,
  // and any other sets the payload rate and the average flux.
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

void CLongCnnChannelBase::RecordProbe(const SendInfo& hello) {
  // Must build the key from the same pair as ReceivePacket does, or the acknowledgement would
  // never match the probe.
  m_probeKey = ReliableKey(hello.wSeq, hello.wCmd);
  m_probeTick = GetTickCount();
}

void CLongCnnChannelBase::SendHelloProbe(bool reliable, BYTE retryLimit, BYTE retryInterval) {
  // Takes the previous unanswered probe out of the reliable sender, so that old hellos are not
  // retried beside the new one.
  if (reliable && m_probeKey && m_sender) (void)m_sender->Acknowledge(m_probeKey);
  SendInfo hello;
  hello.wCmd = PeerCommand::kChannelControl;
  hello.cSubCmd = PeerCommand::kHello;
  hello.bNeedReply = reliable;
  hello.bDelaySend = reliable;
  hello.cPacketNumPerTime = 1;
  hello.cRetryLimit = retryLimit;
  hello.cRetryInterval = retryInterval;
  // Recorded only after a successful send, because the key needs the sequence number and this
  // method does not set one. Hellos sent without asking for a reply are not timed.
  if (SendNumbered(hello, nullptr, 0) && reliable) RecordProbe(hello);
}

void CLongCnnChannelBase::DeliverToUsers(IBaseData* header, const PacketHeader& fields, const BYTE* data,
                                         DWORD length) {
  // The header object is refilled for every frame, so its fields describe this frame only during
  // the call-backs. Without one, users still get the payload, with a null header.
  if (header) {
    (void)header->SetDword(PeerHeaderKey::kFromUin, fields.dwFromUin);
    (void)header->SetWord(PeerHeaderKey::kCmd, fields.wCmd);
    (void)header->SetWord(PeerHeaderKey::kSeq, fields.wSeq);
    (void)header->SetByte(PeerHeaderKey::kSubCmd, fields.cSubCmd);
  }
  for (const auto& user : UserSinks()) (void)user->OnRecvData(header, data, length, this);
}

void CLongCnnChannelBase::RouteReceived(const PacketHeader& header, const BYTE* payload, DWORD payloadLength,
                                        const BYTE* raw, DWORD rawLength) {
  // Frames of the realtime command go straight to the users, past ReceivePacket, so they are
  // neither acknowledged nor checked by AcceptReceived nor counted.
  if (m_realtimeRecv && header.wCmd == m_realtimeCmd) {
    // While realtime is active this can run on the transport's thread, so it fills a header of its
    // own and leaves m_header to the main thread.
    DeliverToUsers(m_realtimeActive ? m_realtimeHeader.get() : m_header.get(), header, payload, payloadLength);
    return;
  }
  if (!m_realtimeActive) {
    OnRawRecv(rawLength, raw);
    return;
  }
  // The whole raw frame is posted, not its parsed parts, because OnRawRecv starts again from the
  // raw bytes.
  PostToMainThread(raw, rawLength);
}

void CLongCnnChannelBase::PostToMainThread(const BYTE* raw, DWORD length) {
  // A frame of exactly 10240 bytes is still posted. Empty or longer ones are logged and dropped.
  if (length == 0 || length > kMaxPostedFrame) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"%s", u"PostDataToMainThread failed");
    return;
  }
  // The posted call holds the channel until the frame is handled.
  const bool posted = port::PostToMain(
      ComPtr<CLongCnnChannelBase>(this),
      [bytes = QByteArray(reinterpret_cast<const char*>(raw), int(length))](CLongCnnChannelBase& channel) {
        // Runs later on the main thread and reads the copy the call owns, since the transport's
        // buffer may have been reused by then.
        channel.OnRawRecv(DWORD(bytes.size()), reinterpret_cast<const BYTE*>(bytes.constData()));
      });
  // A frame that could not be posted is lost here, with no second attempt.
  if (!posted) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"%s", u"PostDataToMainThread failed");
    return;
  }
  ModuleLog::Write(u"-", 0, u"--", 2, kChannelBaseLogTag, u"%s", u"PostDataToMainThread ");
}
