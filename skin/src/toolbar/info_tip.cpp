/*
 * Shows a small popup tip with a pointed tail after a delay. Show records the text and the anchor
 * point and starts the show timer; when that fires, the window is shaped, placed and shown if the
 * cursor is still over the owner. A watch timer then hides it once the cursor leaves the anchor.
 * Both timers share m_timer, so one is tracked at a time. RelayEvent feeds the same path from
 * mouse messages, choosing the text by the tool window under the cursor.
 */
#include "lookkit/info_tip.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

constexpr COLORREF kTipBack = RGB(250, 255, 237);
constexpr COLORREF kTipBorder = RGB(193, 199, 170);
constexpr COLORREF kTipText = RGB(127, 138, 104);
constexpr int kTail = 25;
constexpr UINT kMiddleButtonDown = 0x0207;

// The pixels of the region that touch its outside.
QRegion Outline(const QRegion& region) {
  // A pixel stays in the inner part only if its four direct neighbours are in the region too. A 5
  // x 5 square keeps 3 x 3 inside, so 16 pixels form the frame.
  const QRegion inner = region.intersected(region.translated(1, 0))
                            .intersected(region.translated(-1, 0))
                            .intersected(region.translated(0, 1))
                            .intersected(region.translated(0, -1));
  return region - inner;
}

}  // namespace

CXInfoTip::CXInfoTip() {
  m_ownFont.CreateFont(16, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  m_pFont = &m_ownFont;
}

CXInfoTip::~CXInfoTip() {
  // Destroying the window here, while this class still handles its messages, lets WM_DESTROY stop
  // a running timer.
  if (m_hWnd) DestroyWindow();
}

BOOL CXInfoTip::Create(CWnd* owner) {
  m_pOwner = owner;
  m_pFont = &m_ownFont;
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, u"XInfoTip"_s, {}, WS_POPUP, RECT{}, owner, 0);
}

// Without a restart, or while m_bMouseMove is set, a running timer is kept and just the text and
// anchor change. A null point means the current cursor position.
void CXInfoTip::Show(const QString& text, BOOL restart, const POINT* point) {
  if (restart && !m_bMouseMove) {
    if (m_timer) KillTimer(std::exchange(m_timer, 0));
    Hide();
  }
  if (point)
    m_ptOrigin = *point;
  else
    GetCursorPos(&m_ptOrigin);
  m_strText = text;
  if (!m_timer && m_hWnd) m_timer = SetTimer(kInfoTipShowTimer, UINT(std::max(m_nShowDelay, 1)));
}

void CXInfoTip::SetIcon(HICON icon) {
  m_hIcon = icon;
  m_iconSize = CSize();
  if (icon) {
    ICONINFO info;
    // An icon's hot spot is its centre, so doubling it gives the size: (16, 16) means 32 x 32.
    if (GetIconInfo(icon, &info)) m_iconSize = CSize(BYTE(info.xHotspot * 2), BYTE(info.yHotspot * 2));
  }
  if (m_hWnd) Invalidate(TRUE);
}

// Leaves the timer alone; Show kills it first when it restarts.
void CXInfoTip::Hide() {
  if (m_hWnd) ShowWindow(SW_HIDE);
}

void CXInfoTip::SetFont(CFont* font) {
  // Just the pointer is kept, so a font passed in must outlive its use here. Null goes back to the
  // tip's own font.
  m_pFont = font ? font : &m_ownFont;
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CXInfoTip::AddTool(CWnd* window, const QString& text, HICON icon) {
  // Tools are keyed by window handle, so adding the same window again replaces its text and icon.
  if (window && window->m_hWnd) m_tools[window->m_hWnd] = Tool{text, icon};
}

void CXInfoTip::RemoveTool(CWnd* window) {
  if (window) m_tools.erase(window->m_hWnd);
}

void CXInfoTip::RelayEvent(const MSG* msg) {
  if (!msg) return;
  switch (msg->message) {
    case WM_MOUSEMOVE: {
      const POINT cursor = msg->pt;
      // A move message at the anchor itself brings no new position and would only repeat the work.
      if (cursor.x == m_ptOrigin.x && cursor.y == m_ptOrigin.y) return;
      for (const auto& [handle, tool] : m_tools) {
        CWnd* window = CWnd::FromHandle(handle);
        if (!window || !window->IsWindowVisible()) continue;
        CRect rect;
        window->GetWindowRect(&rect);
        if (!rect.PtInRect(cursor)) continue;
        m_ptOrigin = cursor;
        SetIcon(tool.icon);
        Show(tool.text, FALSE, &cursor);
        return;
      }
      Hide();
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case kMiddleButtonDown:
      Hide();
      return;
    default:
      return;
  }
}

CSize CXInfoTip::BoxSize() {
  // Text is measured on a one-pixel image, so no window DC is needed. Text of 100 x 16 gives a box
  // of 124 x 36, and a 32 x 32 icon widens it to 161. Paint's text offsets rely on the same
  // margins.
  QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
  CDC dc(&scratch);
  dc.SelectObject(m_pFont);
  CRect text;
  dc.DrawText(m_strText, &text, DT_CALCRECT);
  LONG w = text.Width() + 24;
  LONG h = text.Height() + 20;
  if (m_hIcon) {
    w += m_iconSize.cx + 5;
    h = std::max(h, m_iconSize.cy);
  }
  return {w, h};
}

CSize CXInfoTip::WindowSize() {
  const CSize box = BoxSize();
  return {box.cx, box.cy + kTail};
}

QRegion CXInfoTip::WindowRegion() {
  const CSize box = BoxSize();
  const qreal w = box.cx, h = box.cy;
  QPainterPath path;
  QPolygonF tail;
  // Non-zero puts the tail below the box, zero above it. The tail overlaps the box by 10 pixels,
  // so the union is a single outline.
  if (m_nArrowDirection) {
    path.addRoundedRect(QRectF(0, 0, w, h), 6, 5);
    tail << QPointF(w - 12, h - 10) << QPointF(w - 12, h + 15) << QPointF(w - 37, h - 10);
  } else {
    path.addRoundedRect(QRectF(0, 15, w, h), 6, 5);
    tail << QPointF(w - 37, 0) << QPointF(w - 37, 25) << QPointF(w - 12, 25);
  }
  QPainterPath arrow;
  arrow.addPolygon(tail);
  arrow.closeSubpath();
  return QRegion(path.united(arrow).toFillPolygon().toPolygon());
}

void CXInfoTip::OnShowTimer() {
  // Timers repeat until killed, and this one must fire once.
  KillTimer(kInfoTipShowTimer);
  m_timer = 0;
  POINT cursor;
  CRect owner;
  if (m_pOwner && m_pOwner->m_hWnd) m_pOwner->GetWindowRect(&owner);
  // Without an owner window the rectangle stays empty, so the tip is not shown.
  if (!GetCursorPos(&cursor) || !owner.PtInRect(cursor)) return;
  const CSize size = WindowSize();
  SetWindowRgn(WindowRegion(), TRUE);
  // The tail's tip lands on the anchor.
  const int x = m_nArrowDirection ? m_ptOrigin.x - size.cx + 12 : m_ptOrigin.x - size.cx + 37;
  // With the tail below, its tip lies at box height + 15 while the window is box height + 25 tall;
  // adding 10 makes up the difference.
  const int y = m_nArrowDirection ? m_ptOrigin.y - size.cy + 10 : m_ptOrigin.y;
  SetWindowPos(HWND_TOPMOST, x, y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  m_timer = SetTimer(kInfoTipWatchTimer, UINT(std::max(m_nTimerHide, 1)));
}

void CXInfoTip::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const QRegion region = WindowRegion();
  if (QPainter* painter = dc->GetPainter()) {
    painter->save();
    painter->setClipRegion(region);
    painter->fillRect(QRect(0, 0, client.Width(), client.Height()), ToQColor(kTipBack));
    painter->restore();
    const CBrush border(kTipBorder);
    const CRgn frame(Outline(region));
    dc->FillRgn(&frame, &border);
  }
  CRect text = client;
  text.left += m_hIcon ? m_iconSize.cx + 17 : 12;
  text.top += m_nArrowDirection ? 10 : 25;
  CFont* previous = dc->SelectObject(m_pFont);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kTipText);
  dc->DrawText(m_strText, text, 0);
  if (previous) dc->SelectObject(previous);
  if (m_hIcon) dc->DrawIconEx(12, 10, m_hIcon, m_iconSize.cx, m_iconSize.cy);
}

LRESULT CXInfoTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      Paint(reinterpret_cast<CDC*>(wParam));
      return 1;
    case WM_TIMER:
      if (wParam == kInfoTipShowTimer) {
        OnShowTimer();
      } else if (wParam == kInfoTipWatchTimer) {
        POINT cursor;
        // The anchor is an exact point, so a move of one pixel hides the tip.
        if (GetCursorPos(&cursor) && (cursor.x != m_ptOrigin.x || cursor.y != m_ptOrigin.y)) {
          KillTimer(kInfoTipWatchTimer);
          m_timer = 0;
          Hide();
        }
      }
      return 0;
    case WM_DESTROY:
      if (m_timer) KillTimer(std::exchange(m_timer, 0));
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
