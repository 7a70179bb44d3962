/*
 * Shows a one-line tip, either at once over a given rectangle or after a delay near a given point.
 * The delayed path stores the point and tool, and when the show timer fires it asks the owner for
 * the text, sizes the window and starts the timer that hides it again. Each entry point first
 * stops the timers that could undo its work.
 */
#include "lookkit/list_tip_window.h"

#include <algorithm>

#include <QFontMetrics>
#include <QWidget>

#include "port/ui/commctrl.h"
#include "port/ui/gdi.h"

namespace lookkit {
namespace {

constexpr COLORREF kTipBackground = RGB(255, 255, 225);
constexpr int kCursorGap = 20;  // below the cursor's hot spot, clear of the cursor picture

}  // namespace

BOOL ListTipWindow::Create(CWnd* owner) {
  if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_TRANSPARENT, QStringLiteral("tooltips_class32"), {}, WS_POPUP,
                RECT{0, 0, 1, 1}, owner, 0))
    return FALSE;
  // A tip window never takes the activation from the window it describes.
  Widget()->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus);
  Widget()->setAttribute(Qt::WA_ShowWithoutActivating);
  return TRUE;
}

void ListTipWindow::SetMargins(int left, int right) {
  m_leftMargin = left;
  m_rightMargin = right;
}

// The extra 2 is the frame's pixel on each side: an 80 wide text with margins of 3 needs 88.
// Before the widget exists, the default font is measured.
CSize ListTipWindow::BoxSize(int minHeight) {
  QFont font = GetFont() ? GetFont()->GetQFont() : (Widget() ? Widget()->font() : QFont());
  const QFontMetrics metrics(font);
  return {metrics.horizontalAdvance(m_text) + m_leftMargin + m_rightMargin + 2,
          std::max(minHeight, metrics.height() + 4)};
}

// Starts no hide timer, so the tip stays up until another call changes it.
void ListTipWindow::ShowAt(const RECT& screen) {
  KillTimer(kShowTimer);
  KillTimer(kPopTimer);
  const CSize size = BoxSize(screen.bottom - screen.top);
  MoveWindow(screen.left, screen.top, size.cx, size.cy);
  ShowWindow(SW_SHOWNA);
  Invalidate();
}

// Calling again before the delay ends replaces the point and tool and restarts the wait.
void ListTipWindow::ShowLater(POINT screen, UINT_PTR toolId) {
  KillTimer(kPopTimer);
  ShowWindow(SW_HIDE);
  m_pendingPoint = screen;
  m_pendingTool = toolId;
  SetTimer(kShowTimer, kInitialDelay);
}

void ListTipWindow::Hide() {
  KillTimer(kShowTimer);
  KillTimer(kPopTimer);
  ShowWindow(SW_HIDE);
}

void ListTipWindow::ShowPending() {
  // Timers repeat, so this one is stopped to make the show happen once.
  KillTimer(kShowTimer);
  // A tool id of 0 skips the question and shows the text already held. An answer may come as a
  // pointer or in the structure's own buffer; the pointer wins.
  if (m_pendingTool) {
    NMTTDISPINFOW info;
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = m_pendingTool;
    info.hdr.code = TTN_NEEDTEXTW;
    CWnd* owner = GetParent();
    if (owner) owner->SendMessage(WM_NOTIFY, WPARAM(m_pendingTool), reinterpret_cast<LPARAM>(&info));
    m_text = info.lpszText ? QString::fromUtf16(info.lpszText) : QString::fromUtf16(info.szText);
  }
  if (m_text.isEmpty()) return;
  const CSize size = BoxSize();
  MoveWindow(m_pendingPoint.x, m_pendingPoint.y + kCursorGap, size.cx, size.cy);
  ShowWindow(SW_SHOWNA);
  Invalidate();
  SetTimer(kPopTimer, kAutoPop);
}

LRESULT ListTipWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kShowTimer) ShowPending();
      if (wParam == kPopTimer) Hide();
      return 0;
    case WM_ERASEBKGND:
      // WM_PAINT fills the whole client area, so erasing first would only add flicker.
      return TRUE;
    case WM_PAINT: {
      // The device context arrives in wParam here, so no BeginPaint is needed.
      CDC* dc = reinterpret_cast<CDC*>(wParam);
      CRect client;
      GetClientRect(&client);
      dc->FillSolidRect(client, kTipBackground);
      CBrush frame(GetSysColor(COLOR_WINDOWTEXT));
      dc->FrameRect(client, &frame);
      CFont* old = GetFont() ? dc->SelectObject(GetFont()) : nullptr;
      dc->SetBkMode(TRANSPARENT);
      dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
      CRect text = client;
      text.left += m_leftMargin + 1;
      text.right -= m_rightMargin + 1;
      dc->DrawText(m_text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      if (old) dc->SelectObject(old);
      return 0;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

}  // namespace lookkit
