// The TCP channel through a relay server's room. The channel's byte stream travels to the
// server in relay-data packets of at most 2048 frame bytes each: a longer unreliable frame
// leaves its first piece at once and the rest, piece by piece, from a staging buffer before
// anything new is sent; the peer's pieces are put together into whole frames again. A send
// window limits the unreliable bytes per second. The relay server sends no hellos, and the
// channel sends none either.
#pragma once

#include <memory>
#include <mutex>

#include <QByteArray>

#include "kinds/relay_link.h"
#include "kinds/tcp_dir_channel.h"

class ZV_TEST_API CLongCnnTcpSvrRelayChannel final : public CLongCnnTcpDirChannel {
 public:
  static constexpr DWORD kPieceSize = 2048;
  // Unreliable bytes a second: a guard for the relay server against a runaway sender, well
  // above what a file needs (the server's connection paces the transfer itself). At 40 KB a
  // second a 10 MB file would take four minutes.
  static constexpr long kWindowBytes = 10 * 1024 * 1024;
  // A frame the peer's pieces announce must stay under this.
  static constexpr DWORD kLargestFrame = 131072;

  [[nodiscard]] static HRESULT CreateInstance(ComPtr<CLongCnnTcpSvrRelayChannel>& channel);

  // The room's codec, owned by the channel from now on; false for none.
  [[nodiscard]] bool SetRelayCodec(std::unique_ptr<peerway::CRelayRoomCodec> codec);
  // Needs a socket and the codec; runs the window's second timer.
  [[nodiscard]] HRESULT Start() override;

 private:
  CLongCnnTcpSvrRelayChannel();
  ~CLongCnnTcpSvrRelayChannel() override;

  [[nodiscard]] bool SendPacket(SendInfo& info, const BYTE* data, DWORD length) override;
  void OnTimer(UINT id) override;
  [[nodiscard]] const char16_t* LogTag() const override;
  void OnSocketWritable(LPCWSTR error) override;
  void OnSocketRecv(LPCWSTR error, int length, const BYTE* data, BOOL* handled) override;

  [[nodiscard]] bool SendUnreliable(const SendInfo& info, const QByteArray& frame);
  [[nodiscard]] bool SendReliable(const SendInfo& info, const QByteArray& frame, const BYTE* data, DWORD length);
  // New data may go out once the staged pieces and the reliable packets have all left.
  [[nodiscard]] bool PermitSendNewData();
  // Writes one staged piece; false when nothing was staged.
  bool FlushStaging();
  enum class Write { Whole, Refused, Cut };
  [[nodiscard]] Write WriteRelayed(const BYTE* piece, DWORD size);
  // A piece of the peer's byte stream as the server forwarded it.
  void ReceivePiece(const QByteArray& piece);

  RelayLink m_link{kWindowBytes};
  // Guards the staging buffer and keeps each send's pieces together.
  std::recursive_mutex m_sendLock;
  QByteArray m_staging;
  // The frame being put together from the peer's pieces, and its announced length.
  QByteArray m_reassembly;
  DWORD m_expected = 0;
};
