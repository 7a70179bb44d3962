#include "port/ui/window_front.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "port/ui/wnd.h"

namespace port::ui {

namespace {

// The window `window` belongs to: its parent's window, or the one it was given.
QWidget* OwnerOf(const QWidget* window) {
  if (QWidget* parent = window->parentWidget()) return parent->window();
  const QWindow* handle = window->windowHandle();
  const QWindow* owner = handle ? handle->transientParent() : nullptr;
  if (!owner) return nullptr;
  for (QWidget* other : QApplication::topLevelWidgets())
    if (other->windowHandle() == owner) return other;
  return nullptr;
}

// Makes `owner` the transient parent of `window`: the window manager keeps it above the
// owner, and a modal owner lets input through to it.
void SetOwner(QWidget* window, QWidget* owner) {
  if (!owner->windowHandle()) return;
  (void)window->winId();  // the native window that carries the owner
  QWindow* handle = window->windowHandle();
  if (!handle || handle->transientParent() == owner->windowHandle()) return;
  const bool shown = window->isVisible();
  const bool active = window->isActiveWindow();
  // The desktop reads the owner when the window is mapped.
  if (shown) window->hide();
  handle->setTransientParent(owner->windowHandle());
  if (!shown) return;
  window->show();
  if (active) window->activateWindow();
}

bool KeptOnTop(const QWidget* window) {
  const Qt::WindowFlags flags = window->windowFlags();
  return window->isVisible() && window->testAttribute(Qt::WA_WState_Created) &&
         flags.testFlag(Qt::WindowStaysOnTopHint) && (flags & Qt::WindowType_Mask) == Qt::Window;
}

// The window kept on top of the others that `window` would open behind: the active window
// when it is one (the window the user opened it from), else, with no other window active, any
// shown one. Pop-ups kept on top beside an active window (cards, tips) own nothing.
QWidget* WindowKeptOnTop(const QWidget* window) {
  if (QWidget* active = QApplication::activeWindow(); active && active != window)
    return KeptOnTop(active) ? active : nullptr;
  for (QWidget* other : QApplication::topLevelWidgets())
    if (other != window && KeptOnTop(other)) return other;
  return nullptr;
}

// The active window kept on top that `window`, about to show, is opened from; none for a
// window that shows without taking the keyboard (a card) or is kept on top itself.
QWidget* OpenerKeptOnTop(const QWidget* window) {
  QWidget* active = QApplication::activeWindow();
  if (!active || active == window || !KeptOnTop(active) || window->testAttribute(Qt::WA_ShowWithoutActivating) ||
      window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
    return nullptr;
  return active;
}

}  // namespace

void KeepAboveOwner(QWidget* window) {
  if (!window || !window->isWindow()) return;
  // Tips and pop-ups bypass the window manager (X's override-redirect): nobody stacks them.
  const Qt::WindowType type = window->windowType();
  if (type == Qt::ToolTip || type == Qt::Popup) return;
  QWidget* owner = OwnerOf(window);
  QWidget* modal = QApplication::activeModalWidget();
  if (!owner && modal && modal != window) owner = modal;
  // One the user opens from a window kept on top belongs to it from its first showing: taken
  // later (BringToFront), it would be shown behind it first and mapped again, which a busy
  // window manager may leave behind.
  if (!owner) owner = OpenerKeptOnTop(window);
  if (!owner) return;
  // A window comes up above its owner by itself, unless the owner is held above others (kept
  // on top, full screen, a modal dialog): only then must the desktop know it belongs to it.
  if (!owner->isVisible() || (owner != modal && !KeptOnTop(owner) && !owner->isFullScreen())) return;
  // Window managers keep a window above the window it is transient for only when it is of a
  // kind that belongs to another (a dialog, a tool window): Qt names the owner to the desktop
  // for those alone.
  if ((window->windowFlags() & Qt::WindowType_Mask) == Qt::Window)
    window->setWindowFlags(window->windowFlags() | Qt::Dialog);
  SetOwner(window, owner);
}

void KeepActiveWindowAbove(QWidget* keptOnTop) {
  QWidget* active = QApplication::activeWindow();
  if (!active || active == keptOnTop || !keptOnTop->isVisible() || OwnerOf(active) ||
      active->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
    return;
  SetOwner(active, keptOnTop);
}

void BringToFront(QWidget* window) {
  if (!window) return;
  window = window->window();
  if (window->isMinimized()) window->showNormal();
  if (!OwnerOf(window) && !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
    if (QWidget* onTop = WindowKeptOnTop(window)) SetOwner(window, onTop);
  window->raise();
  window->activateWindow();
}

void BringToFront(CWnd& window) { BringToFront(window.Widget()); }

}  // namespace port::ui
