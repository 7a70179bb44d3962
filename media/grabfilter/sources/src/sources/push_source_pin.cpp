/*
 * Hands blocks from the pushing threads to one worker. Push queues and wakes, Work waits, fills
 * and delivers, and Stop raises m_stopAsked and joins. The queue and m_stopAsked share
 * m_queueLock.
 */
#include "sources/push_source_pin.h"

#include <algorithm>

namespace grabfilter {

PushSourcePin::~PushSourcePin() { (void)Stop(); }

void PushSourcePin::Push(const BYTE* bytes, LONG length) {
  if (!bytes || length <= 0) return;
  std::vector<BYTE> item(bytes, bytes + length);
  {
    const std::lock_guard guard(m_queueLock);
    // With 20 waiting the new item becomes the 21st; with 21 waiting they are all dropped and it
    // stands alone.
    if (m_queue.size() > kQueueLimit) m_queue.clear();
    m_queue.push_back(std::move(item));
  }
  m_changed.notify_all();
}

std::size_t PushSourcePin::Waiting() const {
  const std::lock_guard guard(m_queueLock);
  return m_queue.size();
}

void PushSourcePin::Clear() {
  const std::lock_guard guard(m_queueLock);
  m_queue.clear();
}

HRESULT PushSourcePin::Run(ISampleSink* sink) {
  if (!sink) return E_POINTER;
  // A worker that ended by itself stays joinable, so Stop must come before the next Run.
  if (m_worker.joinable()) return S_FALSE;
  SourceMediaType type;
  if (FAILED(MediaType(&type))) return E_FAIL;
  {
    const std::lock_guard guard(m_queueLock);
    m_stopAsked = false;
  }
  // The worker keeps the bare pointer, so the sink must live until Stop returns.
  m_worker = std::thread([this, sink, size = type.sampleSize] { Work(sink, size); });
  return S_OK;
}

HRESULT PushSourcePin::Stop() {
  if (!m_worker.joinable()) return S_OK;
  m_stopPending = true;
  {
    const std::lock_guard guard(m_queueLock);
    // Set under the lock so that the worker cannot miss it between its test and its wait.
    m_stopAsked = true;
  }
  m_changed.notify_all();
  m_worker.join();
  m_stopPending = false;
  return S_OK;
}

void PushSourcePin::Work(ISampleSink* sink, LONG sampleSize) {
  std::vector<BYTE> sample(std::size_t(std::max(sampleSize, 0)));
  for (;;) {
    std::vector<BYTE> item;
    {
      std::unique_lock lock(m_queueLock);
      m_changed.wait(lock, [this] { return m_stopAsked || !m_queue.empty(); });
      // A waiting stop comes before any queued item.
      if (m_stopAsked) return;
      item = std::move(m_queue.front());
      m_queue.pop_front();
    }
    SourceSample out{sample.data(), LONG(sample.size())};
    // Runs without the queue lock, so pushes go on during a slow delivery.
    const HRESULT filled = Fill(item, sample, out);
    if (filled == S_FALSE) return;
    if (FAILED(filled)) {
      sink->EndOfStream(filled);
      return;
    }
    if (sink->Deliver(out) != S_OK) return;
  }
}

}  // namespace grabfilter
