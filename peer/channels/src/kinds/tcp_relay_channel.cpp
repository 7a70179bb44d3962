/*
 * Carries whole peer frames over a relay connection that takes them in wrapped pieces. An
 * unreliable frame is encoded, cut, wrapped by the link and written, with its tail kept in a
 * staging buffer; a reliable frame must fit one piece and goes to the reliable sender already
 * wrapped. Later sends and writable events drain the staging buffer first, then the reliable
 * sender, before new unreliable data may leave. Incoming packets are unwrapped by the link and
 * joined by the length at the start of each frame. The socket and the codec must both be set
 * before the channel starts.
 */
#include "kinds/tcp_relay_channel.h"

#include <algorithm>
#include <new>

#include "codec/relay_room_codec.h"
#include "common/timer.h"
#include "interfaces/peer_channel.h"
#include "kinds/channel_frames.h"
#include "network/socket_base.h"
#include "reliable/reliable_tcp_sender.h"
#include "shared/module_log.h"

namespace {

constexpr const char16_t* kTcpRelayChannelTag = u"CLongCnnTcpSvrRelayChannel";
constexpr DWORD kLengthField = 4;

// Reads through unsigned bytes, so a byte of 0x80 or more is not sign-extended. The bytes 88 13 00
// 00 give 0x1388, which is 5000. The caller must have checked that four bytes are there.
DWORD ReadLittleEndian32(const char* at) {
  const auto* p = reinterpret_cast<const BYTE*>(at);
  return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

}  // namespace

HRESULT CLongCnnTcpSvrRelayChannel::CreateInstance(ComPtr<CLongCnnTcpSvrRelayChannel>& channel) {
  channel = ComPtr<CLongCnnTcpSvrRelayChannel>(new (std::nothrow) CLongCnnTcpSvrRelayChannel);
  return channel ? S_OK : E_OUTOFMEMORY;
}

CLongCnnTcpSvrRelayChannel::CLongCnnTcpSvrRelayChannel() = default;
CLongCnnTcpSvrRelayChannel::~CLongCnnTcpSvrRelayChannel() = default;

bool CLongCnnTcpSvrRelayChannel::SetRelayCodec(std::unique_ptr<peerway::CRelayRoomCodec> codec) {
  if (!codec) return false;
  m_link.SetCodec(std::move(codec));
  return true;
}

HRESULT CLongCnnTcpSvrRelayChannel::Start() {
  if (!m_socket) return E_FAIL;
  CreateSender();
  if (!m_link.HasCodec()) return E_FAIL;
  (void)Timer::SetTimer(RelayLink::kWindowPeriod, TimerSink(), RelayLink::kWindowTimer);
  m_state = ChannelState::kIdle;
  return S_OK;
}

bool CLongCnnTcpSvrRelayChannel::SendPacket(SendInfo& info, const BYTE* data, DWORD length) {
  // A used-up send window refuses reliable packets here as well as unreliable ones.
  if (IsDead() || !m_link.HasCodec() || m_link.Blocked()) return false;
  // Held until the send is over, so another thread cannot put its bytes between the pieces of this
  // frame. PermitSendNewData and FlushStaging lock it again on the same thread, which is why the
  // mutex is recursive.
  std::lock_guard lock(m_sendLock);
  // This also does work: it writes one staged piece if there is one and then refuses the new
  // packet, even when that piece was the last. The caller has to try again.
  if (!info.bNeedReply && !PermitSendNewData()) return false;
  QByteArray frame;
  if (!channel_frames::EncodeTcpFrame(info, data, length, frame)) return false;
  return info.bNeedReply ? SendReliable(info, frame, data, length) : SendUnreliable(info, frame);
}

// A 5000-byte frame sends 2048 bytes at once and stages 2952. The flush that follows sends 2048 of
// those, and the last 904 wait for a later send or writable event. The result is true as soon as
// the first piece is out, because the staged rest is then owed to the peer.
bool CLongCnnTcpSvrRelayChannel::SendUnreliable(const SendInfo& info, const QByteArray& frame) {
  const auto* bytes = reinterpret_cast<const BYTE*>(frame.constData());
  const DWORD size = DWORD(frame.size());
  // Only the creator thread drains the staging buffer, so only it may leave pieces there.
  if (size > kPieceSize && !OnCreatorThread()) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(),
                     u"ERROR：需要马上修改，在多线程中发送超过2K的非可靠包 wCmd[%d] cSubTye[%d]", int(info.wCmd),
                     int(info.cSubCmd));
    return false;
  }
  // A first piece cut short leaves the peer's stream broken either way: the rest stays here.
  if (WriteRelayed(bytes, std::min(size, kPieceSize)) != Write::Whole) return false;
  if (size > kPieceSize) {
    m_staging.append(frame.constData() + kPieceSize, int(size - kPieceSize));
    (void)FlushStaging();
  }
  return true;
}

bool CLongCnnTcpSvrRelayChannel::SendReliable(const SendInfo& info, const QByteArray& frame, const BYTE* data,
                                              DWORD length) {
  if (!OnCreatorThread()) {
    LogForeignReliableSend(info);
    return false;
  }
  // Reliable packets do not use the staging buffer, so the encoded frame, header included, has to
  // fit one piece.
  if (DWORD(frame.size()) > kPieceSize) {
    ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"Error: Reliable Data Len[%u] > [%u]", DWORD(frame.size()),
                     kPieceSize);
    return false;
  }
  QByteArray packet;
  if (!m_tcpSender || !m_link.Wrap(reinterpret_cast<const BYTE*>(frame.constData()), DWORD(frame.size()), packet))
    return false;
  // The sender gets both forms: the bare payload and the wrapped packet that travels.
  const QByteArray payload(reinterpret_cast<const char*>(data), int(length));
  const BOOL taken = m_tcpSender->SendReliable(info, payload, packet, info.bDelaySend);
  (void)PermitSendNewData();
  return taken != 0;
}

// Staged bytes go first because they finish a frame the peer has already begun to receive;
// anything written before them would land in the middle of it. Having had something staged is
// reason enough to answer false, whether or not the write succeeded.
bool CLongCnnTcpSvrRelayChannel::PermitSendNewData() {
  std::lock_guard lock(m_sendLock);
  if (FlushStaging()) return false;
  return !m_tcpSender || m_tcpSender->Flush() == 0;
}

// Moves at most one piece per call. A refused piece stays at the front of the buffer for the next
// try.
bool CLongCnnTcpSvrRelayChannel::FlushStaging() {
  std::lock_guard lock(m_sendLock);
  if (m_staging.isEmpty()) return false;
  const DWORD size = std::min(DWORD(m_staging.size()), kPieceSize);
  // A piece the connection took in part is not written again: that would repeat its bytes.
  if (WriteRelayed(reinterpret_cast<const BYTE*>(m_staging.constData()), size) != Write::Refused)
    m_staging.remove(0, int(size));
  return true;
}

// A failed wrap and a write that took nothing both count as Refused, so the caller may offer the
// same piece again. The window is charged with the wrapped size, and only for a whole write.
CLongCnnTcpSvrRelayChannel::Write CLongCnnTcpSvrRelayChannel::WriteRelayed(const BYTE* piece, DWORD size) {
  QByteArray packet;
  if (!m_socket || !m_link.Wrap(piece, size, packet)) return Write::Refused;
  const int sent = m_socket->Send(reinterpret_cast<const BYTE*>(packet.constData()), int(packet.size()));
  if (sent == packet.size()) {
    m_link.CountSent(DWORD(packet.size()));
    return Write::Whole;
  }
  if (sent <= 0) return Write::Refused;
  ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"Send cut short nRet[%d] nLen[%d]", sent, int(packet.size()));
  return Write::Cut;
}

void CLongCnnTcpSvrRelayChannel::OnSocketWritable(LPCWSTR error) {
  if (error || !m_socket) return;
  // The flush comes first in the condition, so staged data keeps moving while the window is
  // blocked; only the notice to the users is held back.
  if (PermitSendNewData() && !m_link.Blocked()) NotifySendReady();
}

void CLongCnnTcpSvrRelayChannel::OnTimer(UINT id) {
  if (IsDead()) {
    (void)Timer::KillTimer(TimerSink(), 0);
    return;
  }
  // A blocked channel waits for a writable event to tell its users they may send again.
  if (id == RelayLink::kWindowTimer && m_link.NextSecond() && m_socket)
    (void)m_socket->AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE);
}

void CLongCnnTcpSvrRelayChannel::OnSocketRecv(LPCWSTR error, int length, const BYTE* data, BOOL*) {
  if (error || !data || length <= 0) return;
  CLongCnnSvrRelayProcessor::Result result;
  if (!m_link.Unwrap(data, DWORD(length), result)) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"LCLog", u"DecodeRelayServerPacket 解包失败");
    return;
  }
  // A close wins over data that came in the same result.
  if (result.close)
    ReceiveClose();
  else if (result.hasData)
    ReceivePiece(result.data);
}

// An empty reassembly buffer means that this piece starts a frame. The announced length counts its
// own four bytes. A 5000-byte frame arrives as 2048, 2048 and 904: the first piece is stored with
// 5000 expected, the second makes 4096 and waits, the third completes it.
void CLongCnnTcpSvrRelayChannel::ReceivePiece(const QByteArray& piece) {
  if (m_reassembly.isEmpty()) {
    if (DWORD(piece.size()) < kLengthField) {
      ModuleLog::Write(u"-", 0, u"--", 2, u"DORASSERT", u"出错了：取不到长度？！");
      return;
    }
    const DWORD expected = ReadLittleEndian32(piece.constData());
    // Checked before anything is stored, so an announced length cannot make the buffer grow past
    // this limit plus one piece.
    if (expected > kLargestFrame) {
      ModuleLog::Write(u"-", 0, u"--", 2, u"DORASSERT", u"出错了：太大了！");
      return;
    }
    if (expected == DWORD(piece.size())) {
      ReceiveFrame(reinterpret_cast<const BYTE*>(piece.constData()), expected);
    } else if (expected < DWORD(piece.size())) {
      ModuleLog::Write(u"-", 0, u"--", 2, u"LCLog", u"不可能发生的事情,一个CS包中不能封装1个以上的CC包");
    } else {
      m_reassembly = piece;
      m_expected = expected;
    }
    return;
  }
  m_reassembly.append(piece);
  if (DWORD(m_reassembly.size()) < m_expected) return;
  // The buffer is emptied before the frame is handed on or dropped, so the next piece is read as a
  // new start in both cases.
  const QByteArray frame = std::exchange(m_reassembly, QByteArray());
  if (DWORD(frame.size()) == m_expected)
    ReceiveFrame(reinterpret_cast<const BYTE*>(frame.constData()), m_expected);
  else
    ModuleLog::Write(u"-", 0, u"--", 2, u"LCLog", u"不可能发生的事情,只能是整包");
}

const char16_t* CLongCnnTcpSvrRelayChannel::LogTag() const { return kTcpRelayChannelTag; }
