/*
 * Calls the update function from a repeating timer between Start and Stop, and detaches the timer
 * sink on destruction so that no tick reaches a dead object.
 */
#include "auto_update_reference.h"

#include <cstdlib>

#include "common/timer.h"
#include "shared/owner_sinks.h"
#include "stock_log.h"

namespace stock {

CAutoUpdateReference::CAutoUpdateReference(std::function<void()> update, std::function<int()> random)
    : m_update(std::move(update)),
      m_random(std::move(random)),
      m_timer(OwnerTimerSink<CAutoUpdateReference>::Make(this, &CAutoUpdateReference::OnTimer)) {}

CAutoUpdateReference::~CAutoUpdateReference() {
  Stop();
  m_timer->Detach();
}

HRESULT CAutoUpdateReference::Start() {
  StockLog(u"StartAutoUpdateReference...");
  // The remainder keeps the interval in range: a random value of 32767 leaves 7, so the timer runs
  // every 67 s.
  const UINT seconds = UINT(std::abs(m_random()) % 60 + 60);
  return Timer::SetTimer(seconds * 1000, m_timer.get(), 1) ? S_OK : E_FAIL;
}

void CAutoUpdateReference::Stop() {
  StockLog(u"StopAutoUpdateReference!");
  (void)Timer::KillTimer(m_timer.get(), 1);
}

void CAutoUpdateReference::OnTimer(UINT) {
  StockLog(u"_DoAutoUpdateReference...");
  m_update();
}

}  // namespace stock
