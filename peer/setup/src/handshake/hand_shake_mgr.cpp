/*
 * Makes handshakers on request and keeps a counted reference on each in m_entries. A timer drops
 * the entries nobody else holds, and OnStop drops them all at once. The timer runs only while
 * there are entries: the first creation starts it, and the tick that empties the list stops it.
 */
#include "handshake/hand_shake_mgr.h"

#include <memory>

#include "common/timer.h"
#include "handshake/smart_hand_shaker.h"
#include "helpers/bound_method.h"
#include "module/peerway_classes.h"
#include "shared/module_log.h"

namespace peerway {
namespace {

constexpr char16_t kHandShakeMgrTag[] = u"CHandShakeMgr";

// The reference count of an object, read by taking and dropping one reference.
ULONG CountOf(ISmartHandShaker* object) {
  // Release returns the count without the reference just taken, so 1 means that only the manager
  // holds the object.
  object->AddRef();
  return object->Release();
}

}  // namespace

CHandShakeMgr::CHandShakeMgr() : m_timerSink(CTimerAdapter<CHandShakeMgr>::Make(this, &CHandShakeMgr::OnTimer)) {}

CHandShakeMgr::~CHandShakeMgr() {
  (void)Timer::KillTimer(m_timerSink.get(), kCollectionTimer);
  m_timerSink->Detach();
  m_entries.clear();
}

HRESULT CHandShakeMgr::CreateSmartHandShaker(DWORD, DWORD, DWORD, IBaseData*, ISmartHandShaker** handShaker) {
  if (!handShaker) return E_FAIL;
  *handShaker = nullptr;
  // Counted in the module lock like an instance made by identifier.
  const ComPtr<CSmartHandShaker> made(new ComModule::LockedObject<CSmartHandShaker, g_moduleLock>());
  if (FAILED(made->AddHandShaker(std::make_shared<CLongCnnHandShaker>(m_services)))) return E_FAIL;
  if (!m_timerRunning) {
    if (!Timer::SetTimer(kCollectionIntervalMs, m_timerSink.get(), kCollectionTimer)) return E_FAIL;
    m_timerRunning = true;
  }
  // Stored only once the timer runs, since without ticks the entry would not be collected.
  m_entries.push_back({made, 0});
  *handShaker = made.get();
  made->AddRef();
  return S_OK;
}

HRESULT CHandShakeMgr::OnStop() {
  (void)Timer::KillTimer(m_timerSink.get(), kCollectionTimer);
  m_timerRunning = false;
  // Outside holders are only logged; the manager gives up its own references all the same.
  for (const Entry& entry : m_entries) {
    const ULONG count = CountOf(entry.handShaker.get());
    if (count <= 1) continue;
    GUID application{};
    DWORD sessionId = 0;
    DWORD peerUin = 0;
    DWORD state = 0;
    (void)entry.handShaker->GetInfo(&application, &sessionId, &peerUin, 0);
    (void)entry.handShaker->GetState(&state);
    ModuleLog::Write(u"-", 0, u"--", 2, kHandShakeMgrTag,
                     u"Warnning 外部仍保留有智能握手器引用lRetCnt[%d], AppGuid[%s], SessionId[%u], Uin[%u], State[%u]",
                     int(count), reinterpret_cast<LPCWSTR>(application.ToString().utf16()), sessionId, peerUin, state);
  }
  ReleaseAll();
  return S_OK;
}

void CHandShakeMgr::OnTimer(UINT id) {
  if (id != kCollectionTimer) return;
  const ComPtr<CHandShakeMgr> keep(this);
  std::vector<Entry> kept;
  std::vector<ComPtr<CSmartHandShaker>> released;
  for (Entry& entry : m_entries) {
    if (CountOf(entry.handShaker.get()) > 1) {
      // Any outside holder starts the idle count anew. Unheld, the first tick gives 60000, which
      // is not above 60000, and the second gives 120000, which releases the entry.
      entry.idleMs = 0;
    } else if ((entry.idleMs += kCollectionIntervalMs) > kCollectionIntervalMs) {
      released.push_back(std::move(entry.handShaker));
      continue;
    }
    kept.push_back(std::move(entry));
  }
  m_entries = std::move(kept);
  if (m_entries.empty()) {
    (void)Timer::KillTimer(m_timerSink.get(), kCollectionTimer);
    m_timerRunning = false;
  }
  // Released last: a handshaker's end may reach back into the manager.
  released.clear();
}

void CHandShakeMgr::ReleaseAll() {
  // Emptied before the handshakers end, so a call back into the manager does not meet a
  // half-destroyed list.
  std::vector<Entry> entries = std::move(m_entries);
  m_entries.clear();
}

}  // namespace peerway
