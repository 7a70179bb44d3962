/*
 * Spaces out the display of received items by handing one to the callback per timer tick. Push
 * starts no timer: a tick that finds the queue empty leaves the timer set, so a later one picks
 * the item up.
 */
#include "common/display_queue.h"

#include <utility>

#include "common/timer.h"
#include "shared/base_data.h"
#include "shared/owner_sinks.h"

namespace talkpane {

DisplayQueue::DisplayQueue(ShowItem show)
    : m_show(std::move(show)), m_sink(OwnerTimerSink<DisplayQueue>::Make(this, &DisplayQueue::OnTimer)) {}

DisplayQueue::~DisplayQueue() {
  (void)Timer::KillTimer(m_sink.get(), 0);
  m_sink->Detach();
}

void DisplayQueue::Start() {
  // A second start (the window made again) begins the count anew.
  (void)Timer::KillTimer(m_sink.get(), kDisplayTimerId);
  m_running = Timer::SetTimer(kFirstDisplayDelayMs, m_sink.get(), kDisplayTimerId);
}

void DisplayQueue::Stop() {
  (void)Timer::KillTimer(m_sink.get(), kDisplayTimerId);
  m_running = false;
  m_items.clear();
}

void DisplayQueue::Push(IBaseData* item) {
  if (item) m_items.emplace_back(item);
}

void DisplayQueue::OnTimer(UINT id) {
  if (id != kDisplayTimerId || m_items.empty()) return;
  (void)Timer::KillTimer(m_sink.get(), kDisplayTimerId);
  // Taken out of the queue before it is shown, because showing may call Stop, which clears
  // m_items; the local reference keeps the item alive.
  const ComPtr<IBaseData> item = std::move(m_items.front());
  m_items.pop_front();
  m_show(item.get());
  // Showing may have closed the window.
  if (m_running) (void)Timer::SetTimer(kNextDisplayDelayMs, m_sink.get(), kDisplayTimerId);
}

}  // namespace talkpane
