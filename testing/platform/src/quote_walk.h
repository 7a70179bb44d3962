// The demo stocks' quotes moving by themselves, so that someone trying the client sees the
// stock panel change: at every step each stock's last price takes a small random step and is
// pushed. Tests leave it off and push the quotes they expect with the "quote" command.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <QRandomGenerator>
#include <QTimer>

#include "platform_data.h"

namespace platform_service {

class QuoteWalk {
 public:
  // Pushes a stock's new last price (thousandths).
  using Push = std::function<void(DWORD index, DWORD price)>;

  QuoteWalk(const std::vector<DemoStock>& stocks, quint32 seed, Push push);

  // One step of every stock with a previous close: at most half a percent of that close (at
  // least a hundredth of a yuan), and never more than a tenth away from it (the daily limit).
  void Step();
  // Steps every `interval` from now on.
  void Start(std::chrono::milliseconds interval);

 private:
  struct Walker {
    DWORD index = 0;
    DWORD preClose = 0;
    DWORD price = 0;
  };

  std::vector<Walker> m_walkers;
  QRandomGenerator m_random;
  Push m_push;
  QTimer m_timer;
};

}  // namespace platform_service
