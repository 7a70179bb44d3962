#include "port/ui/window_front.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "port/ui/wnd.h"

namespace port::ui {

namespace {

// Makes `owner` the transient parent of `window`: the window manager keeps it above the
// owner, and a modal owner lets input through to it.
void setOwner(QWidget* window, QWidget* owner) {
  QWindow* ownerHandle = owner->windowHandle();
  if (!ownerHandle) return;
  (void)window->winId();  // the native window that carries the owner
  QWindow* handle = window->windowHandle();
  if (!handle || handle->transientParent() == ownerHandle) return;
  const bool shown = window->isVisible();
  // The desktop reads the owner when the window is mapped.
  if (shown) window->hide();
  handle->setTransientParent(ownerHandle);
  if (shown) window->show();
}

bool keptOnTop(const QWidget* window) {
  const Qt::WindowFlags flags = window->windowFlags();
  return window->isVisible() && window->testAttribute(Qt::WA_WState_Created) &&
         flags.testFlag(Qt::WindowStaysOnTopHint) && (flags & Qt::WindowType_Mask) == Qt::Window;
}

// The window kept on top of the others that `window` would open behind: the active window
// when it is one (the window the user opened it from), else, with no other window active, any
// shown one. Pop-ups kept on top beside an active window (cards, tips) own nothing.
QWidget* windowKeptOnTop(const QWidget* window) {
  if (QWidget* active = QApplication::activeWindow(); active && active != window)
    return keptOnTop(active) ? active : nullptr;
  for (QWidget* other : QApplication::topLevelWidgets())
    if (other != window && keptOnTop(other)) return other;
  return nullptr;
}

}  // namespace

void BelongToRunningModal(QWidget* window) {
  if (!window || !window->isWindow() || window->parentWidget()) return;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != window) setOwner(window, modal);
}

void BringToFront(QWidget* window) {
  if (!window) return;
  window = window->window();
  if (window->isMinimized()) window->showNormal();
  const QWindow* handle = window->windowHandle();
  if (!window->parentWidget() && !(handle && handle->transientParent()) &&
      !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
    if (QWidget* onTop = windowKeptOnTop(window)) setOwner(window, onTop);
  window->raise();
  window->activateWindow();
}

void BringToFront(CWnd& window) { BringToFront(window.widget()); }

}  // namespace port::ui
