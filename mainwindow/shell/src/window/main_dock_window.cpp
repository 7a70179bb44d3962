/*
 * Gives the edge docking its view of the main window and carries out what it asks for. Position,
 * screen, cursor, focus and capture are asked for anew on each call and nothing is cached, so an
 * answer holds only for the moment it is given. The commands act on that same window. The object
 * keeps plain references to the window and the services, and both must outlive it.
 */
#include "window/main_dock_window.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "interfaces/homedeck_setting.h"
#include "port/ui/window_front.h"
#include "port/ui/wnd.h"
#include "window/main_services.h"

namespace homedeck {

namespace {

constexpr CRect kDefaultWorkArea{0, 0, 1024, 768};

}  // namespace

CRect MainDockWindow::WindowRect() const {
  CRect rect;
  m_window.GetWindowRect(&rect);
  return rect;
}

CRect MainDockWindow::WorkArea() const {
  const QWidget* widget = m_window.Widget();
  const QScreen* screen = widget ? widget->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return kDefaultWorkArea;
  const QRect area = screen->availableGeometry();
  // Right and bottom are built as origin plus size because QRect::right() is one less: an area
  // 1920 wide at x 0 gives right 1920, not 1919.
  return CRect(area.x(), area.y(), area.x() + area.width(), area.y() + area.height());
}

CPoint MainDockWindow::CursorPos() const {
  CPoint cursor;
  GetCursorPos(&cursor);
  return cursor;
}

int MainDockWindow::ScreenWidth() const { return GetSystemMetrics(SM_CXSCREEN); }

bool MainDockWindow::IsShownNormally() const { return m_window.IsWindowVisible() && !m_window.IsIconic(); }

// Focus in a child control counts as well, since the test compares the top-level parent; with no
// focus window at all the answer is false.
bool MainDockWindow::HasFocus() const {
  const CWnd* focus = CWnd::GetFocus();
  return focus && focus->GetTopLevelParent() == &m_window;
}

bool MainDockWindow::HasMouseCapture() const {
  const QWidget* own = m_window.Widget();
  if (!own) return false;
  // An explicit grab, or a button held down since a press inside the window (Qt's implicit
  // grab follows the active window).
  const QWidget* grabber = QWidget::mouseGrabber();
  if (grabber && (grabber == own || own->isAncestorOf(grabber))) return true;
  return QGuiApplication::mouseButtons() != Qt::NoButton && QApplication::activeWindow() == own;
}

void MainDockWindow::MoveTo(const CRect& rect) { m_window.MoveWindow(rect, TRUE); }

void MainDockWindow::SetEnabled(bool enabled) { (void)m_window.EnableWindow(enabled ? TRUE : FALSE); }

// The window the user works in (the settings window the option was set in) stays above the
// main window kept on top.
void MainDockWindow::SetTopMost(bool topMost) {
  (void)m_window.SetWindowPos(topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (topMost && m_window.Widget()) port::ui::KeepActiveWindowAbove(m_window.Widget());
}

void MainDockWindow::Refresh() {
  (void)m_window.ShowWindow(SW_HIDE);
  (void)m_window.ShowWindow(SW_SHOW);
}

void MainDockWindow::StartDockTimer(UINT periodMs) { (void)m_window.SetTimer(kDockTimerId, periodMs); }

// A missing settings service or a failed read counts as not top-most.
bool MainDockWindow::ReadTopMostSetting() const {
  BOOL on = FALSE;
  const ComPtr<IHomedeckSetting> settings = m_services.Settings();
  if (!settings || FAILED(settings->GetTopMost(&on))) return false;
  return on != FALSE;
}

}  // namespace homedeck
