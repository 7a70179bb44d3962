#include "port/ui/dialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include "port/main_thread.h"
#include "port/ui/button.h"
#include "port/ui/edit.h"
#include "port/ui/nested_loop.h"
#include "screen_area.h"

namespace {

// The exit code of a modal loop whose dialog object was deleted while it ran.
constexpr int kDialogDeleted = -2;

bool IsPushButton(CWnd* window) {
  auto* button = dynamic_cast<CButton*>(window);
  if (!button) return false;
  const UINT type = button->GetButtonStyle() & BS_TYPEMASK;
  return type != BS_CHECKBOX && type != BS_AUTOCHECKBOX && type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON;
}

// A multi-line edit that takes Enter as a line end (ES_WANTRETURN).
bool WantsReturn(CWnd* window) {
  const DWORD lineEnds = ES_MULTILINE | ES_WANTRETURN;
  return dynamic_cast<CEdit*>(window) && (window->GetStyle() & lineEnds) == lineEnds;
}

// Moves a top-level window whose caption band (its frame's top row, or the skinned caption of
// a frameless window) lies above or beside its screen's available area so that the band is on
// it. Windows below the bottom edge stay there: notices start there and slide up.
void KeepCaptionOnScreen(QWidget* window) {
  constexpr int kCaption = 28;  // the caption row of the skinned frames
  const QRect g = window->frameGeometry();
  const std::optional<QRect> available = port::ui::AvailableScreenArea(g.center());
  if (!available) return;
  const QRect& area = *available;
  const int right = area.right() + 1 - kCaption;
  const int x = std::clamp(g.x(), std::min(area.left() + kCaption - g.width(), right), right);
  const int y = std::max(g.y(), area.top());
  if (x != g.x() || y != g.y()) window->move(x, y);
}

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_templateId(templateId) {}

CDialog::~CDialog() {
  if (!m_modalLoop) return;
  // The window goes after this; its end must not pass for an ordinary end of the run.
  if (QWidget* window = Widget()) QObject::disconnect(window, nullptr, m_modalLoop, nullptr);
  m_modalLoop->exit(kDialogDeleted);
}

BOOL CDialog::CreateWindow(DWORD extraStyle) {
  m_ended = false;
  const RECT rect{0, 0, m_templateSize.cx, m_templateSize.cy};
  if (!CreateEx(0, QStringLiteral("#32770"), GetWindowText(), (m_templateStyle & ~WS_VISIBLE) | extraStyle, rect,
                m_pParentWnd, m_templateId))
    return FALSE;
  if (!(m_templateStyle & WS_CHILD)) CenterWindow();
  if (Dispatch(WM_INITDIALOG, 0, 0) && m_hWnd) FocusFirstTabStop();
  return m_hWnd ? TRUE : FALSE;
}

void CDialog::FocusFirstTabStop() {
  QWidget* window = Widget();
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && window->isAncestorOf(w) && w->isVisibleTo(window) &&
        w->isEnabledTo(window)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

port::ui::LoopResult<INT_PTR> CDialog::DoModal() {
  port::AssertMainThread();
  if (m_hWnd) return {-1, true};
  const QPointer<QWidget> focus = QApplication::focusWidget();
  if (!CreateWindow(0)) return {-1, true};
  // The loop runs for this dialog and its owner. When either goes (this object deleted, the
  // window destroyed with its owner's) the run answers IDCANCEL without touching a deleted
  // object, so the caller acts on nothing. The guard outlives every use of this object: a
  // deletion it holds off comes after them.
  const port::ui::LoopGuard guard(this);
  if (!m_ended) {
    QEventLoop loop;
    m_modalLoop = &loop;
    Widget()->setWindowModality(Qt::ApplicationModal);
    QObject::connect(Widget(), &QObject::destroyed, &loop, &QEventLoop::quit);
    ShowWindow(SW_SHOW);
    if (loop.exec() == kDialogDeleted) return {IDCANCEL, false};
    m_modalLoop = nullptr;
  }
  const bool ownerAlive = guard.OwnerAlive();
  if (!m_ended || !ownerAlive) m_result = IDCANCEL;
  DestroyWindow();
  if (focus) {
    focus->activateWindow();
    focus->setFocus(Qt::ActiveWindowFocusReason);
  }
  return {m_result, ownerAlive};
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  if (m_hWnd) return FALSE;
  m_templateId = templateId;
  if (parent) m_pParentWnd = parent;
  if (!CreateWindow(0)) return FALSE;
  if (m_templateStyle & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}

void CDialog::EndDialog(int result) {
  m_result = result;
  m_ended = true;
  if (m_modalLoop) m_modalLoop->quit();
  ShowWindow(SW_HIDE);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN) return FALSE;
  if (msg->wParam == VK_RETURN) {
    CWnd* focus = GetFocus();
    if (focus && IsChild(focus) && WantsReturn(focus)) return FALSE;
    PressButton(focus && IsChild(focus) && IsPushButton(focus) ? focus->GetDlgCtrlID() : int(m_defId));
    return TRUE;
  }
  if (msg->wParam == VK_ESCAPE) {
    PressButton(IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

void CDialog::PressButton(int id) {
  CWnd* button = GetDlgItem(id);
  if (button && (!button->IsWindowVisible() || !button->IsWindowEnabled())) {
    port::ui::MessageBeep();
    return;
  }
  SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED),
              reinterpret_cast<LPARAM>(button ? button->m_hWnd : nullptr));
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(DWORD(wParam)) != BN_CLICKED) return CWnd::OnCommand(wParam, lParam);
  switch (LOWORD(DWORD(wParam))) {
    case IDOK:
      OnOK();
      return TRUE;
    case IDCANCEL:
      OnCancel();
      return TRUE;
    default:
      return CWnd::OnCommand(wParam, lParam);
  }
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_SHOWWINDOW:
      if (wParam && Widget() && Widget()->isWindow() && !std::exchange(m_shown, true)) KeepCaptionOnScreen(Widget());
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_CLOSE:
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
