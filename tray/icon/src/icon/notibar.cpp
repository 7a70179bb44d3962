/*
 * Keeps one icon in the notification area and decides which picture it shows. Show selects an icon
 * set or the default icon, and AddIconDirect adds the icon or swaps its picture. Two timers arrive
 * in OnTimer: one steps through the frames of a blinking set, the other shows the current set
 * again while nothing blinks, which retries a failed add. Create has to run first, since it makes
 * the receiver window that AddIconDirect requires and starts the refresh.
 */
#include "icon/notibar.h"

#include <QGuiApplication>
#include <QScreen>

#include "common/log.h"
#include "common/timer.h"
#include "common/timer_forwarder.h"
#include "port/messages.h"
#include "shared/module_log.h"
#include "shell/tray_shell.h"

namespace notibar {

namespace {

constexpr UINT kIconId = 1;

QSize ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the size is -1 by -1, so no point counts as inside it.
  return screen ? screen->geometry().size() : QSize();
}

void LogAdd(const char16_t* format, int result, HWND window, bool recorded, bool shown, bool removed) {
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"Tray", format, u"CNotibar::AddIconDirect", result,
                   unsigned(reinterpret_cast<std::uintptr_t>(window)), unsigned(recorded), int(shown), int(removed));
}

}  // namespace

// The locator is built from *m_shell, so m_shell must stay declared before it. The handler
// captures this, which is why the destructor clears it.
CNotibar::CNotibar() : m_shell(MakeTrayShell()), m_timerSink(TimerForwarder::Make()), m_locator(*m_shell) {
  m_timerSink->handler = [this](UINT id) { OnTimer(id); };
}

CNotibar::~CNotibar() {
  RemoveIcon();
  // The sink may outlive this object; with no handler a late firing does nothing.
  m_timerSink->handler = nullptr;
  Timer::KillTimer(m_timerSink.get(), 0);
  m_recver.Destroy();
}

HRESULT CNotibar::Create(ITrayIconSink* sink) {
  m_recver.Create(sink, this, [this] {
    const QPoint cursor = m_shell->CursorPos();
    return POINT{cursor.x(), cursor.y()};
  });
  m_shell->SetMouseHandler([this](UINT message) {
    // Mouse events are passed on in the form of a shell icon callback: icon id in wParam, mouse
    // message in lParam.
    if (m_recver.Window()) SendMessage(m_recver.Window(), kTrayCallbackMessage, kIconId, LPARAM(message));
  });
  Timer::SetTimer(kRefreshMs, m_timerSink.get(), kRefreshTimer);
  return S_OK;
}

HRESULT CNotibar::SetDefaultIcon(const QIcon& icon) {
  m_defaultIcon = icon;
  m_hasDefault = true;
  if (m_recorded) WriteTooltip(true);
  // Set ids start at 1, so 0 matches no set and Show falls back to the default icon.
  if (m_sets.empty()) ShowIconSetStill(0);
  return S_OK;
}

HRESULT CNotibar::SetTooltip(BSTR text) {
  if (!m_recorded) return S_OK;
  m_tooltip = ToQString(text);
  WriteTooltip(true);
  return S_OK;
}

HRESULT CNotibar::ShowTooltip(BOOL show) {
  if (bool(show) == m_tooltipShown) return S_FALSE;
  m_tooltipShown = show;
  if (m_recorded) WriteTooltip(show);
  return S_OK;
}

HRESULT CNotibar::HideTooltip(BOOL hide) {
  if (m_recorded) WriteTooltip(!hide);
  return S_OK;
}

void CNotibar::WriteTooltip(bool visible) { m_shell->SetToolTip(visible ? m_tooltip.left(kTooltipLength) : QString()); }

HRESULT CNotibar::AddIconSet(const QIcon* icons, WORD count, DWORD interval, DWORD* id) {
  if (!id || (count > 0 && !icons)) return E_POINTER;
  IconSet set;
  set.frames.assign(icons, icons + count);
  set.interval = interval;
  *id = ++m_lastId;
  m_sets.emplace(*id, std::move(set));
  // Only the first set is shown by itself; later ones wait for ShowIconSet.
  if (m_sets.size() == 1) ShowIconSet(*id);
  return S_OK;
}

HRESULT CNotibar::ShowIconSet(DWORD id) { return Show(id, false); }

HRESULT CNotibar::ShowIconSetStill(DWORD id) { return Show(id, true); }

HRESULT CNotibar::Show(DWORD id, bool still) {
  StopBlinking();
  const auto found = m_sets.find(id);
  // An unknown id returns E_FAIL even though the default icon is put up, and m_currentId keeps its
  // old value.
  if (found == m_sets.end()) {
    if (m_hasDefault)
      AddIconDirect(m_defaultIcon);
    else
      DeleteIcon();
    return E_FAIL;
  }
  m_currentId = id;
  const IconSet& set = found->second;
  // A set without frames leaves the icon as it is.
  if (set.frames.empty()) return S_OK;
  if (still || set.frames.size() == 1) {
    AddIconDirect(set.frames.front());
  } else {
    // Nothing is drawn here: the first frame appears when the timer first fires, one interval
    // later.
    m_blinking = true;
    Timer::SetTimer(set.interval, m_timerSink.get(), kFrameTimer);
  }
  return S_OK;
}

void CNotibar::StopBlinking() {
  m_frameIndex = 0;
  Timer::KillTimer(m_timerSink.get(), kFrameTimer);
  m_blinking = false;
}

HRESULT CNotibar::RemoveIconSet(DWORD id) {
  if (m_sets.empty()) return S_OK;
  // If other sets remain, the last frame stays until the next refresh finds the current id gone
  // and shows the default icon.
  if (id == m_currentId) {
    Timer::KillTimer(m_timerSink.get(), kFrameTimer);
    m_blinking = false;
  }
  m_sets.erase(id);
  if (m_sets.empty()) ShowIconSetStill(0);
  return S_OK;
}

bool CNotibar::AddIconDirect(const QIcon& frame) {
  // Recorded but not shown means that the last add failed. Dropping the record sends this call
  // down the add path again, and the flag keeps repeated failures out of the log.
  if (!m_removed && !m_shown && m_recorded) {
    m_recorded = false;
    if (!m_addFailureLogged) {
      LogAdd(u"托盘警警告:!!! 自救纠错托盘！ %s (b:%d Hwnd:0x%08x pTrayDataO:0x%08x m_bShowSucc:%d m_bRemove:%d) ", 0,
             m_recver.Window(), true, m_shown, m_removed);
      Log::Flush();
    }
  }
  if (m_recorded) {
    m_shell->SetIcon(frame);
    return true;
  }
  if (!m_recver.Window()) {
    LogAdd(u"托盘警告:窗口句柄没有!!! NULL! %s (b:%d Hwnd:0x%08x pTrayDataO:0x%08x m_bShowSucc:%d m_bRemove:%d) ", 1,
           nullptr, false, m_shown, m_removed);
    Log::Flush();
    return false;
  }
  m_shell->SetToolTip(m_tooltip.left(kTooltipLength));
  m_shell->Show(frame);
  m_recorded = true;
  m_shown = m_shell->IsShown();
  m_locator.SetIcon(m_recver.Window(), kIconId);
  if (m_shown || !m_addFailureLogged) {
    LogAdd(u"托盘创建情况: %s (b:%d Hwnd:0x%08x pTrayDataO:0x%08x m_bShowSucc:%d m_bRemove:%d)", int(m_shown),
           m_recver.Window(), false, m_shown, m_removed);
    if (!m_shown) Log::Flush();
  }
  m_addFailureLogged = !m_shown;
  return m_shown;
}

void CNotibar::DeleteIcon() {
  m_shell->Hide();
  m_recorded = false;
  m_shown = false;
}

void CNotibar::OnTimer(UINT id) {
  // With two frames the index goes 0, 1 and back to 0. If the set is gone, the default icon serves
  // as its only frame.
  if (id == kFrameTimer) {
    const auto found = m_sets.find(m_currentId);
    const std::vector<QIcon> fallback{m_defaultIcon};
    const std::vector<QIcon>& frames = found != m_sets.end() ? found->second.frames : fallback;
    if (m_frameIndex < frames.size()) AddIconDirect(frames[m_frameIndex++]);
    if (m_frameIndex >= frames.size()) m_frameIndex = 0;
  } else if (id == kRefreshTimer && !m_blinking) {
    ShowIconSet(m_currentId);
  }
}

HRESULT CNotibar::GetIconPos(POINT* point) {
  if (!point) return E_POINTER;
  POINT found{};
  if (!m_locator.LocateIcon(nullptr, &found)) return E_FAIL;
  *point = found;
  return S_OK;
}

HRESULT CNotibar::RemoveIcon() {
  // Nothing sets this back to false, so the retry in AddIconDirect stays off from here on.
  m_removed = true;
  StopBlinking();
  DeleteIcon();
  Timer::KillTimer(m_timerSink.get(), kRefreshTimer);
  m_sets.clear();
  m_defaultIcon = QIcon();
  m_hasDefault = false;
  return S_OK;
}

HRESULT CNotibar::GetRecverWnd(HWND* window) {
  if (!window) return E_POINTER;
  *window = m_recver.Window();
  return *window ? S_OK : E_FAIL;
}

HRESULT CNotibar::GetPopupDirection(int cx, int cy, int* direction) {
  if (!direction) return E_POINTER;
  POINT base{};
  if (FAILED(GetIconPos(&base))) {
    const QSize screen = ScreenSize();
    base = POINT{screen.width() - 50, screen.height() - 30};
  }
  const auto inside = [](LONG x, LONG y) {
    const QSize screen = ScreenSize();
    return x > 0 && x < screen.width() && y > 0 && y < screen.height();
  };
  const LONG x = base.x, y = base.y;
  // The index is the direction: 0 up and left, 1 up and right, 2 down and right, 3 down and left.
  // The first far corner inside the screen wins: for an icon at (1870, 1050) on 1920 by 1080 and a
  // 200 by 100 popup, corner 0 is (1670, 950), so the direction is 0.
  const std::pair<LONG, LONG> corners[] = {{x - cx, y - cy}, {x + cx, y - cy}, {x + cx, y + cy}, {x - cx, y + cy}};
  for (int i = 0; i < 4; ++i) {
    if (inside(corners[i].first, corners[i].second)) {
      *direction = i;
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT CNotibar::RecreateIcon() {
  if (!m_recorded) return S_OK;
  // Clearing the record makes the next AddIconDirect add the icon anew instead of only changing
  // its picture.
  DeleteIcon();
  ShowIconSet(m_currentId);
  return S_OK;
}

HRESULT CNotibar::SuspendMsgBox(BOOL suspend) {
  if (suspend) {
    // The sets are dropped for good; ending the suspension does not bring them back, so callers
    // must add them again.
    m_sets.clear();
    StopBlinking();
  }
  m_recver.SuspendMsgBox(suspend);
  return S_OK;
}

HRESULT CNotibar::UpdateMsgItem(BSTR mainType, BSTR subType, BSTR key, DWORD msgId, DWORD count, BOOL add) {
  m_recver.UpdateMsgItem(ToQString(mainType, true), ToQString(subType, true), ToQString(key, true), msgId, count, add);
  return S_OK;
}

}  // namespace notibar
