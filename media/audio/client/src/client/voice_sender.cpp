/*
 * Drives the packer from one thread: each cycle takes at most one chunk from the ring and then, if
 * the period is up, packs more frames into it, so fresh records leave in a later cycle. Start and
 * Stop both empty the packer, which keeps voice of one run out of the next.
 */
#include "client/voice_sender.h"

#include <chrono>

namespace audio {

bool CVoiceSender::Start(ChunkOut out) {
  m_packer.Clear();
  return m_thread.Start([this, out = std::move(out)](port::ThreadEvent& stop) { Run(stop, out); });
}

void CVoiceSender::Stop() {
  (void)m_thread.Stop(kStopWaitMs);
  m_packer.Clear();
}

void CVoiceSender::PushFrame(const BYTE* frame, DWORD length) {
  if (Running()) m_packer.Queue(frame, length);
}

void CVoiceSender::Run(port::ThreadEvent& stop, const ChunkOut& out) {
  using Clock = std::chrono::steady_clock;
  auto lastPack = Clock::now();
  while (!stop.Wait(kCycleMs)) {
    if (QByteArray chunk = m_packer.TakeChunk(); !chunk.isEmpty()) out(std::move(chunk));
    // The period is counted from the end of the last pass, so a delayed pass is not made up for by
    // an extra one.
    if (Clock::now() - lastPack >= std::chrono::milliseconds(kPackPeriodMs)) {
      (void)m_packer.Pack();
      lastPack = Clock::now();
    }
  }
  m_packer.Clear();
}

}  // namespace audio
