/*
 * Start arms a timer and sets the first due tick; OnTimer compares the clock with that tick and
 * makes the attempts. Schedule moves the tick and counts the attempt, so repeated failures
 * lengthen the wait until Start, Stop or OnNetReconnected clears the count.
 */
#include "auto_relogin.h"

#include <algorithm>
#include <cstdlib>

#include "common/timer.h"
#include "port/messages.h"
#include "shared/owner_sinks.h"
#include "stock_log.h"

namespace stock {

CAutoRelogin::CAutoRelogin(std::function<void()> relogin, std::function<bool()> imOnline, std::function<int()> random)
    : m_relogin(std::move(relogin)),
      m_imOnline(std::move(imOnline)),
      m_random(std::move(random)),
      m_timer(OwnerTimerSink<CAutoRelogin>::Make(this, &CAutoRelogin::OnTimer)) {}

CAutoRelogin::~CAutoRelogin() {
  (void)Timer::KillTimer(m_timer.get(), 1);
  m_timer->Detach();
}

DWORD CAutoRelogin::DelayOf(int attempt, int r) {
  // Attempt 0 has base 5000 and gives 5000 to 9999 ms; attempt 1 has base 12500 and gives 12500 to
  // 24999 ms.
  const auto base = DWORD((attempt * 1.5 + 1) * kBaseMs);
  return std::min(base + DWORD(std::abs(r)) % base, kMostDelayMs);
}

void CAutoRelogin::Schedule() {
  m_nextTick = GetTickCount() + DelayOf(m_attempts, m_random());
  ++m_attempts;
}

HRESULT CAutoRelogin::Start() {
  StockLog(u"StartAutoRelogin(m_bRunning:%d)...", int(m_running));
  if (m_running) return S_OK;
  m_attempts = 0;
  Schedule();
  m_running = Timer::SetTimer(kTickMs, m_timer.get(), 1);
  return m_running ? S_OK : E_FAIL;
}

HRESULT CAutoRelogin::Stop() {
  StockLog(u"StopAutoRelogin!");
  m_attempts = 0;
  m_nextTick = kNoneDue;
  m_running = false;
  return Timer::KillTimer(m_timer.get(), 1) ? S_OK : E_FAIL;
}

void CAutoRelogin::OnNetReconnected() {
  if (!m_running) return;
  m_attempts = 0;
  Schedule();
}

void CAutoRelogin::OnTimer(UINT) {
  if (!m_running || GetTickCount() <= m_nextTick) return;
  // The next tick is set before the online check, so a skipped attempt also lengthens the delay.
  Schedule();
  if (!m_imOnline()) {
    StockLog(u"_DoAutoRelogin - IM不在线，忽略pStockCenter->Relogin操作");
    return;
  }
  StockLog(u"_DoAutoRelogin...");
  m_relogin();
}

}  // namespace stock
