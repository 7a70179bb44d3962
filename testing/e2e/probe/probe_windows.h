// What the probe's requests share: finding the client's windows and controls, answers, and
// input delivered later from the event loop.
#pragma once

#include <functional>
#include <typeinfo>
#include <vector>

#include <QJsonObject>
#include <QString>

class QObject;
class QWidget;

namespace zv_probe {

QJsonObject failure(const QString& reason);
QJsonObject success();
QJsonObject geometry(const QWidget* w);

// Whether the dynamic type `type` is, or derives from, the class of mangled name `name`. The
// probe reads classes of modules it does not link this way.
bool derivesFrom(const std::type_info* type, const char* name);

// The client's top-level windows; a window is named by its title, a visible one taken
// before a hidden one.
std::vector<QWidget*> topLevelWindows();
QWidget* findWindow(const QString& title);
QString titleOf(QWidget* window);

// Qt's word that a modal window holds back the input of `window` (a QWindow), or no longer.
void noteBlocked(QObject* window, bool blocked);
bool isBlocked(const QWidget* window);
// The title of the client's window that `window` belongs to (stacks above); empty for none.
QString ownerOf(const QWidget* window);

// Leaves `deliver` to run on `target` from the event loop (when the target still exists).
QJsonObject inputTo(QWidget* target, std::function<void(QWidget*)> deliver, std::function<void()>& input);

}  // namespace zv_probe
