/*
 * Qt's virtual event handlers become Win32-style messages dispatched to the CWnd in `owner`, which
 * decides what each one does. Input arguments are packed by KeyState and PointParam, button events
 * go through ButtonMessage to tell frame from client area, and size changes go through SendSize. A
 * handler may clear `owner` while a message runs, so several methods test it again between
 * dispatches. File-level state, used on the main thread, holds the live widgets, the event nesting
 * depth and the widget answering WM_SETCURSOR.
 */
#include "wnd_widget.h"

#include <unordered_set>
#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include "drawn_text_recording.h"
#include "port/main_thread.h"
#include "port/ui/gdi.h"
#include "port/ui/window_front.h"
#include "port/ui/winuser.h"
#include "port/ui/wnd.h"
#include "screen_area.h"

namespace port::ui {
namespace {

// The widgets of the layer alive now (main thread only).
std::unordered_set<const QObject*>& LiveWidgets() {
  static std::unordered_set<const QObject*> widgets;
  return widgets;
}

int g_eventDepth = 0;
QWidget* g_cursorTarget = nullptr;

}  // namespace

WPARAM KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

// Negative coordinates survive as 16-bit two's complement: (-5, 10) packs to 0x000AFFFB, so the
// receiver must read each half as signed.
LPARAM PointParam(QPoint p) { return MAKELPARAM(WORD(SHORT(p.x())), WORD(SHORT(p.y()))); }

QWidget* CursorTarget() { return g_cursorTarget; }

bool WndWidget::Busy() { return g_eventDepth > 0; }

WndWidget::WndWidget(CWnd* wnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), owner(wnd) {
  LiveWidgets().insert(this);
  setMouseTracking(true);
}

WndWidget::~WndWidget() {
  // Deleted by Qt with its parent widget rather than by DestroyWindow.
  if (owner) owner->SendDestroyTree();
  // The widget leaves the set only after the destroy messages, so Of() still finds it while they
  // are handled.
  LiveWidgets().erase(this);
}

WndWidget* WndWidget::Of(const QObject* object) {
  const auto found = LiveWidgets().find(object);
  // The lookup compares addresses and never reads the object. The static_cast is valid because
  // only the WndWidget constructor inserts into the set.
  return found == LiveWidgets().end() ? nullptr : static_cast<WndWidget*>(const_cast<QObject*>(*found));
}

void WndWidget::setVisible(bool visible) {
  if (visible && isWindow() && isHidden()) KeepAboveOwner(this);
  QWidget::setVisible(visible);
}

// A counter rather than a flag, since a handler can cause further events before it returns; Busy()
// stays true until the outermost one ends.
bool WndWidget::event(QEvent* e) {
  ++g_eventDepth;
  const bool result = QWidget::event(e);
  --g_eventDepth;
  return result;
}

void WndWidget::paintEvent(QPaintEvent*) {
  port::AssertMainThread();
  if (!layered.isNull()) {
    QPainter painter(this);
    // Source mode replaces the destination pixels, alpha included, where the default mode would
    // blend the picture over them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, layered);
    return;
  }
  if (!owner) return;
  const DrawnTextScope recording(drawnTexts);
  QImage buffer = PaintBuffer(this);
  {
    // The dispatched WPARAM is the address of this local CDC, so it is valid only during the
    // message. Erase and paint share one buffer but get a CDC each, both gone before the buffer is
    // drawn.
    CDC dc(&buffer);
    owner->Dispatch(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
  }
  if (owner) {
    CDC dc(&buffer);
    owner->Dispatch(WM_PAINT, reinterpret_cast<WPARAM>(&dc), 0);
  }
  QPainter painter(this);
  painter.drawImage(0, 0, buffer);
}

void WndWidget::mouseMoveEvent(QMouseEvent* e) {
  if (!owner) return;
  // Set only around WM_SETCURSOR, so CursorTarget() returns null at other times.
  g_cursorTarget = this;
  owner->Dispatch(WM_SETCURSOR, reinterpret_cast<WPARAM>(owner->m_hWnd),
                  MAKELPARAM(WORD(HTCLIENT), WORD(WM_MOUSEMOVE)));
  g_cursorTarget = nullptr;
  if (owner) owner->Dispatch(WM_MOUSEMOVE, KeyState(e->buttons(), e->modifiers()), PointParam(e->position().toPoint()));
}

// Returns false only when there is no owner. For a top-level window the press is hit-tested in
// screen coordinates: a hit of HTCAPTION (2) is kept in m_ncPress and sent as ncMessage, and the
// matching release is then kept from the client area too.
bool WndWidget::ButtonMessage(QMouseEvent* e, UINT clientMessage, UINT ncMessage, bool press) {
  if (!owner) return false;
  const QPoint global = e->globalPosition().toPoint();
  if (isWindow() && press) {
    const LRESULT hit = owner->Dispatch(WM_NCHITTEST, 0, PointParam(global));
    if (owner && hit != HTCLIENT) {
      m_ncPress = hit;
      owner->Dispatch(ncMessage, WPARAM(hit), PointParam(global));
      return true;
    }
  }
  if (!press && m_ncPress) {
    const LRESULT hit = std::exchange(m_ncPress, 0);
    // On release ncMessage only identifies the button: the left one sends WM_NCLBUTTONUP with the
    // hit code of the press, the right one sends no frame message.
    if (ncMessage == WM_NCLBUTTONDOWN) owner->Dispatch(WM_NCLBUTTONUP, WPARAM(hit), PointParam(global));
    return true;
  }
  owner->Dispatch(clientMessage, KeyState(e->buttons(), e->modifiers()), PointParam(e->position().toPoint()));
  return true;
}

void WndWidget::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton)
    ButtonMessage(e, WM_LBUTTONDOWN, WM_NCLBUTTONDOWN, true);
  else if (e->button() == Qt::RightButton)
    ButtonMessage(e, WM_RBUTTONDOWN, WM_NCRBUTTONDOWN, true);
}

void WndWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton)
    ButtonMessage(e, WM_LBUTTONUP, WM_NCLBUTTONDOWN, false);
  else if (e->button() == Qt::RightButton && ButtonMessage(e, WM_RBUTTONUP, WM_NCRBUTTONDOWN, false) && owner)
    owner->Dispatch(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(owner->m_hWnd), PointParam(e->globalPosition().toPoint()));
}

// Qt delivers a double click in place of the second press, so it counts as a press here and a
// release follows it.
void WndWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton)
    ButtonMessage(e, WM_LBUTTONDBLCLK, WM_NCLBUTTONDBLCLK, true);
  else if (e->button() == Qt::RightButton)
    ButtonMessage(e, WM_RBUTTONDBLCLK, WM_NCRBUTTONDOWN, true);
}

void WndWidget::wheelEvent(QWheelEvent* e) {
  if (!owner) return;
  const WPARAM keys = KeyState(e->buttons(), e->modifiers());
  // One notch of a common wheel is 120 in both Qt and Win32, so the delta passes unscaled; -120
  // travels as 0xFF88 in the high word.
  owner->Dispatch(WM_MOUSEWHEEL, MAKEWPARAM(WORD(keys), WORD(SHORT(e->angleDelta().y()))),
                  PointParam(e->globalPosition().toPoint()));
}

void WndWidget::leaveEvent(QEvent*) {
  if (owner) owner->MouseLeft();
}

void WndWidget::keyPressEvent(QKeyEvent* e) {
  if (!owner) return;
  const UINT key = VirtualKeyFromQtKey(e->key());
  if (key) owner->Dispatch(WM_KEYDOWN, key, 1);
  // Text is sent even when the key has no virtual code. Control characters, such as Enter's
  // carriage return, fail isPrint and reach the window only as WM_KEYDOWN.
  for (const QChar c : e->text())
    if (owner && c.isPrint()) owner->Dispatch(WM_CHAR, c.unicode(), 1);
}

void WndWidget::keyReleaseEvent(QKeyEvent* e) {
  if (!owner) return;
  const UINT key = VirtualKeyFromQtKey(e->key());
  if (key) owner->Dispatch(WM_KEYUP, key, 1);
}

void SendSize(WndWidget* widget) {
  if (!widget->owner) return;
  // Recorded before the dispatch, so a resize made by the WM_SIZE handler is compared with the
  // size being reported now.
  widget->lastSize = widget->size();
  const WPARAM kind = widget->isMinimized() ? SIZE_MINIMIZED : (widget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED);
  widget->owner->Dispatch(WM_SIZE, kind, MAKELPARAM(WORD(widget->width()), WORD(widget->height())));
}

void WndWidget::resizeEvent(QResizeEvent*) {
  if (isWindow()) {
    // Needs the frame from before this resize, so lastFrame is updated only afterwards.
    KeepGrownWindowOnScreen(*this, lastFrame);
    lastFrame = frameGeometry();
  }
  // Skips a size that SendSize has already reported, for instance from changeEvent. The initial
  // lastSize of (-1, -1) matches no real size.
  if (size() != lastSize) SendSize(this);
}

void WndWidget::moveEvent(QMoveEvent*) {
  if (isWindow()) lastFrame = frameGeometry();
  // For a top-level window pos() would include the frame, so the client area's corner comes from
  // geometry(); a child's pos() is relative to its parent.
  if (owner) owner->Dispatch(WM_MOVE, 0, PointParam(isWindow() ? geometry().topLeft() : pos()));
}

void WndWidget::showEvent(QShowEvent* e) {
  // Spontaneous show events come from the window system, for instance on restoring a minimised
  // window, and are not reported as WM_SHOWWINDOW.
  if (owner && !e->spontaneous()) owner->Dispatch(WM_SHOWWINDOW, TRUE, 0);
}

void WndWidget::hideEvent(QHideEvent* e) {
  if (owner && !e->spontaneous()) owner->Dispatch(WM_SHOWWINDOW, FALSE, 0);
}

void WndWidget::focusInEvent(QFocusEvent*) {
  if (owner) owner->Dispatch(WM_SETFOCUS, 0, 0);
}

void WndWidget::focusOutEvent(QFocusEvent*) {
  if (owner) owner->Dispatch(WM_KILLFOCUS, 0, 0);
}

void WndWidget::closeEvent(QCloseEvent* e) {
  // The application quitting closes every window (not spontaneously): the window lets it,
  // as a program ends its message loop whatever its windows are. A close asked by the user
  // through the window manager is the window's to decide (hide, destroy, ask).
  if (!e->spontaneous()) return;
  // Ignoring the event stops Qt from hiding the window itself, leaving the outcome to the WM_CLOSE
  // handler.
  e->ignore();
  if (owner) owner->Dispatch(WM_CLOSE, 0, 0);
}

void WndWidget::changeEvent(QEvent* e) {
  if (!owner) return;
  if (e->type() == QEvent::EnabledChange) owner->Dispatch(WM_ENABLE, isEnabled() ? TRUE : FALSE, 0);
  if (e->type() != QEvent::WindowStateChange) return;
  // The desktop (its task bar, the window manager) restoring a minimised window is the user's
  // restore, which the window hears as SC_RESTORE before the new size.
  const auto* change = static_cast<const QWindowStateChangeEvent*>(e);
  if (e->spontaneous() && (change->oldState() & Qt::WindowMinimized) && !isMinimized()) owner->RestoredByDesktop();
  // Sent even if the size is unchanged, because the state in wParam may differ. The owner is
  // tested again as RestoredByDesktop runs first.
  if (owner) SendSize(this);
}

}  // namespace port::ui
