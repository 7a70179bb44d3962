/*
 * Send looks up the room first and then goes by the kind: a marker is one message without data, a
 * portion is cut up and paced, and other kinds are ignored. SendMp3Portion keeps a single sender
 * for the process and gives it the platform's lookup and a real sleep, so its caller is blocked
 * while the pieces go out.
 */
#include "component/portion_sender.h"

#include <chrono>
#include <thread>

#include "interfaces/audio_center.h"
#include "shared/cs_cmd.h"

namespace tonejack {
namespace {

enum ContentType : BYTE { kMusicStart = 250, kMusicStop = 251, kMusicData = 255 };

HRESULT PlatformService(REFIID riid, void** service) { return CsCmd::CoreService(riid, service); }

}  // namespace

PortionSender::PortionSender(ServiceSource services, std::function<void(int ms)> sleep)
    : m_services(std::move(services)), m_sleep(std::move(sleep)) {}

void PortionSender::Send(std::span<const std::uint8_t> data, int kind) const {
  const ComPtr<IAudioCenter> room = FindService<IAudioCenter>(m_services);
  if (!room) return;
  if (kind == kStarting || kind == kEnded) {
    (void)room->SendAudioData(nullptr, 0, kind == kStarting ? kMusicStart : kMusicStop, 0, 1);
    return;
  }
  if (kind != kPortion) return;
  // Rounded up: 15361 bytes make 2 pieces, and an empty portion makes 0, so nothing is sent for
  // it.
  const std::size_t count = (data.size() + kPieceBytes - 1) / kPieceBytes;
  for (std::size_t piece = 0; piece < count; ++piece) {
    const std::span<const std::uint8_t> bytes =
        data.subspan(piece * kPieceBytes).first(std::min(kPieceBytes, data.size() - piece * kPieceBytes));
    (void)room->SendAudioData(bytes.data(), DWORD(bytes.size()), kMusicData, DWORD(piece), DWORD(count));
    // The pause also follows the last piece, which keeps the next portion's first piece at a
    // distance.
    m_sleep(kPieceGapMs);
  }
}

void SendMp3Portion(const unsigned char* data, unsigned int length, int kind) {
  static const PortionSender sender(PlatformService,
                                    [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  // Null data becomes an empty span whatever length came with it.
  sender.Send({data, data ? length : 0u}, kind);
}

}  // namespace tonejack
