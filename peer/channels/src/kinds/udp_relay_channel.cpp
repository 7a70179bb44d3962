/*
 * Fits the UDP channel to a relay room by filling in its hooks. On the way out a packet is checked
 * against the codec and the window, wrapped, and counted if it was unreliable; on the way in it is
 * unwrapped and either closes the channel or is passed on as a peer frame. A timer moves the
 * window on.
 */
#include "kinds/udp_relay_channel.h"

#include <new>

#include "codec/relay_room_codec.h"
#include "common/timer.h"
#include "interfaces/peer_channel.h"

HRESULT CLongCnnUdpSvrRelayChannel::CreateInstance(ComPtr<CLongCnnUdpSvrRelayChannel>& channel) {
  channel = ComPtr<CLongCnnUdpSvrRelayChannel>(new (std::nothrow) CLongCnnUdpSvrRelayChannel);
  return channel ? S_OK : E_OUTOFMEMORY;
}

CLongCnnUdpSvrRelayChannel::CLongCnnUdpSvrRelayChannel() = default;
CLongCnnUdpSvrRelayChannel::~CLongCnnUdpSvrRelayChannel() = default;

bool CLongCnnUdpSvrRelayChannel::SetRelayCodec(std::unique_ptr<peerway::CRelayRoomCodec> codec) {
  if (!codec) return false;
  m_link.SetCodec(std::move(codec));
  return true;
}

HRESULT CLongCnnUdpSvrRelayChannel::Start() {
  // Checked before the base start, whose hellos already need the codec to be wrapped.
  if (!m_link.HasCodec()) return E_FAIL;
  if (const HRESULT hr = CLongCnnUdpChannel::Start(); FAILED(hr)) return hr;
  (void)Timer::SetTimer(RelayLink::kWindowPeriod, TimerSink(), RelayLink::kWindowTimer);
  return S_OK;
}

void CLongCnnUdpSvrRelayChannel::OnTimer(UINT id) {
  if (IsDead()) {
    (void)Timer::KillTimer(TimerSink(), 0);
    return;
  }
  if (id == RelayLink::kWindowTimer) (void)m_link.NextSecond();
}

bool CLongCnnUdpSvrRelayChannel::MaySend(const SendInfo& info) const {
  // Reliable packets pass even when the window is used up; only unreliable ones wait.
  return m_link.HasCodec() && (info.bNeedReply || !m_link.Blocked());
}

// The frame is replaced only after a successful wrap. SendPacket counts it afterwards, so the
// window sees the wrapped size.
bool CLongCnnUdpSvrRelayChannel::ToWire(QByteArray& frame) {
  QByteArray packet;
  if (!m_link.Wrap(reinterpret_cast<const BYTE*>(frame.constData()), DWORD(frame.size()), packet)) return false;
  frame = std::move(packet);
  return true;
}

void CLongCnnUdpSvrRelayChannel::CountSent(DWORD bytes) { m_link.CountSent(bytes); }

// Packets that do not unwrap are dropped without a log line.
void CLongCnnUdpSvrRelayChannel::OnSocketRecv(LPCWSTR error, LPCWSTR, UINT, int length, const BYTE* data, BOOL*) {
  if (error || !data || length <= 0) return;
  CLongCnnSvrRelayProcessor::Result result;
  if (!m_link.Unwrap(data, DWORD(length), result)) return;
  // The peer's frames all come through the room's server, so no source of relay data is a
  // reason to send anywhere else: following one would hand the room to whoever sent it.
  if (result.close)
    ReceiveClose();
  else if (result.hasData)
    ReceiveRelayedFrame(reinterpret_cast<const BYTE*>(result.data.constData()), DWORD(result.data.size()));
}
