// Received items waiting for display, shown one per tick of Common's timer 2: the first tick
// 80 ms after Start, then 100 ms after each shown item.
#pragma once

#include <deque>
#include <functional>

#include "port/com.h"

struct IBaseData;
template <typename Owner>
class OwnerTimerSink;

namespace talkpane {

inline constexpr UINT kDisplayTimerId = 2;
inline constexpr UINT kFirstDisplayDelayMs = 80;
inline constexpr UINT kNextDisplayDelayMs = 100;

class DisplayQueue {
 public:
  using ShowItem = std::function<void(IBaseData* item)>;
  explicit DisplayQueue(ShowItem show);
  ~DisplayQueue();
  DisplayQueue(const DisplayQueue&) = delete;
  DisplayQueue& operator=(const DisplayQueue&) = delete;

  void Start();
  // Stops the timer and drops the waiting items.
  void Stop();
  void Push(IBaseData* item);
  std::size_t Size() const { return m_items.size(); }

 private:
  void OnTimer(UINT id);

  ShowItem m_show;
  ComPtr<OwnerTimerSink<DisplayQueue>> m_sink;
  std::deque<ComPtr<IBaseData>> m_items;
  bool m_running = false;
};

}  // namespace talkpane
