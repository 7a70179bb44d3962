#include "quote_walk.h"

#include <algorithm>

namespace platform_service {
namespace {

constexpr qint64 kTick = 10;  // a hundredth of a yuan, in thousandths

}  // namespace

QuoteWalk::QuoteWalk(const std::vector<DemoStock>& stocks, quint32 seed, Push push)
    : m_random(seed), m_push(std::move(push)) {
  for (const DemoStock& stock : stocks)
    if (stock.preClose) m_walkers.push_back({stock.index, stock.preClose, stock.preClose});
  QObject::connect(&m_timer, &QTimer::timeout, [this] { Step(); });
}

void QuoteWalk::Step() {
  for (Walker& walker : m_walkers) {
    const qint64 close = walker.preClose;
    const qint64 reach = std::max<qint64>(close / 200 / kTick, 1);
    const qint64 step = m_random.bounded(-reach, reach + 1) * kTick;
    // The limits themselves rounded inwards, so that a rounded price never passes them.
    const qint64 low = (close * 9 / 10 + kTick - 1) / kTick * kTick;
    const qint64 high = close * 11 / 10 / kTick * kTick;
    const qint64 price = qint64(walker.price) + step;
    walker.price = DWORD(low <= high ? std::clamp(price, low, high) : close);
    m_push(walker.index, walker.price);
  }
}

void QuoteWalk::Start(std::chrono::milliseconds interval) { m_timer.start(interval); }

}  // namespace platform_service
