/*
 * Finds the client's top-level windows, builds the common answers and wraps input for later
 * delivery. A widget counts as a client window when port::ui::WindowOf knows it; titles, lookup
 * and ownership all build on that list.
 */
#include "probe_windows.h"

#include <cxxabi.h>

#include <cstring>

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "port/ui/wnd.h"

using namespace Qt::StringLiterals;

namespace zv_probe {

QJsonObject failure(const QString& reason) { return {{u"ok"_s, false}, {u"error"_s, reason}}; }

QJsonObject success() { return {{u"ok"_s, true}}; }

QJsonObject geometry(const QWidget* w) {
  const QRect r = w->geometry();
  return {{u"x"_s, r.x()}, {u"y"_s, r.y()}, {u"w"_s, r.width()}, {u"h"_s, r.height()}};
}

// Walks the C++ ABI's type records upwards from the dynamic type, through the one base of a simple
// class or the several bases of the other kind. Names are compared as text, since two modules may
// hold separate records for one class.
bool derivesFrom(const std::type_info* type, const char* name) {
  if (!type) return false;
  if (std::strcmp(type->name(), name) == 0) return true;
  if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(type))
    return derivesFrom(single->__base_type, name);
  if (const auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(type)) {
    for (unsigned i = 0; i < multiple->__base_count; ++i)
      if (derivesFrom(multiple->__base_info[i].__base_type, name)) return true;
  }
  return false;
}

std::vector<QWidget*> topLevelWindows() {
  std::vector<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (port::ui::WindowOf(w)) out.push_back(w);
  return out;
}

QWidget* findWindow(const QString& title) {
  QWidget* hidden = nullptr;
  for (QWidget* w : topLevelWindows()) {
    if (titleOf(w) != title) continue;
    if (w->isVisible()) return w;
    if (!hidden) hidden = w;
  }
  return hidden;
}

namespace {
constexpr char kBlocked[] = "zvProbeBlocked";
}

// The flag sits on the QWindow, where isBlocked reads it; other objects are ignored.
void noteBlocked(QObject* window, bool blocked) {
  if (qobject_cast<QWindow*>(window)) window->setProperty(kBlocked, blocked);
}

bool isBlocked(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  return handle && handle->property(kBlocked).toBool();
}

// An owner is found through the parent widget or, failing that, the native window's transient
// parent.
QString ownerOf(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  const QWindow* owner = handle ? handle->transientParent() : nullptr;
  const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  for (QWidget* w : topLevelWindows())
    if (w == parent || (owner && w->windowHandle() == owner)) return titleOf(w);
  return {};
}

// The widget must have a port window, as those from topLevelWindows do.
QString titleOf(QWidget* window) { return port::ui::WindowOf(window)->GetWindowText(); }

QJsonObject inputTo(QWidget* target, std::function<void(QWidget*)> deliver, std::function<void()>& input) {
  QPointer<QWidget> guarded(target);
  input = [guarded, deliver] {
    if (guarded) deliver(guarded);
  };
  return success();
}

}  // namespace zv_probe
