/*
 * Sends images in pieces from a thread of its own. Push fills the locked input queue, and Run
 * moves it into a send queue that needs no lock, so a slow send does not hold up Push.
 */
#include "client/image_sender.h"

#include <chrono>

#include "shared/module_log.h"

namespace fauxcam {

ImageSender::~ImageSender() { Stop(); }

bool ImageSender::Push(const BYTE* data, DWORD length) {
  if (length > DWORD(kMaxImageBytes) || (!data && length)) return false;
  QByteArray image(reinterpret_cast<const char*>(data), qsizetype(length));
  const std::lock_guard lock(m_inputLock);
  m_input.Append(std::move(image));
  return true;
}

void ImageSender::Clear() {
  const std::lock_guard lock(m_inputLock);
  m_input.Clear();
}

void ImageSender::Start(SendPiece send) {
  Stop();
  m_send = std::move(send);
  (void)m_thread.Start([this](port::ThreadEvent& stop) { Run(stop); });
}

void ImageSender::Stop() {
  (void)m_thread.Stop(kStopWaitMs);
  m_sequence = 1;
}

void ImageSender::Run(port::ThreadEvent& stop) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastRefill = Clock::now();
  for (;;) {
    if (!m_sendQueue.Empty()) {
      const QByteArray image = m_sendQueue.Front();
      // A stop leaves the image at the front of the queue.
      if (SendWhole(image, stop)) return;
      m_sendQueue.PopFront();
    }
    // An empty send queue is refilled on each round, one with a backlog only every 600 ms, when
    // newer images may push out the oldest.
    if (m_sendQueue.Empty() || Clock::now() - lastRefill >= std::chrono::milliseconds(kRefillMs)) {
      const std::lock_guard lock(m_inputLock);
      m_input.MoveAllTo(m_sendQueue);
      lastRefill = Clock::now();
    }
    if (stop.Wait(kIdleMs)) return;
  }
}

bool ImageSender::SendWhole(const QByteArray& image, port::ThreadEvent& stop) {
  const DWORD sequence = m_sequence++;
  // An image of 12,000 bytes goes out as 5,120, 5,120 and 1,760 bytes with two pauses; an empty
  // one sends nothing but still uses up a sequence.
  for (qsizetype at = 0; at < image.size(); at += kPieceBytes) {
    if (at > 0 && stop.Wait(kPiecePauseMs)) return true;
    if (!m_send(sequence, image.mid(at, kPieceBytes))) {
      ModuleLog::Write(u"-", __LINE__, u"--", 2, u"CVideoCenter", u"发送一张整图过程中出现异常，跳出发送循环");
      return false;
    }
  }
  return false;
}

}  // namespace fauxcam
