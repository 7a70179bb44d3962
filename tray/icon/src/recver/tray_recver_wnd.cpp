/*
 * Receives the tray icon's mouse messages in a message window, shows or hides the message box and
 * passes the events on to the sink. Procedure hands messages to OnIconMessage, OnTimer and
 * OnCommand, which work on shared state: m_hovering for the visit of the cursor, and
 * m_clickPending with the saved id and message for a click that still waits. Create has to come
 * first; Destroy tells the sink of the end and then lets it go.
 */
#include "recver/tray_recver_wnd.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>

#include "about/about_dlg.h"
#include "common/log.h"
#include "interfaces/contact_status.h"
#include "interfaces/homedeck.h"
#include "interfaces/im_center.h"
#include "interfaces/sundrix.h"
#include "kernel/contacts/contact_util.h"
#include "msgbox/msg_container_wnd.h"
#include "port/messages.h"
#include "port/post_to_main.h"
#include "shared/module_log.h"

using namespace Qt::StringLiterals;

namespace notibar {

namespace {

constexpr UINT_PTR kClickDelayTimer = 1;  // a button event waits one double-click time
constexpr UINT_PTR kLeaveTimer = 2;       // while hovering: has the cursor left the icon?
constexpr UINT_PTR kHoverPollTimer = 3;   // the host tells no mouse moves: look for the cursor
constexpr UINT kHoverPollMs = 250;
constexpr LONG kIconReach = 8;  // pixels around the icon's point that count as on the icon
constexpr UINT kBoxHideDelayMs = 100;
constexpr int kBoxEdgeGap = 229;  // from the screen's right edge when the icon is too close to it

UINT DoubleClickTime() { return UINT(QGuiApplication::styleHints()->mouseDoubleClickInterval()); }

// Whether "/handle" (any case) follows the program among the command-line arguments.
bool EmbeddedByHandle() {
  const QStringList arguments = QCoreApplication::arguments();
  // Starts at 1 because the first argument is the program itself.
  for (qsizetype i = 1; i < arguments.size(); ++i)
    if (arguments[i].compare(u"/handle"_s, Qt::CaseInsensitive) == 0) return true;
  return false;
}

WORD StatusOfCommand(UINT id) {
  switch (id) {
    case kCmdOnline:
      return 1;
    case kCmdAway:
      return 3;
    case kCmdBusy:
      return 2;
    case kCmdInvisible:
      return 5;
    default:
      // kCmdOffline has no case of its own and gets its 0 here.
      return 0;
  }
}

}  // namespace

CTrayRecverWnd::CTrayRecverWnd() : m_selfUin([this] { return ContactUtil::GetSelfUin(m_services); }) {}

CTrayRecverWnd::~CTrayRecverWnd() { Destroy(); }

bool CTrayRecverWnd::Create(ITrayIconSink* sink, ITrayIcon* owner, std::function<POINT()> cursor) {
  if (m_window) return true;
  m_sink = ComPtr<ITrayIconSink>(sink);
  m_owner = owner;
  m_cursor = std::move(cursor);
  // Only the object is made here; its window waits for the first ShowMsgBox, when the icon's
  // position is asked for.
  m_box = std::make_unique<CMsgContainerWnd>(m_services);
  m_window = CreateMessageWindow(u"notibarwnd", &CTrayRecverWnd::Procedure, this);
  if (m_window) SetTimer(m_window, kHoverPollTimer, kHoverPollMs);
  return m_window != nullptr;
}

void CTrayRecverWnd::Destroy() {
  if (!m_window) return;
  HWND window = m_window;
  m_window = nullptr;
  DestroyWindow(window);  // its WM_DESTROY no longer reaches this object
  if (m_box && m_box->m_hWnd) m_box->DestroyWindow();
  if (m_about && m_about->m_hWnd) m_about->DestroyWindow();
  // This is the sink's last notification, so it has to come before the reference is dropped.
  PassOn(0, WM_DESTROY);
  m_sink.reset();
}

LRESULT CTrayRecverWnd::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CTrayRecverWnd*>(GetWindowLongPtr(window, GWLP_USERDATA));
  // Drops messages that arrive while the window is still being created, when m_window is not yet
  // set, and those that come after Destroy has cleared it.
  if (!self || self->m_window != window) return 0;
  switch (message) {
    case kTrayCallbackMessage:
      self->OnIconMessage(UINT(wParam), UINT(lParam));
      break;
    case WM_TIMER:
      self->OnTimer(UINT_PTR(wParam));
      break;
    case WM_COMMAND:
      self->OnCommand(UINT(wParam & 0xFFFF));
      break;
    default:
      break;
  }
  return 0;
}

void CTrayRecverWnd::OnIconMessage(UINT iconId, UINT mouse) {
  switch (mouse) {
    case kMouseMove:
      // Further moves during the same visit are swallowed, so the sink hears of one move until the
      // cursor has left.
      if (m_hovering) return;
      m_hovering = true;
      m_savedId = iconId;
      ShowMsgBox(true);
      SetTimer(m_window, kLeaveTimer, DoubleClickTime());
      break;
    case kLeftUp:
      // A button-up counts only after a pending button-down, and it replaces that message and
      // restarts the wait. For down, up, double, up the sink gets the double click alone: it
      // clears m_clickPending, so the last up is ignored and the timer finds nothing to send.
      if (!m_clickPending) return;
      [[fallthrough]];
    case kLeftDown:
      m_clickPending = true;
      KillTimer(m_window, kClickDelayTimer);
      m_savedId = iconId;
      m_savedMessage = mouse;
      SetTimer(m_window, kClickDelayTimer, DoubleClickTime());
      return;
    case kLeftDouble:
      m_clickPending = false;
      break;
    case kRightDown:
      ShowMsgBox(false);
      break;
    default:
      break;
  }
  PassOn(iconId, mouse);
}

void CTrayRecverWnd::OnTimer(UINT_PTR id) {
  if (id == kClickDelayTimer) {
    KillTimer(m_window, kClickDelayTimer);
    if (m_clickPending) PassOn(m_savedId, m_savedMessage);
    m_clickPending = false;
  } else if (id == kLeaveTimer) {
    // The timer repeats, so a cursor still on the icon is simply checked again at the next tick.
    if (CursorOnIcon()) return;
    ShowMsgBox(false);
    KillTimer(m_window, kLeaveTimer);
    m_hovering = false;
    PassOn(m_savedId, kMouseLeave);
  } else if (id == kHoverPollTimer) {
    // Feeds the found cursor in as a mouse move, so that polling and real messages take the same
    // path and m_hovering stops a second report.
    if (!m_hovering && CursorOnIcon()) OnIconMessage(1, kMouseMove);
  }
}

bool CTrayRecverWnd::CursorOnIcon() const {
  POINT icon{};
  if (!m_owner || !m_cursor || FAILED(m_owner->GetIconPos(&icon))) return false;
  const POINT cursor = m_cursor();
  // For an icon point of (100, 20) this accepts x from 92 to 107 and y from 12 to 27.
  return cursor.x >= icon.x - kIconReach && cursor.x < icon.x + kIconReach && cursor.y >= icon.y - kIconReach &&
         cursor.y < icon.y + kIconReach;
}

void CTrayRecverWnd::ShowMsgBox(bool show) {
  if (!m_box || !m_owner) return;
  // While suspended the box cannot be shown, and a request to hide it acts at once instead of
  // through the timer.
  if (m_boxSuspended) {
    if (show) return;
    if (m_box->m_hWnd) m_box->ShowWindow(SW_HIDE);
    m_owner->HideTooltip(0);
    return;
  }
  if (m_selfUin() == 0) return;
  if (!show) {
    m_owner->HideTooltip(0);
    // The delay gives the cursor time to cross from the icon into the box, whose own timer handler
    // then keeps it open.
    if (m_box->m_hWnd && m_box->IsWindowVisible()) m_box->SetTimer(kHideTimer, kBoxHideDelayMs);
    return;
  }
  m_owner->HideTooltip(1);
  if (!m_box->m_hWnd) {
    POINT icon{kIconReach, kIconReach};
    // Sets the default again, since a failed call may have changed the point.
    if (FAILED(m_owner->GetIconPos(&icon))) icon = POINT{kIconReach, kIconReach};
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 0;
    LONG x = icon.x;
    // On a screen 1920 wide, an icon at 1900 leaves 20 pixels, less than 219, so x becomes 1691
    // and the box ends at 1910.
    if (screenWidth - x < kMsgBoxWidth) x = screenWidth - kBoxEdgeGap;
    // Above the icon, or below it when the icon lies in the screen's upper half (a panel at
    // the top), so that the box stays on the screen.
    const bool below = screen && icon.y < screen->geometry().height() / 2;
    // The 15 pixels keep the box clear of the icon's point. The height of 70 is provisional, as
    // ShowRows fits the box to its rows.
    m_box->CreateMsgBox(below ? RECT{x, icon.y + 15, x + kMsgBoxWidth, icon.y + 85}
                              : RECT{x, icon.y - 85, x + kMsgBoxWidth, icon.y - 15},
                        below);
    m_box->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else if (m_box->IsWindowVisible()) {
    return;
  }
  m_box->ShowRows();
}

void CTrayRecverWnd::SuspendMsgBox(bool suspend) {
  m_boxSuspended = suspend;
  // The flag must be set before this call, so that it takes the branch that hides at once.
  if (suspend) ShowMsgBox(false);
}

void CTrayRecverWnd::UpdateMsgItem(const QString& mainType, const QString& subType, const QString& keyText, DWORD msgId,
                                   DWORD count, bool add) {
  if (m_box) m_box->UpdateMsgItem(mainType, subType, keyText, msgId, count, add);
}

void CTrayRecverWnd::OnCommand(UINT id) {
  switch (id) {
    case kCmdShowMain:
      ShowMainWindow();
      break;
    case kCmdExit:
      Exit();
      break;
    case kCmdAbout:
      if (!m_about) m_about = std::make_unique<CAboutDlg>();
      m_about->ShowBox();
      break;
    case kCmdOnline:
    case kCmdAway:
    case kCmdBusy:
    case kCmdInvisible:
    case kCmdOffline:
      if (const auto centre = FindService<IIMCenter>(m_services)) centre->ChangeStatus(StatusOfCommand(id));
      break;
    default:
      break;
  }
}

void CTrayRecverWnd::PassOn(UINT iconId, UINT mouse) const {
  if (m_sink) m_sink->OnTrayNotify(iconId, mouse);
}

void CTrayRecverWnd::ShowMainWindow() const {
  const DWORD uin = ContactUtil::GetSelfUin(m_services);
  WORD status = 255;
  if (uin != 0) {
    const auto statuses = FindService<IContactStatusMgr>(m_services);
    // With a known uin the window opens only if its status can be read; with uin 0 the status
    // stays 255.
    if (!statuses || FAILED(statuses->GetStatus(uin, &status))) return;
  }
  if (const auto homedeck = FindService<IHomedeckMgr>(m_services))
    homedeck->ShowOrCloseWindow(uin, status, homedeck::kWindowActionShow);
}

void CTrayRecverWnd::Exit() const {
  if (const auto flow = FindService<IExitFlow>(m_services)) {
    DWORD invalid = 0;
    if (SUCCEEDED(flow->IsHomedeckInvalid(&invalid)) && invalid) {
      // The quit is posted and not called directly, so the rest of this method still runs.
      port::PostToMain(QCoreApplication::instance(), [](QCoreApplication&) { QCoreApplication::quit(); });
      ModuleLog::Write(u"-", __LINE__, u"--", 2, u"PerfLog",
                       u"IsHomedeckInvalid() ! PostQuitMessage by CTrayRecverWnd::OnMenuExit()!");
      Log::Flush();
    }
  }
  // When started with "/handle", the main window and the icon are left as they are.
  if (EmbeddedByHandle()) return;
  if (const auto homedeck = FindService<IHomedeckMgr>(m_services))
    homedeck->ShowOrCloseWindow(ContactUtil::GetSelfUin(m_services), 0, homedeck::kWindowActionClose);
  if (m_owner) m_owner->RemoveIcon();
}

}  // namespace notibar
