#include "probe_requests.h"

#include <cxxabi.h>

#include <cstring>
#include <typeinfo>

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include "common/platform_core.h"
#include "homedeck/contact_list_ctrl.h"
#include "interfaces/homedeck.h"
#include "port/ui/button.h"
#include "port/ui/wnd.h"

using namespace Qt::StringLiterals;

namespace zv_probe {

namespace {

// The mangled name of the owner-drawn contact list behind every panel list.
constexpr char kContactListType[] = "16CContactListCtrl";

QJsonObject failure(const QString& reason) { return {{u"ok"_s, false}, {u"error"_s, reason}}; }

QJsonObject geometry(const QWidget* w) {
  const QRect r = w->geometry();
  return {{u"x"_s, r.x()}, {u"y"_s, r.y()}, {u"w"_s, r.width()}, {u"h"_s, r.height()}};
}

// Whether the dynamic type `type` is, or derives from, the class of mangled name `name`.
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
    if (port::ui::windowOf(w)) out.push_back(w);
  return out;
}

QWidget* findWindow(const QString& title) {
  QWidget* hidden = nullptr;
  for (QWidget* w : topLevelWindows()) {
    if (port::ui::windowOf(w)->GetWindowText() != title) continue;
    if (w->isVisible()) return w;
    if (!hidden) hidden = w;
  }
  return hidden;
}

QWidget* findControl(const QJsonObject& request, QString& error) {
  QWidget* window = findWindow(request.value(u"window"_s).toString());
  if (!window) {
    error = u"no window"_s;
    return nullptr;
  }
  QWidget* control = port::ui::findChildById(window, request.value(u"id"_s).toInt());
  if (!control) error = u"no control"_s;
  return control;
}

// Where keys for a control go: its line edit when it has one.
QWidget* keyTarget(QWidget* control) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) return line;
  if (auto* line = control->findChild<QLineEdit*>()) return line;
  return control;
}

QJsonObject windows() {
  QJsonArray list;
  for (QWidget* w : topLevelWindows()) {
    QJsonObject entry = geometry(w);
    entry[u"title"_s] = port::ui::windowOf(w)->GetWindowText();
    entry[u"visible"_s] = w->isVisible();
    list.append(entry);
  }
  return {{u"ok"_s, true}, {u"windows"_s, list}};
}

QJsonObject controls(const QJsonObject& request) {
  QWidget* window = findWindow(request.value(u"window"_s).toString());
  if (!window) return failure(u"no window"_s);
  QJsonArray list;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    CWnd* control = port::ui::windowOf(child);
    if (!control || control->widget() != child) continue;
    QJsonObject entry{{u"id"_s, control->GetDlgCtrlID()},
                      {u"text"_s, control->GetWindowText()},
                      {u"visible"_s, child->isVisibleTo(window)},
                      {u"enabled"_s, child->isEnabled()}};
    if (auto* line = qobject_cast<QLineEdit*>(keyTarget(child))) entry[u"edit"_s] = line->text();
    if (auto* button = dynamic_cast<CButton*>(control)) entry[u"checked"_s] = button->GetCheck() == BST_CHECKED;
    list.append(entry);
  }
  return {{u"ok"_s, true}, {u"visible"_s, window->isVisible()}, {u"controls"_s, list}};
}

QJsonObject lists() {
  QJsonArray found;
  for (QWidget* window : topLevelWindows()) {
    if (!window->isVisible()) continue;
    for (QWidget* child : window->findChildren<QWidget*>()) {
      CWnd* wnd = port::ui::windowOf(child);
      if (!wnd || wnd->widget() != child || !derivesFrom(&typeid(*wnd), kContactListType)) continue;
      const auto* list = static_cast<CContactListCtrl*>(wnd);
      QJsonArray folders;
      for (const tagListFolder& folder : list->m_folders) {
        QJsonArray items;
        for (const tagListItem& item : folder.items)
          items.append(QJsonObject{{u"id"_s, qint64(item.id)},
                                   {u"text"_s, item.text},
                                   {u"status"_s, item.status},
                                   {u"flash"_s, item.flashFlag}});
        folders.append(QJsonObject{{u"name"_s, folder.name}, {u"flash"_s, folder.flashMark}, {u"items"_s, items}});
      }
      found.append(QJsonObject{{u"window"_s, port::ui::windowOf(window)->GetWindowText()},
                               {u"mode"_s, list->m_listMode},
                               {u"shown"_s, child->isVisible()},
                               {u"folders"_s, folders}});
    }
  }
  return {{u"ok"_s, true}, {u"lists"_s, found}};
}

std::vector<QMenu*> shownMenus() {
  std::vector<QMenu*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) out.push_back(menu);
  return out;
}

QJsonObject menus() {
  QJsonArray items;
  for (QMenu* menu : shownMenus())
    for (QAction* action : menu->actions())
      if (!action->isSeparator())
        items.append(QJsonObject{{u"id"_s, action->data().toInt()}, {u"text"_s, action->text()}});
  return {{u"ok"_s, true}, {u"items"_s, items}};
}

QJsonObject inputTo(QWidget* target, std::function<void(QWidget*)> deliver, std::function<void()>& input) {
  QPointer<QWidget> guarded(target);
  input = [guarded, deliver] {
    if (guarded) deliver(guarded);
  };
  return {{u"ok"_s, true}};
}

Qt::Key keyNamed(const QString& name) {
  if (name == u"Return") return Qt::Key_Return;
  if (name == u"Escape") return Qt::Key_Escape;
  if (name == u"Tab") return Qt::Key_Tab;
  return Qt::Key_unknown;
}

QJsonObject choose(int id, std::function<void()>& input) {
  for (QMenu* menu : shownMenus())
    for (QAction* action : menu->actions()) {
      if (action->data().toInt() != id) continue;
      const QPoint at = menu->actionGeometry(action).center();
      QWidget* item = menu->childAt(at);
      QWidget* target = item ? item : menu;
      const QPoint local = item ? item->mapFrom(menu, at) : at;
      return inputTo(
          target, [local](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, local); }, input);
    }
  return failure(u"no such menu item"_s);
}

QJsonObject callService(const QString& call, std::function<void()>& input) {
  if (call != u"LogoutToLogin") return failure(u"unknown call"_s);
  input = [] {
    ComPtr<IIMPlatformCore> core;
    ComPtr<IHomedeckMgr> manager;
    if (PlatformCore::GetCore(core.put()) && core &&
        SUCCEEDED(core->GetService(uuidof<IHomedeckMgr>(), manager.putVoid())) && manager)
      (void)manager->LogoutToLogin();
  };
  return {{u"ok"_s, true}};
}

}  // namespace

QJsonObject Answer(const QJsonObject& request, std::function<void()>& input) {
  const QString op = request.value(u"op"_s).toString();
  if (op == u"windows") return windows();
  if (op == u"controls") return controls(request);
  if (op == u"lists") return lists();
  if (op == u"menus") return menus();
  if (op == u"choose") return choose(request.value(u"id"_s).toInt(), input);
  if (op == u"service") return callService(request.value(u"call"_s).toString(), input);
  QString error;
  QWidget* control = (op == u"type" || op == u"key" || op == u"click") ? findControl(request, error) : nullptr;
  if (!control) return failure(error.isEmpty() ? u"unknown request"_s : error);
  if (op == u"type") {
    const QString text = request.value(u"text"_s).toString();
    return inputTo(
        keyTarget(control),
        [text](QWidget* w) {
          w->setFocus(Qt::OtherFocusReason);
          QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClick(w, Qt::Key_Backspace);
          QTest::keyClicks(w, text);
        },
        input);
  }
  if (op == u"key") {
    const Qt::Key key = keyNamed(request.value(u"key"_s).toString());
    if (key == Qt::Key_unknown) return failure(u"unknown key"_s);
    return inputTo(
        keyTarget(control),
        [key](QWidget* w) {
          w->setFocus(Qt::OtherFocusReason);
          QTest::keyClick(w, key);
        },
        input);
  }
  return inputTo(
      control, [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }, input);
}

}  // namespace zv_probe
