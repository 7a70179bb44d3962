/*
 * Runs the shutdown sequence: hides the windows, removes the tray icon, logs out, saves the
 * registry domains, then asks the main event loop to quit. A time line goes to the log around the
 * stages and is flushed at once, so the log shows how far an exit got. A one-shot timer posts the
 * quit a second time. Services come from the environment's query source, so one that does not
 * exist yet is skipped instead of being created during shutdown.
 */
#include "frame/exit_flow.h"

#include "common/log.h"
#include "common/time_util.h"
#include "common/timer.h"
#include "interfaces/chat_session.h"
#include "interfaces/group_finger.h"
#include "interfaces/homedeck.h"
#include "interfaces/im_center.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/storage_registry.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/tray.h"
#include "port/messages.h"
#include "shared/module_log.h"

namespace sundrix {

namespace {

constexpr UINT kQuitAgainTimer = 1;
constexpr UINT kQuitAgainDelayMs = 100;

LONG Now() {
  // Stays 0 in the log line if the time query fails without writing a value.
  DWORD seconds = 0;
  (void)TimeUtil::GetServerTime32(&seconds);
  return LONG(seconds);
}

// One "PerfLog" line with the current time, written out at once.
void PerfLine(const char16_t* format) {
  ModuleLog::Write(u"-", 0, u"--", 2, u"PerfLog", format, Now());
  Log::Flush();
}

}  // namespace

CExitFlow::CExitFlow() : m_timerSink(OwnerTimerSink<CExitFlow>::Make(this, &CExitFlow::PostQuitAgain)) {}

CExitFlow::~CExitFlow() {
  (void)Timer::KillTimer(m_timerSink.get(), kQuitAgainTimer);
  // The sink points back at this object and others may still hold it, so the link is cut before
  // the object goes.
  m_timerSink->Detach();
}

HRESULT CExitFlow::Exit() {
  if (m_exiting) {
    PerfLine(u"leave exit but IsExiting, only do PostQuitMessage!\t%ld");
  } else {
    // Set before the first stage, so a nested or repeated Exit takes the short branch above and
    // runs no stage twice.
    m_exiting = 1;
    PerfLine(u"enter exit flow\t%ld");
    const ServiceSource& services = m_env.query;
    const auto homedeck = FindService<IHomedeckMgr>(services);
    if (homedeck) {
      (void)homedeck->Reserved0(0);
      (void)homedeck->HideAllWindows();
    }
    PerfLine(u"enter exit flow step1\t%ld");
    const auto tray = FindService<ITrayMgr>(services);
    if (tray) (void)tray->RemoveTrayIcon();
    PerfLine(u"enter exit flow step2\t%ld");
    const auto centre = FindService<IIMCenter>(services);
    if (centre) (void)centre->Logout(ImLogoutReason::kProgramQuit);
    PerfLine(u"enter exit flow step3\t%ld");
    const auto registry = FindService<IIMRegistry>(services);
    if (registry) (void)registry->SaveAllDomains();
    PerfLine(u"leave exit flow\t%ld");
  }
  // Both branches arrive here. Killing the timer first restarts the wait: a second Exit 60 ms
  // after the first moves the repeated quit to 160 ms.
  PostQuit();
  (void)Timer::KillTimer(m_timerSink.get(), kQuitAgainTimer);
  (void)Timer::SetOnceTimer(kQuitAgainDelayMs, m_timerSink.get(), kQuitAgainTimer);
  Log::Flush();
  return S_OK;
}

HRESULT CExitFlow::PostQuitAgain(UINT) {
  PostQuit();
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"PerfLog", u"post quit again!");
  Log::Flush();
  return S_OK;
}

void CExitFlow::PostQuit() {
  if (m_env.postQuit) m_env.postQuit();
}

HRESULT CExitFlow::IsExiting(DWORD* exiting) {
  if (!exiting) return E_INVALIDARG;
  *exiting = m_exiting;
  return S_OK;
}

HRESULT CExitFlow::IsHomedeckInvalid(DWORD* invalid) {
  if (!invalid) return E_INVALIDARG;
  // S_FALSE with 0 means no window is set, while S_OK with 0 means the stored window still exists.
  if (!m_homedeck) {
    *invalid = 0;
    return S_FALSE;
  }
  *invalid = IsWindow(m_homedeck) ? 0 : 1;
  return S_OK;
}

HRESULT CExitFlow::SetHomedeckWnd(HWND window) {
  m_homedeck = window;
  return S_OK;
}

}  // namespace sundrix
