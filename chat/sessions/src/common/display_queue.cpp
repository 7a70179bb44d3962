#include "common/display_queue.h"

#include <utility>

#include "common/timer.h"
#include "shared/base_data.h"

namespace talkpane {

// The timer's call-back object; it outlives the queue while Common holds it, so the queue
// unbinds it before going.
class DisplayQueue::Sink final : public ComObject<Sink, SingleThreadCount, ITimerSink> {
 public:
  explicit Sink(DisplayQueue* owner) : m_owner(owner) {}
  void Unbind() { m_owner = nullptr; }
  HRESULT OnTimer(UINT id) override {
    if (m_owner) m_owner->OnTimer(id);
    return S_OK;
  }

 private:
  ~Sink() override = default;
  DisplayQueue* m_owner;
};

DisplayQueue::DisplayQueue(ShowItem show) : m_show(std::move(show)), m_sink(Sink::Make(this)) {}

DisplayQueue::~DisplayQueue() {
  (void)Timer::KillTimer(m_sink.get(), 0);
  m_sink->Unbind();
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
  const ComPtr<IBaseData> item = std::move(m_items.front());
  m_items.pop_front();
  m_show(item.get());
  // Showing may have closed the window.
  if (m_running) (void)Timer::SetTimer(kNextDisplayDelayMs, m_sink.get(), kDisplayTimerId);
}

}  // namespace talkpane
