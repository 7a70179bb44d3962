/*
 * Wraps outgoing bytes and unwraps incoming packets with the room's codec, and counts the bytes
 * sent in each second against a window. One mutex guards the codec, while the count is atomic and
 * takes no lock. Without a codec, Wrap and Unwrap answer false.
 */
#include "kinds/relay_link.h"

#include "codec/relay_room_codec.h"

RelayLink::RelayLink(long window) : m_window(window) {}

RelayLink::~RelayLink() = default;

void RelayLink::SetCodec(std::unique_ptr<peerway::CRelayRoomCodec> codec) {
  std::lock_guard lock(m_codecLock);
  m_codec = std::move(codec);
}

bool RelayLink::HasCodec() const {
  std::lock_guard lock(m_codecLock);
  return m_codec != nullptr;
}

bool RelayLink::Wrap(const BYTE* data, DWORD length, QByteArray& packet) {
  std::lock_guard lock(m_codecLock);
  CBuffer built;
  if (!m_codec || !m_codec->BuildContent(data, length, built)) return false;
  packet = QByteArray(reinterpret_cast<const char*>(built.GetData()), int(built.GetSize()));
  return true;
}

bool RelayLink::Unwrap(const BYTE* bytes, DWORD length, CLongCnnSvrRelayProcessor::Result& result) {
  // The lock spans both SplitPacket and Process, because Process reads the body of the packet just
  // split.
  std::lock_guard lock(m_codecLock);
  WORD subCmd = 0;
  WORD seq = 0;
  if (!m_codec || !m_codec->SplitPacket(bytes, length, subCmd, seq)) return false;
  m_processor.Process(*m_codec, subCmd, result);
  return true;
}

bool RelayLink::Blocked() const {
  // Truncated as the window's tolerance is: 49152 bytes for a window of 40960.
  return m_window != kUnlimited && m_sent.load() > DWORD(double(m_window) * 1.2);
}

void RelayLink::CountSent(DWORD bytes) { m_sent += bytes; }

bool RelayLink::NextSecond() {
  // Asked before the count is cleared; a count of 0 would hide the blocking.
  const bool blocked = Blocked();
  m_sent = 0;
  return blocked;
}
