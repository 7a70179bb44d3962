// The relay server's side of a relayed channel: the room's codec wraps each piece of the
// channel's traffic into relay data and unwraps what the server forwards, and the send window
// limits the unreliable bytes sent each second. Sends may come from any thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include <QByteArray>

#include "kinds/relay_processor.h"

namespace peerway {
class CRelayRoomCodec;
}  // namespace peerway

class RelayLink {
 public:
  static constexpr long kUnlimited = -1;
  // The relayed channels' timer that starts each second of the window.
  static constexpr UINT kWindowTimer = 201;
  static constexpr UINT kWindowPeriod = 1000;  // ms

  explicit RelayLink(long window);
  ~RelayLink();
  RelayLink(const RelayLink&) = delete;
  RelayLink& operator=(const RelayLink&) = delete;

  void SetCodec(std::unique_ptr<peerway::CRelayRoomCodec> codec);
  [[nodiscard]] bool HasCodec() const;

  // One relay-data packet carrying `data` (1 to 65535 bytes).
  [[nodiscard]] bool Wrap(const BYTE* data, DWORD length, QByteArray& packet);
  // False when `bytes` is not a relay server's packet.
  [[nodiscard]] bool Unwrap(const BYTE* bytes, DWORD length, CLongCnnSvrRelayProcessor::Result& result);

  // More than the window and a fifth sent in this second.
  [[nodiscard]] bool Blocked() const;
  void CountSent(DWORD bytes);
  // Starts the next second; answers whether the channel was blocked until now.
  bool NextSecond();

 private:
  mutable std::mutex m_codecLock;
  std::unique_ptr<peerway::CRelayRoomCodec> m_codec;
  CLongCnnSvrRelayProcessor m_processor;
  const long m_window;
  std::atomic<DWORD> m_sent{0};
};
