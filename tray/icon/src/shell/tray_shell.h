// The desktop's notification-area icon as the icon object drives it: shown, given a frame and
// a tooltip, hidden; where the host tells it, its rectangle on the screen. Tests put their own
// in place of the desktop's (SetTrayShellFactory).
#pragma once

#include <functional>
#include <memory>

#include <QIcon>
#include <QRect>
#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace notibar {

class TrayShell {
 public:
  virtual ~TrayShell() = default;
  // Mouse messages of the icon (Windows numbers) go to `handler`.
  virtual void SetMouseHandler(std::function<void(UINT message)> handler) = 0;
  virtual void Show(const QIcon& frame) = 0;
  virtual void SetIcon(const QIcon& frame) = 0;
  virtual void SetToolTip(const QString& text) = 0;
  virtual void Hide() = 0;
  // Visible in a notification area that exists.
  virtual bool IsShown() const = 0;
  // Empty when the host does not tell.
  virtual QRect Geometry() const = 0;
  // Where the mouse is on the screen.
  virtual QPoint CursorPos() const = 0;
};

using TrayShellFactory = std::function<std::unique_ptr<TrayShell>()>;

// A new shell icon: the factory's when one is set, else the desktop's.
std::unique_ptr<TrayShell> MakeTrayShell();
// Null restores the desktop's. Exported: the module's tests set it in the library the platform
// core loads.
ZV_API void SetTrayShellFactory(TrayShellFactory factory);

}  // namespace notibar
