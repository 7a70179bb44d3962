#include "probe_requests.h"

#include <optional>

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolTip>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include "common/platform_core.h"
#include "interfaces/homedeck.h"
#include "port/ui/button.h"
#include "port/ui/tree_ctrl.h"
#include "port/ui/wnd.h"
#include "probe_dialogs.h"
#include "probe_drawn_texts.h"
#include "probe_key_colour.h"
#include "probe_lists.h"
#include "probe_members.h"
#include "probe_tray.h"
#include "probe_windows.h"

using namespace Qt::StringLiterals;

namespace zv_probe {

namespace {

// The window of the request's title; "nth" picks among shown windows of one title.
QWidget* requestedWindow(const QJsonObject& request) {
  const QString title = request.value(u"window"_s).toString();
  int nth = request.value(u"nth"_s).toInt();
  if (nth == 0) return findWindow(title);
  for (QWidget* w : topLevelWindows())
    if (w->isVisible() && titleOf(w) == title && nth-- == 0) return w;
  return nullptr;
}

QWidget* findControl(const QJsonObject& request, QString& error) {
  QWidget* window = requestedWindow(request);
  if (!window) {
    error = u"no window"_s;
    return nullptr;
  }
  QWidget* control = port::ui::FindChildById(window, request.value(u"id"_s).toInt());
  if (!control) error = u"no control"_s;
  return control;
}

// The rich text box of a control: the control itself or the text widget it wraps.
QTextEdit* richTextOf(QWidget* control) {
  if (auto* rich = qobject_cast<QTextEdit*>(control)) return rich;
  if (auto* rich = control->findChild<QTextEdit*>(QString(), Qt::FindDirectChildrenOnly)) return rich;
  // A page view's box lies deeper; a box of another control inside this one is not its own.
  const CWnd* owner = port::ui::WindowOf(control);
  for (QTextEdit* rich : control->findChildren<QTextEdit*>())
    if (port::ui::WindowOf(rich) == owner) return rich;
  return nullptr;
}

// Where keys for a control go: its line edit or rich text box when it has one.
QWidget* keyTarget(QWidget* control) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) return line;
  if (auto* line = control->findChild<QLineEdit*>()) return line;
  if (QTextEdit* rich = richTextOf(control)) return rich;
  return control;
}

// The in-text objects of a rich text box (faces, pictures, file links), each as the texts its
// character format carries: a picture's its file.
QJsonArray objectsOf(const QTextEdit& rich) {
  QJsonArray objects;
  for (QTextBlock block = rich.document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (format.objectType() < QTextFormat::UserObject) continue;
      QJsonArray texts;
      const auto properties = format.properties();
      for (auto property = properties.begin(); property != properties.end(); ++property)
        if (property.value().typeId() == QMetaType::QString) texts.append(property.value().toString());
      for (qsizetype i = 0; i < it.fragment().length(); ++i) objects.append(texts);
    }
  return objects;
}

// The process the probe runs in: its id, program file and whether Qt serves accessibility
// tools now.
QJsonObject process() {
  return {{u"ok"_s, true},
          {u"pid"_s, QCoreApplication::applicationPid()},
          {u"program"_s, QCoreApplication::applicationFilePath()},
          {u"accessibility"_s, QAccessible::isActive()}};
}

// Where a click at a point of a window goes, as the window system routes it: the deepest
// child there (or the window itself) and the point in that widget.
struct ClickTarget {
  QWidget* widget;
  QPoint local;
};

ClickTarget widgetUnder(QWidget* parent, QPoint at) {
  QWidget* under = parent->childAt(at);
  if (!under) return {parent, at};
  return {under, under->mapFrom(parent, at)};
}

// The point of the request's "at" inside the control; nullopt when it lies outside.
std::optional<QPoint> pointInside(const QWidget* control, const QJsonObject& request) {
  const QJsonArray at = request.value(u"at"_s).toArray();
  const QPoint point(at.at(0).toInt(), at.at(1).toInt());
  if (at.size() != 2 || !control->rect().contains(point)) return std::nullopt;
  return point;
}

// The widget under a point of a control (a page view's engine widget, say): its class and
// whether it has the keyboard focus.
QJsonObject widgetAt(QWidget* control, const QJsonObject& request) {
  const std::optional<QPoint> at = pointInside(control, request);
  if (!at) return failure(u"the point is not inside the control"_s);
  const QWidget* widget = widgetUnder(control, *at).widget;
  return {{u"ok"_s, true},
          {u"class"_s, QString::fromLatin1(widget->metaObject()->className())},
          {u"focus"_s, widget->hasFocus()}};
}

// A left click on a control: in its middle, or at the point "at" of it on the widget there,
// whose window becomes the active one first, as a window manager makes the window a user
// clicks into.
QJsonObject click(QWidget* control, const QJsonObject& request, std::function<void()>& input) {
  if (!request.contains(u"at"_s))
    return inputTo(
        control, [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }, input);
  const std::optional<QPoint> at = pointInside(control, request);
  if (!at) return failure(u"the point is not inside the control"_s);
  const ClickTarget target = widgetUnder(control, *at);
  return inputTo(
      target.widget,
      [local = target.local](QWidget* w) {
        w->window()->activateWindow();
        QTest::mouseClick(w, Qt::LeftButton, {}, local);
      },
      input);
}

QJsonObject windows() {
  QJsonArray list;
  for (QWidget* w : topLevelWindows()) {
    QJsonObject entry = geometry(w);
    entry[u"title"_s] = titleOf(w);
    entry[u"visible"_s] = w->isVisible();
    entry[u"minimized"_s] = w->isMinimized();
    entry[u"blocked"_s] = isBlocked(w);
    entry[u"on-top"_s] = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    entry[u"owner"_s] = ownerOf(w);
    list.append(entry);
  }
  return {{u"ok"_s, true}, {u"windows"_s, list}};
}

QJsonObject controls(const QJsonObject& request) {
  QWidget* window = requestedWindow(request);
  if (!window) return failure(u"no window"_s);
  QJsonArray list;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    CWnd* control = port::ui::WindowOf(child);
    if (!control || control->Widget() != child) continue;
    QJsonObject entry{{u"id"_s, control->GetDlgCtrlID()},
                      {u"text"_s, control->GetWindowText()},
                      {u"visible"_s, child->isVisibleTo(window)},
                      {u"enabled"_s, child->isEnabled()}};
    const QPoint screen = child->mapToGlobal(QPoint(0, 0));
    entry[u"screen"_s] = QJsonArray{screen.x(), screen.y(), child->width(), child->height()};
    // Its place in the window.
    const QPoint at = child->mapTo(window, QPoint(0, 0));
    entry[u"rect"_s] = QJsonArray{at.x(), at.y(), child->width(), child->height()};
    if (auto* line = qobject_cast<QLineEdit*>(keyTarget(child))) entry[u"edit"_s] = line->text();
    // A combo box control holds its box.
    if (auto* box = child->findChild<QComboBox*>(QString(), Qt::FindDirectChildrenOnly))
      entry[u"choice"_s] = box->currentText();
    if (QTextEdit* rich = richTextOf(child)) {
      entry[u"rich"_s] = rich->toPlainText();
      entry[u"objects"_s] = objectsOf(*rich);
    }
    if (auto* button = dynamic_cast<CButton*>(control)) entry[u"checked"_s] = button->GetCheck() == BST_CHECKED;
    list.append(entry);
  }
  return {{u"ok"_s, true}, {u"visible"_s, window->isVisible()}, {u"controls"_s, list}};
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

Qt::Key keyNamed(const QString& name) {
  if (name == u"Return") return Qt::Key_Return;
  if (name == u"Escape") return Qt::Key_Escape;
  if (name == u"Tab") return Qt::Key_Tab;
  if (name == u"Up") return Qt::Key_Up;
  if (name == u"Down") return Qt::Key_Down;
  if (name.size() == 1 && name[0] >= u'A' && name[0] <= u'Z') return Qt::Key(Qt::Key_A + (name[0].unicode() - u'A'));
  return Qt::Key_unknown;
}

// The modifiers of a list of names; false when a name is unknown.
bool modifiersNamed(const QJsonArray& names, Qt::KeyboardModifiers& out) {
  static const std::pair<QString, Qt::KeyboardModifier> known[] = {
      {u"Control"_s, Qt::ControlModifier}, {u"Shift"_s, Qt::ShiftModifier}, {u"Alt"_s, Qt::AltModifier}};
  out = {};
  for (const QJsonValue& name : names) {
    const auto found =
        std::find_if(std::begin(known), std::end(known), [&](const auto& k) { return k.first == name.toString(); });
    if (found == std::end(known)) return false;
    out |= found->second;
  }
  return true;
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

// Puts the picture of a file on the clipboard, as copying it in another program does.
QJsonObject copyImage(const QString& path) {
  const QImage image(path);
  if (image.isNull()) return failure(u"no picture"_s);
  QApplication::clipboard()->setImage(image);
  return success();
}

// Drops files on a window, as dragging them there from a file manager does.
QJsonObject dropFiles(const QString& title, const QJsonArray& paths, std::function<void()>& input) {
  QWidget* window = findWindow(title);
  if (!window) return failure(u"no window"_s);
  QList<QUrl> urls;
  for (const QJsonValue& path : paths) urls.append(QUrl::fromLocalFile(path.toString()));
  return inputTo(
      window,
      [urls](QWidget* w) {
        QMimeData data;
        data.setUrls(urls);
        const QPointF at = w->rect().center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &drop);
      },
      input);
}

// A press, a move and a release of a mouse button on a window: a click where both points are
// the same, a drag otherwise; a double click when asked for one. A click or double click asked
// for "under" the point goes to the control there.
QJsonObject drag(const QJsonObject& request, std::function<void()>& input) {
  QWidget* window = requestedWindow(request);
  if (!window) return failure(u"no window"_s);
  const QJsonArray from = request.value(u"from"_s).toArray(), to = request.value(u"to"_s).toArray();
  const QPoint start(from.at(0).toInt(), from.at(1).toInt()), end(to.at(0).toInt(), to.at(1).toInt());
  const Qt::MouseButton button = request.value(u"button"_s).toString() == u"right" ? Qt::RightButton : Qt::LeftButton;
  const bool twice = request.value(u"double"_s).toBool();
  if (twice || request.value(u"under"_s).toBool()) {
    // Straight to the control under the point, as the window system routes it.
    const ClickTarget target = widgetUnder(window, start);
    return inputTo(
        target.widget,
        [local = target.local, button, twice](QWidget* w) {
          if (twice) {
            QTest::mouseDClick(w, button, {}, local);
          } else {
            QTest::mousePress(w, button, {}, local);
            QTest::mouseRelease(w, button, {}, local);
          }
        },
        input);
  }
  return inputTo(
      window,
      [start, end, button](QWidget* w) {
        QTest::mousePress(w, button, {}, start);
        if (end != start) {
          QTest::mouseMove(w, (start + end) / 2);
          QTest::mouseMove(w, end);
        }
        QTest::mouseRelease(w, button, {}, end);
      },
      input);
}

QJsonObject callService(const QString& call, std::function<void()>& input) {
  if (call != u"LogoutToLogin") return failure(u"unknown call"_s);
  input = [] {
    ComPtr<IIMPlatformCore> core;
    ComPtr<IHomedeckMgr> manager;
    if (PlatformCore::GetCore(core.Put()) && core &&
        SUCCEEDED(core->GetService(uuidof<IHomedeckMgr>(), manager.PutVoid())) && manager)
      (void)manager->LogoutToLogin();
  };
  return success();
}

// Types one character: a key of its own for ASCII, a key event carrying the text for any
// other (as an input method gives it).
void typeCharacter(QWidget* w, QChar c) {
  if (c.unicode() < 0x80)
    QTest::keyClick(w, char(c.unicode()));
  else
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QJsonObject type(QWidget* control, const QString& text, std::function<void()>& input) {
  return inputTo(
      keyTarget(control),
      [text](QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Backspace);
        for (QChar c : text) typeCharacter(w, c);
      },
      input);
}

QJsonObject key(QWidget* control, const QJsonObject& request, std::function<void()>& input) {
  const Qt::Key key = keyNamed(request.value(u"key"_s).toString());
  if (key == Qt::Key_unknown) return failure(u"unknown key"_s);
  Qt::KeyboardModifiers modifiers;
  if (!modifiersNamed(request.value(u"modifiers"_s).toArray(), modifiers)) return failure(u"unknown modifier"_s);
  return inputTo(
      keyTarget(control),
      [key, modifiers](QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        // Through the window, as the window system delivers it: the application then knows
        // which modifiers are held down while the key is handled.
        if (QWindow* window = w->window()->windowHandle())
          QTest::keyClick(window, key, modifiers);
        else
          QTest::keyClick(w, key, modifiers);
      },
      input);
}

// The first item of a tree whose text starts with `text`, in depth-first order.
HTREEITEM treeItem(CTreeCtrl& tree, HTREEITEM parent, const QString& text) {
  for (HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); item;
       item = tree.GetNextSiblingItem(item)) {
    if (tree.GetItemText(item).startsWith(text)) return item;
    if (const HTREEITEM found = treeItem(tree, item, text)) return found;
  }
  return nullptr;
}

// Clicks the tree item, unfolding the branches above it first as a user would.
QJsonObject clickTreeItem(QWidget* control, const QString& text, std::function<void()>& input) {
  auto* tree = dynamic_cast<CTreeCtrl*>(port::ui::WindowOf(control));
  const HTREEITEM item = tree ? treeItem(*tree, nullptr, text) : nullptr;
  if (!item) return failure(u"no such tree item"_s);
  for (HTREEITEM parent = tree->GetParentItem(item); parent; parent = tree->GetParentItem(parent))
    (void)tree->Expand(parent, TVE_EXPAND);
  RECT rect{};
  if (!tree->GetItemRect(item, &rect, TRUE)) return failure(u"the tree item is not shown"_s);
  const QPoint at((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  return inputTo(
      control, [at](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, at); }, input);
}

// The context menu of a control, as the menu key asks for it: at the control's focus point
// (a text box's caret), on the widget that takes its keys.
QJsonObject contextMenu(QWidget* control, std::function<void()>& input) {
  return inputTo(
      keyTarget(control),
      [](QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        const QPoint at = w->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, w->mapToGlobal(at));
        QCoreApplication::sendEvent(w, &event);
      },
      input);
}

// Follows a link of a page view as a click on it does: the view inside the control (the
// first widget whose address is a writable "url" property) navigates there, and the page's
// owner is asked about the navigation as for any other.
QJsonObject followLink(QWidget* control, const QUrl& url, std::function<void()>& input) {
  QList<QWidget*> widgets{control};
  widgets += control->findChildren<QWidget*>();
  const auto view = std::find_if(widgets.begin(), widgets.end(), [](const QWidget* w) {
    const QMetaObject* type = w->metaObject();
    const int index = type->indexOfProperty("url");
    return index >= 0 && type->property(index).isWritable() && type->property(index).typeId() == QMetaType::QUrl;
  });
  if (view == widgets.end()) return failure(u"no page view"_s);
  if (!url.isValid()) return failure(u"no address"_s);
  return inputTo(
      *view, [url](QWidget* w) { (void)w->setProperty("url", url); }, input);
}

// The window manager's close (what Alt+F4 asks for): the close event the window system's
// window gets from it, which Qt hands to the widget as a close of the user's.
QJsonObject closeAsWindowManager(const QString& title, std::function<void()>& input) {
  QWidget* window = findWindow(title);
  if (!window || !window->windowHandle()) return failure(u"no window"_s);
  return inputTo(
      window,
      [](QWidget* w) {
        QCloseEvent close;
        if (QWindow* handle = w->windowHandle()) QCoreApplication::sendEvent(handle, &close);
      },
      input);
}

// The desktop (its task bar, the window manager) minimising or restoring a window: a state
// change of the window system's window, which Qt hands to the widget as the desktop's.
QJsonObject setStateAsDesktop(const QString& title, const QString& state, std::function<void()>& input) {
  QWidget* window = findWindow(title);
  if (!window || !window->windowHandle()) return failure(u"no window"_s);
  const Qt::WindowStates states = state == u"minimized"_s   ? Qt::WindowMinimized
                                  : state == u"maximized"_s ? Qt::WindowMaximized
                                                            : Qt::WindowNoState;
  return inputTo(
      window,
      [states](QWidget* w) {
        if (QWindow* handle = w->windowHandle()) handle->setWindowStates(states);
      },
      input);
}

// What a window (or its control "id") shows, as it paints itself, in PNG.
QJsonObject pixels(const QJsonObject& request) {
  QString error;
  QWidget* painter = request.contains(u"id"_s) ? findControl(request, error) : requestedWindow(request);
  if (!painter) return failure(error.isEmpty() ? u"no window"_s : error);
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !painter->grab().save(&buffer, "PNG")) return failure(u"no picture"_s);
  return {{u"ok"_s, true}, {u"png"_s, QString::fromLatin1(png.toBase64())}};
}

// The tip the control shows when the pointer rests on its middle, as plain text; empty when it
// shows none. A control without a tip hides the shown one: a marker shown first tells that apart.
QJsonObject tip(QWidget* control) {
  const QPoint middle = control->rect().center();
  const QString marker = u"zv-probe-no-tip"_s;
  QToolTip::showText(control->mapToGlobal(middle), marker);
  QHelpEvent rest(QEvent::ToolTip, middle, control->mapToGlobal(middle));
  QCoreApplication::sendEvent(control, &rest);
  const QString shown = QToolTip::text() == marker ? QString() : QToolTip::text();
  QToolTip::hideText();
  return {{u"ok"_s, true}, {u"tip"_s, QTextDocumentFragment::fromHtml(shown).toPlainText()}};
}

// Where the first `text` of a control's rich text box lies on the screen; a failure when the
// box does not show it on one line.
QJsonObject textPlace(QWidget* control, const QString& text) {
  QTextEdit* rich = richTextOf(control);
  if (!rich) return failure(u"no rich text box"_s);
  const QTextCursor found = rich->document()->find(text);
  if (found.isNull()) return failure(u"no such text"_s);
  QTextCursor start(rich->document());
  start.setPosition(found.selectionStart());
  const QRect first = rich->cursorRect(start);
  const QRect last = rich->cursorRect(found);
  if (first.top() != last.top()) return failure(u"the text spans lines"_s);
  const QPoint screen = rich->viewport()->mapToGlobal(first.topLeft());
  return {{u"ok"_s, true},
          {u"screen"_s, QJsonArray{screen.x(), screen.y(), last.left() - first.left(), first.height()}}};
}

QJsonObject answerRequest(const QString& op, const QJsonObject& request, std::function<void()>& input) {
  if (op == u"process") return process();
  if (op == u"windows") return windows();
  if (op == u"key-colour") return success();
  if (op == u"controls") return controls(request);
  if (op == u"lists") return lists();
  if (op == u"members") return memberLists();
  if (op == u"menus") return menus();
  if (op == u"tray-icons") return trayIcons();
  if (op == u"tray-activate")
    return activateTrayIcon(request.value(u"nth"_s).toInt(), request.value(u"how"_s).toString(), input);
  if (op == u"pointer") return movePointer(QPoint(request.value(u"x"_s).toInt(), request.value(u"y"_s).toInt()), input);
  if (op == u"choose") return choose(request.value(u"id"_s).toInt(), input);
  if (op == u"activate") return activate(request.value(u"id"_s).toInteger(), input);
  if (op == u"service") return callService(request.value(u"call"_s).toString(), input);
  if (op == u"file-dialog") return answerNextFileDialog(request.value(u"path"_s).toString());
  if (op == u"copy-image") return copyImage(request.value(u"path"_s).toString());
  if (op == u"drag") return drag(request, input);
  if (op == u"pixels") return pixels(request);
  if (op == u"close") return closeAsWindowManager(request.value(u"window"_s).toString(), input);
  if (op == u"window-state")
    return setStateAsDesktop(request.value(u"window"_s).toString(), request.value(u"state"_s).toString(), input);
  if (op == u"drawn-texts") return drawnTexts(request);
  if (op == u"drop")
    return dropFiles(request.value(u"window"_s).toString(), request.value(u"paths"_s).toArray(), input);
  QString error;
  const bool onControl = op == u"type" || op == u"key" || op == u"click" || op == u"tab" || op == u"button" ||
                         op == u"tree" || op == u"context-menu" || op == u"follow" || op == u"tip" ||
                         op == u"widget-at" || op == u"text-place";
  QWidget* control = onControl ? findControl(request, error) : nullptr;
  if (!control) return failure(error.isEmpty() ? u"unknown request"_s : error);
  if (op == u"tip") return tip(control);
  if (op == u"text-place") return textPlace(control, request.value(u"text"_s).toString());
  if (op == u"type") return type(control, request.value(u"text"_s).toString(), input);
  if (op == u"key") return key(control, request, input);
  if (op == u"context-menu") return contextMenu(control, input);
  if (op == u"tab") return selectTab(control, request.value(u"tab"_s).toInt(), input);
  if (op == u"button") return clickToolbarButton(control, request.value(u"command"_s).toInt(), input);
  if (op == u"tree") return clickTreeItem(control, request.value(u"text"_s).toString(), input);
  if (op == u"follow") return followLink(control, QUrl(request.value(u"url"_s).toString()), input);
  if (op == u"widget-at") return widgetAt(control, request);
  return click(control, request, input);
}

}  // namespace

QJsonObject Answer(const QJsonObject& request, std::function<void()>& input) {
  const QString op = request.value(u"op"_s).toString();
  // What the windows show now, before the request changes it.
  const QJsonArray keyColour = lookForKeyColour(op == u"key-colour");
  QJsonObject answer = answerRequest(op, request, input);
  if (!keyColour.isEmpty()) answer[u"key-colour"_s] = keyColour;
  return answer;
}

}  // namespace zv_probe
