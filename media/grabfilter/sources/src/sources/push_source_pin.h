// The output of a push source: a first-in first-out queue of pushed byte blocks and the worker
// that, while the filter runs, takes them one by one, fills a sample from each and delivers it.
// A backlog above the queue's limit is dropped whole rather than delivered late.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "interfaces/grabfilter.h"
#include "port/visibility.h"

namespace grabfilter {

class ZV_TEST_API PushSourcePin {
 public:
  // More waiting items than this and the next push drops them all.
  static constexpr std::size_t kQueueLimit = 20;

  PushSourcePin() = default;
  // Stops the worker; queued items go with the pin.
  virtual ~PushSourcePin();
  PushSourcePin(const PushSourcePin&) = delete;
  PushSourcePin& operator=(const PushSourcePin&) = delete;

  // Queues a copy of the bytes; null or a length of 0 or less is ignored. Any thread.
  void Push(const BYTE* bytes, LONG length);
  [[nodiscard]] std::size_t Waiting() const;
  void Clear();

  HRESULT Run(ISampleSink* sink);
  HRESULT Stop();
  // True from the moment a stop is asked until the worker has ended.
  [[nodiscard]] bool StopPending() const { return m_stopPending; }

  virtual HRESULT MediaType(SourceMediaType* type) const = 0;

 protected:
  // Fills `sample` (the media type's sample size) from one queued item and describes it in
  // `out`, whose data and length already name the whole sample. S_FALSE ends the worker
  // quietly, a failure ends it with an end of stream.
  virtual HRESULT Fill(const std::vector<BYTE>& item, std::vector<BYTE>& sample, SourceSample& out) = 0;

 private:
  void Work(ISampleSink* sink, LONG sampleSize);

  mutable std::mutex m_queueLock;
  std::condition_variable m_changed;
  std::deque<std::vector<BYTE>> m_queue;  // under m_queueLock
  bool m_stopAsked = false;               // under m_queueLock
  std::atomic<bool> m_stopPending{false};
  std::thread m_worker;
};

}  // namespace grabfilter
