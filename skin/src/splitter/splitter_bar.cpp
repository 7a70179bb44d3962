/*
 * Puts a draggable bar between two panes of the same parent. SetPanes places the bar at the first
 * pane's edge, fits both panes to it and takes their outer edges as travel limits. During a drag a
 * shaded overlay follows the pointer while the bar itself stays put. On release either the bar
 * moves and MovePanes refits the panes, or the parent is sent a message and the bar is left alone.
 * Drag rectangles are kept in screen coordinates, limits and pane positions in the parent's client
 * coordinates.
 */
#include "lookkit/splitter_bar.h"

#include <QPalette>
#include <QWidget>

#include "port/ui/gdi.h"

using namespace Qt::StringLiterals;

namespace {

// Three frame widths of the classic scheme.
constexpr int kDefaultThickness = 3 * 4;

}  // namespace

CSplitterBar::CSplitterBar(int moveOnRelease) : m_moveOnRelease(moveOnRelease != 0) {}

CSplitterBar::~CSplitterBar() {
  RemoveDragShape();
  if (m_hWnd) DestroyWindow();
}

BOOL CSplitterBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, int horizontal) {
  m_horizontal = horizontal != 0;
  // The mask clears the bits 0x00C00000 of the caller's style and keeps the others.
  if (!CreateEx(0, u"SplitterBar"_s, {}, style & 0xFF3FFFFF, rect, parent, id)) return FALSE;
  GetWindowRect(&m_dragStart);
  SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  CRect client;
  parent->GetClientRect(&client);
  // Until SetPanes is called, the bar may travel over the parent's whole client area.
  m_lower = m_horizontal ? client.top : client.left;
  m_upper = m_horizontal ? client.bottom : client.right;
  return TRUE;
}

// Gives the pane's rectangle in the parent's client coordinates, or an empty one when the pane or
// the parent cannot be found.
CRect CSplitterBar::PaneRect(HWND pane) const {
  CWnd* window = CWnd::FromHandle(pane);
  CRect rect;
  if (!window || !GetParent()) return rect;
  window->GetWindowRect(&rect);
  GetParent()->ScreenToClient(&rect);
  return rect;
}

void CSplitterBar::SetPanes(HWND first, HWND second) {
  m_first = first;
  m_second = second;
  const CRect pane = PaneRect(first);
  const int t = m_nThickness == -1 ? kDefaultThickness : m_nThickness;
  if (m_horizontal) {
    // The bar straddles the pane's bottom edge: with t = 12 and a bottom of 200 it covers 188 to
    // 212. It has to move before MovePanes, which reads its place from the window.
    MoveWindow(pane.left, pane.bottom - t, pane.Width(), 2 * t);
    MovePanes();
    m_lower = pane.top;
    m_upper = PaneRect(second).bottom;
  } else {
    // In this direction the bar starts at the pane's right edge and is t wide, so an edge at 200
    // gives 200 to 212.
    MoveWindow(pane.right, pane.top, t, pane.Height());
    MovePanes();
    m_lower = pane.left;
    m_upper = PaneRect(second).right;
  }
}

void CSplitterBar::MovePanes() {
  CWnd* parent = GetParent();
  if (!parent) return;
  CRect bar;
  GetWindowRect(&bar);
  parent->ScreenToClient(&bar);
  // Each pane keeps its other edges and moves its edge toward the bar up to the bar.
  const auto fitPane = [this](HWND handle, LONG RECT::*edge, LONG position) {
    CWnd* pane = CWnd::FromHandle(handle);
    if (!pane) return;
    CRect r = PaneRect(handle);
    r.*edge = position;
    pane->MoveWindow(r);
  };
  if (m_horizontal) {
    fitPane(m_first, &RECT::bottom, bar.top);
    fitPane(m_second, &RECT::top, bar.bottom);
  } else {
    fitPane(m_first, &RECT::right, bar.left);
    fitPane(m_second, &RECT::left, bar.right);
  }
  // The parent either repaints fully or gets a message after both panes are in place, not both.
  if (m_bRepaintParent)
    parent->Invalidate(TRUE);
  else
    parent->SendMessage(WM_SPLITTER_PANES_MOVED, 0, 0);
}

void CSplitterBar::SetSplitterColor(COLORREF colour) {
  m_hasColour = true;
  m_colour = colour;
  Invalidate(TRUE);
}

BOOL CSplitterBar::IsCursorOverSplitter(const CPoint& screen) const {
  CRect rect;
  GetWindowRect(&rect);
  return rect.PtInRect(screen) ? TRUE : FALSE;
}

void CSplitterBar::DrawDraggingBar(CPoint point, int stage) {
  ClientToScreen(&point);
  // Each offset is measured from the rectangle saved at button down, so nothing accumulates. A
  // saved top of 300 and a pointer at 340 shift the copy by 40; the other axis stays fixed.
  CRect rect = m_dragStart;
  if (m_horizontal)
    rect.OffsetRect(0, point.y - rect.top);
  else
    rect.OffsetRect(point.x - rect.left, 0);
  m_lastDrag = rect;
  CWnd* parent = GetParent();
  if (!parent || !parent->Widget()) return;
  // The drag rectangle is a shaded overlay on the parent, moved and finally removed.
  if (stage == 1) {
    RemoveDragShape();
    return;
  }
  if (!m_dragShape) {
    m_dragShape = new QWidget(parent->Widget());
    // The overlay lies under the pointer, so it must let mouse events through to the windows
    // below.
    m_dragShape->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragShape->setAutoFillBackground(true);
    QPalette palette = m_dragShape->palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128, 160));
    m_dragShape->setPalette(palette);
  }
  CRect local = rect;
  parent->ScreenToClient(&local);
  m_dragShape->setGeometry(local.left, local.top, local.Width(), local.Height());
  m_dragShape->show();
  m_dragShape->raise();
}

// The overlay is a child of the parent's widget, not of the bar, so it has to be removed
// separately when the bar goes away.
void CSplitterBar::RemoveDragShape() {
  delete m_dragShape.data();
  m_dragShape = nullptr;
}

void CSplitterBar::OnButtonUp(POINT client) {
  DrawDraggingBar(client, 1);
  m_dragging = false;
  CPoint screen(client);
  ClientToScreen(&screen);
  CWnd* parent = GetParent();
  if (!m_moveOnRelease) {
    Invalidate(TRUE);
    if (parent)
      parent->SendMessage(WM_SPLITTER_MOVED, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&screen));
    return;
  }
  if (!parent) return;
  CRect bar;
  GetWindowRect(&bar);
  parent->ScreenToClient(&bar);
  CPoint at = screen;
  parent->ScreenToClient(&at);
  if (m_horizontal) {
    const int top = std::min(std::max<int>(at.y, m_lower), m_upper);
    MoveWindow(bar.left, top, bar.Width(), bar.Height());
  } else {
    int left = std::max<int>(at.x, m_lower);
    // Past the upper limit the bar is set to end there: a limit of 400 and a width of 12 give a
    // left edge of 388.
    if (at.x > m_upper) left = m_upper - bar.Width();
    MoveWindow(left, bar.top, bar.Width(), bar.Height());
  }
  Invalidate(TRUE);
  // Comes after MoveWindow, because the panes are fitted to the bar's new position.
  MovePanes();
}

LRESULT CSplitterBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_LBUTTONDOWN:
      m_dragging = true;
      GetWindowRect(&m_dragStart);
      DrawDraggingBar(point, 0);
      return 0;
    case WM_MOUSEMOVE:
      // The button state is checked as well, so a move without the button held leaves the overlay
      // where it is.
      if (m_dragging && (wParam & MK_LBUTTON)) DrawDraggingBar(point, 2);
      return 0;
    case WM_LBUTTONUP:
      if (m_dragging) OnButtonUp(point);
      return 0;
    case WM_SETCURSOR:
      SetCursor(LoadCursor(nullptr, m_horizontal ? IDC_SIZENS : IDC_SIZEWE));
      return TRUE;
    case WM_NCHITTEST:
      // Reporting the whole bar as client area makes presses arrive as the client mouse messages
      // handled above.
      return HTCLIENT;
    case WM_PAINT: {
      // Without a colour set, the bar draws nothing of its own.
      if (!m_hasColour) return 0;
      auto* dc = reinterpret_cast<CDC*>(wParam);
      CRect client;
      GetClientRect(&client);
      // The fill stops one pixel short to leave room for the right edge line. At width 12 it
      // covers columns 0 to 10, then the lines take 0 and 11.
      dc->FillSolidRect(0, 0, client.Width() - 1, client.Height(), m_colour);
      dc->FillSolidRect(0, 0, 1, client.Height(), RGB(150, 165, 178));
      dc->FillSolidRect(client.Width() - 1, 0, 1, client.Height(), RGB(150, 165, 178));
      return 0;
    }
    case WM_DESTROY:
      RemoveDragShape();
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
