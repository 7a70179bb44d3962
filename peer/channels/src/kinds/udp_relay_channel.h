// The UDP channel through a relay server's room: each frame travels to the server as relay
// data of the room, and the server forwards the peer's frames the same way. The server may
// close the room or fail, which closes the channel. The channel talks to the relay server
// only: unlike the direct kind it never moves its destination to a datagram's source.
#pragma once

#include <memory>

#include "kinds/relay_link.h"
#include "kinds/udp_channel.h"

class ZV_TEST_API CLongCnnUdpSvrRelayChannel final : public CLongCnnUdpChannel {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ComPtr<CLongCnnUdpSvrRelayChannel>& channel);

  // The room's codec, owned by the channel from now on; false for none.
  [[nodiscard]] bool SetRelayCodec(std::unique_ptr<peerway::CRelayRoomCodec> codec);
  // Needs the codec; then starts as a UDP channel and runs the window's second timer.
  [[nodiscard]] HRESULT Start() override;

 private:
  CLongCnnUdpSvrRelayChannel();
  ~CLongCnnUdpSvrRelayChannel() override;

  void OnTimer(UINT id) override;
  [[nodiscard]] bool MaySend(const SendInfo& info) const override;
  [[nodiscard]] bool ToWire(QByteArray& frame) override;
  void CountSent(DWORD bytes) override;
  void OnSocketRecv(LPCWSTR error, LPCWSTR address, UINT port, int length, const BYTE* data, BOOL* handled) override;

  RelayLink m_link{RelayLink::kUnlimited};
};
