/*
 * Passes finished images to a callback on a thread of its own; Start stops the old thread before
 * it replaces the callback, which Run reads without the lock.
 */
#include "client/image_dispatcher.h"

namespace fauxcam {

ImageDispatcher::~ImageDispatcher() { Stop(); }

void ImageDispatcher::Add(QByteArray image) {
  const std::lock_guard lock(m_lock);
  m_completed.push_back(std::move(image));
}

void ImageDispatcher::Start(Deliver deliver) {
  Stop();
  m_deliver = std::move(deliver);
  (void)m_thread.Start([this](port::ThreadEvent& stop) { Run(stop); });
}

void ImageDispatcher::Stop() { (void)m_thread.Stop(kStopWaitMs); }

void ImageDispatcher::Run(port::ThreadEvent& stop) {
  while (!stop.Wait(kIntervalMs)) {
    std::vector<QByteArray> images;
    {
      const std::lock_guard lock(m_lock);
      // The swap keeps the lock short: Add need not wait for a slow delivery.
      images.swap(m_completed);
    }
    for (const QByteArray& image : images) m_deliver(image);
  }
}

}  // namespace fauxcam
