/*
 * Runs the reconnection as a small state machine fed by the sink: network events, timer ticks and
 * relogin results all arrive there and are passed on. A lost connection starts a countdown by the
 * second; at its end a relogin starts if the network is up, and its result either ends the
 * reconnection or resumes the countdown. m_stopped blocks the tip and automatic restarts until the
 * next lost connection, and m_manual marks an attempt the user asked for. The tip has its own
 * timers, separate from the countdown.
 */
#include "reconnect/reconnect_mgr.h"

#include <QCursor>

#include "common/timer.h"
#include "interfaces/homedeck.h"
#include "interfaces/im_center.h"
#include "network/net_helper.h"
#include "port/ui/winuser.h"
#include "reconnect/reconnect_sink.h"
#include "reconnect/reconnect_text.h"
#include "reconnect/reconnect_tip.h"
#include "shared/field_read.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace notibar {

namespace {

constexpr UINT kCountdownMs = 1000, kShowDelayMs = 500, kHideDelayMs = 2000, kWatchMs = 1000;
// Every result other than -2 is handled as a failure; 1 only selects the time-out text.
constexpr LONG kReloginSucceeded = -2;
constexpr LONG kReloginTimedOut = 1;

}  // namespace

ReconnectEnvironment ReconnectEnvironment::Platform() {
  ReconnectEnvironment environment;
  environment.networkUp = [] { return UtilNetWorkHelper::IsNetConnectionOK() != 0; };
  environment.text = [](const QString& key) { return DOR::LoadStringW(key); };
  return environment;
}

// The sink keeps a plain pointer back to the manager, so the two do not hold each other alive.
CReconnectMgr::CReconnectMgr() : m_sink(CReconnectSink::Make(this)), m_secondsLeft(kFirstWaitSeconds) {}

CReconnectMgr::~CReconnectMgr() {
  Timer::KillTimer(m_sink.get(), 0);
  // Others may still hold the sink after this; once detached it answers 0 and no longer reaches
  // the manager.
  m_sink->Detach();
  if (m_tip && m_tip->m_hWnd) m_tip->DestroyWindow();
}

HRESULT CReconnectMgr::QueryInterface(REFIID riid, void** object) {
  if (object && riid == uuidof<IIMObject>()) {
    *object = static_cast<IIMObject*>(static_cast<IIMComponent*>(this));
    AddRef();
    return S_OK;
  }
  return ComObject::QueryInterface(riid, object);
}

// Hands out the sink, not the manager, with a reference that the caller must release. An unknown
// point leaves a null provider.
HRESULT CReconnectMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  if (pointId == uuidof<IIMNetEventSink>())
    *provider = static_cast<IIMNetEventSink*>(m_sink.get());
  else if (pointId == uuidof<IIMLoginEventSink>())
    *provider = static_cast<IIMLoginEventSink*>(m_sink.get());
  else
    return E_NOINTERFACE;
  (*provider)->AddRef();
  return S_OK;
}

// Gives the client area, which starts at 0, 0: useful for the size, not for the place on the
// screen.
HRESULT CReconnectMgr::GetTipRect(RECT* rect) {
  if (!rect) return E_POINTER;
  if (!m_tip || !m_tip->m_hWnd) return E_FAIL;
  m_tip->GetClientRect(rect);
  return S_OK;
}

// Returns 0 if the tip will be shown and 1 if not, which lets the tray manager fall back to the
// icon's tooltip. Both tip timers are cleared first, so that an earlier hide cannot close the tip
// about to open.
HRESULT CReconnectMgr::ShowTipAt(int x, int y, int direction) {
  if (m_stopped) return 1;
  m_hovering = true;
  if (!m_active) return 1;
  m_tipX = x;
  m_tipY = y;
  m_tipDirection = direction;
  Timer::KillTimer(m_sink.get(), kShowTipTimer);
  Timer::KillTimer(m_sink.get(), kHideTipTimer);
  Timer::SetOnceTimer(kShowDelayMs, m_sink.get(), kShowTipTimer);
  return 0;
}

HRESULT CReconnectMgr::HideTipLater() {
  if (m_stopped) return 1;
  m_hovering = false;
  if (!m_active) return 1;
  Timer::KillTimer(m_sink.get(), kShowTipTimer);
  Timer::KillTimer(m_sink.get(), kHideTipTimer);
  // The two seconds leave time to move the pointer from the icon onto the tip.
  Timer::SetOnceTimer(kHideDelayMs, m_sink.get(), kHideTipTimer);
  return 0;
}

HRESULT CReconnectMgr::StopReconnect() {
  HideTip();
  Timer::KillTimer(m_sink.get(), kCountdownTimer);
  m_stopped = true;
  return S_OK;
}

// m_manual stays set until the next lost connection, so a failure ends in a message box instead of
// another countdown.
HRESULT CReconnectMgr::ReconnectNow(DWORD) {
  m_manual = true;
  m_secondsLeft = 0;
  StartRelogin();
  return S_OK;
}

HRESULT CReconnectMgr::CancelReconnect(DWORD) {
  if (const auto centre = FindService<IIMCenter>(m_env.lookUp)) centre->CancelLogin();
  return StopReconnect();
}

HRESULT CReconnectMgr::OnNetLost() {
  m_active = true;
  m_waitIndex = 0;
  m_secondsLeft = kFirstWaitSeconds;
  // A new loss also lifts an earlier stop or cancel.
  m_stopped = m_manual = m_attempt = false;
  UpdateTipText();
  Timer::SetTimer(kCountdownMs, m_sink.get(), kCountdownTimer);
  return S_OK;
}

// Returns 1 when no relogin is started. Otherwise it does not wait for the countdown, and
// m_secondsLeft keeps its value: if 12 seconds were left and the attempt fails, counting goes on
// from 12.
HRESULT CReconnectMgr::OnNetRestored(LONG* relogin) {
  if (m_stopped) return 1;
  if (!m_active) {
    m_stopped = true;
    return 1;
  }
  if (relogin) *relogin = 1;
  m_attempt = true;
  StartRelogin();
  return 0;
}

HRESULT CReconnectMgr::OnLoginSucc() {
  m_active = false;
  HideTip();
  return S_OK;
}

HRESULT CReconnectMgr::OnReloginResult(LONG code, IBaseData* data) {
  if (code == kReloginSucceeded) {
    m_active = false;
  } else if (m_manual) {
    m_stopped = true;
    // The prompt delivered with the result comes first; the general texts only fill in when it is
    // missing or empty.
    QString failure = data ? BaseData::ReadStr(data, u"@CallbackResult_strFailPrompt") : QString();
    if (failure.isEmpty())
      failure = m_env.text(code == kReloginTimedOut ? u"LoginPanel_TimeOut"_s : u"LoginPanel_LoginFailed"_s);
    if (const auto homedeck = FindService<IHomedeckMgr>(m_env.lookUp))
      homedeck->ShowMessageBox(m_env.text(u"LoginPanel_Caption"_s), failure, homedeck::kBoxOk, nullptr);
  } else if (m_attempt) {
    // Clearing the flag lets the next tick show the countdown and the reconnect link again.
    m_attempt = false;
    Timer::SetTimer(kCountdownMs, m_sink.get(), kCountdownTimer);
  }
  HideTip();
  return S_OK;
}

HRESULT CReconnectMgr::OnTimer(UINT id) {
  EnsureTip();
  switch (id) {
    case kCountdownTimer:
      // The tick that reaches 0 only shows 00:00, and the next one acts. A wait of 20 therefore
      // leads to an attempt on the 21st tick.
      if (m_secondsLeft > 0) {
        --m_secondsLeft;
        UpdateTipText();
        break;
      }
      // The next wait is set before the attempt, so a failure finds it ready: 60 seconds after the
      // first one. It grows as well when the network is down and no attempt is made.
      m_secondsLeft = WaitSeconds(m_waitIndex);
      m_waitIndex = NextWaitIndex(m_waitIndex);
      if (m_env.networkUp()) {
        m_attempt = true;
        StartRelogin();
      } else {
        UpdateTipText();
      }
      break;
    case kShowTipTimer:
      ShowTip();
      break;
    case kHideTipTimer:
      // This timer fires once. If the pointer is on the tip, hiding is left to the watch timer.
      if (m_tip && m_tip->m_hWnd && !CursorOnTip()) HideTip();
      break;
    case kTipWatchTimer:
      // Repeats every second while the tip is shown, and hides it once the pointer is on neither
      // the icon nor the tip.
      if (!m_hovering && !CursorOnTip()) HideTip();
      break;
    default:
      break;
  }
  return 0;
}

void CReconnectMgr::EnsureTip() {
  if (m_tip && m_tip->m_hWnd) return;
  m_tip = std::make_unique<CReconnectTip>();
  // A new tip knows neither the time left nor the state, so it is filled at once.
  if (m_tip->CreateTip()) UpdateTipText();
}

bool CReconnectMgr::CursorOnTip() const {
  if (m_env.cursorOnTip) return m_env.cursorOnTip();
  if (!m_tip || !m_tip->m_hWnd) return false;
  CRect area;
  m_tip->GetWindowRect(&area);
  const QPoint cursor = QCursor::pos();
  return area.PtInRect(POINT{cursor.x(), cursor.y()});
}

// Places the tip around the stored point: 0 left and above, 1 right and above, 2 right and below,
// 3 left and below. For a tip of 214 by 91 at point 1000, 700, direction 0 gives the origin 810,
// 605.
void CReconnectMgr::ShowTip() {
  RECT area{};
  if (FAILED(GetTipRect(&area))) return;
  const int w = area.right - area.left, h = area.bottom - area.top;
  POINT origin{0, 0};
  switch (m_tipDirection) {
    case 0:
      origin = POINT{m_tipX - w + 24, m_tipY - h - 4};
      break;
    case 1:
      origin = POINT{m_tipX - 16, m_tipY - h - 4};
      break;
    case 2:
      origin = POINT{m_tipX - 16, m_tipY - 4};
      break;
    case 3:
      origin = POINT{m_tipX - w + 24, m_tipY + 4};
      break;
    default:
      break;
  }
  m_tip->ShowWindow(SW_SHOWNOACTIVATE);
  Timer::SetTimer(kWatchMs, m_sink.get(), kTipWatchTimer);
  m_tip->SetDirection(m_tipDirection);
  m_tip->SetWindowPos(HWND_TOPMOST, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void CReconnectMgr::HideTip() {
  if (!m_tip) return;
  if (m_tip->m_hWnd) m_tip->ShowWindow(SW_HIDE);
  // The countdown timer is not among these: hiding the tip does not stop the reconnection.
  for (const UINT timer : {kTipWatchTimer, kShowTipTimer, kHideTipTimer}) Timer::KillTimer(m_sink.get(), timer);
}

void CReconnectMgr::UpdateTipText() {
  const bool attempting = m_manual || m_attempt;
  const QString detail =
      attempting ? m_env.text(u"RECONNCETING_TEXT"_s) : CountdownText(m_env.text(u"REONLINE_DETAIL"_s), m_secondsLeft);
  if (m_tip) m_tip->SetDetail(TipLines(detail), !attempting);
}

void CReconnectMgr::StartRelogin() {
  UpdateTipText();
  // No tick may start a second relogin while this one runs; a failed automatic attempt sets the
  // timer again.
  Timer::KillTimer(m_sink.get(), kCountdownTimer);
  if (const auto centre = FindService<IIMCenter>(m_env.lookUp)) centre->Relogin(m_sink.get());
}

}  // namespace notibar
