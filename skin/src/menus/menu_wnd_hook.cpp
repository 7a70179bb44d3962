/*
 * Frames menus by watching the application's events for a QMenu about to show and giving it a
 * style sheet once. A single filter object serves all installs.
 */
#include <QApplication>
#include <QMenu>

#include "lookkit/menu_xp.h"

namespace {

// Gives menus that are about to show the library's frame.
class MenuFrameFilter : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* menu = qobject_cast<QMenu*>(object); menu && menu->property("lookkitFrame").isNull()) {
        const QColor frame = ToQColor(CMenuWndHook::kFrameColour);
        // The mark keeps later shows from replacing the style sheet again.
        menu->setProperty("lookkitFrame", true);
        menu->setStyleSheet(QStringLiteral("QMenu { border: 1px solid %1; background: white; }").arg(frame.name()));
      }
    return false;
  }
};

MenuFrameFilter* g_filter = nullptr;

}  // namespace

void CMenuWndHook::InstallHook(HINSTANCE) {
  if (g_filter || !qApp) return;
  g_filter = new MenuFrameFilter;
  qApp->installEventFilter(g_filter);
}

void CMenuWndHook::UnInstallHook() {
  // Destroying a QObject also removes it as an event filter; menus already styled stay so.
  delete g_filter;
  g_filter = nullptr;
}

bool CMenuWndHook::IsInstalled() { return g_filter != nullptr; }
