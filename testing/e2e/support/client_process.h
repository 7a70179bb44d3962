// The real client zv as a separate process, in a test's home, with the probe loaded: what
// its windows show is read, and keyboard and mouse input is sent to them, through the
// probe's socket. Waits are on what the windows show, with generous limits.
#pragma once

#include <functional>
#include <optional>

#include <QJsonArray>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>

#include "testing/e2e/test_home.h"

class QImage;

namespace e2e {

// Titles of the windows the tests drive.
inline constexpr char16_t kLoginWindow[] = u"登录Tessan";

// Starts the built client once more in `home` with `arguments` and no probe, as a user or a
// link in a web page does while one runs, and waits until it ended; false when it did not end
// in time (it is killed then).
[[nodiscard]] bool RunClientToEnd(const TestHome& home, const QStringList& arguments);

class ClientProcess {
 public:
  ~ClientProcess();
  // Starts `program` (the built client when empty) in `home` and waits for its probe.
  [[nodiscard]] bool start(const TestHome& home, const QString& program = {});
  // Starts `program` in `home` as one that ends by itself and has a copy of itself started in
  // its place (as an upgrade restarts the client); waits for both and drives the copy from
  // then on. False when the first does not end or no copy's probe connects.
  [[nodiscard]] bool startExpectingRestart(const TestHome& home, const QString& program);
  // Ends the process (killed when it does not end by itself in time).
  void stop();
  bool running() const;
  // Whether Qt in the client serves accessibility tools now.
  bool accessibilityOn();
  qint64 processId() const { return m_restarted ? m_restarted : m_process.processId(); }
  // Waits until the process ended by itself.
  [[nodiscard]] bool waitForExit(int timeoutMs = 60000);

  // Every answer also names the windows that showed the skin's key colour; they are kept
  // for keyColourShown().
  QJsonObject ask(const QJsonObject& request);
  // Waits until `condition` holds, and answers whether it did at its last look (a client
  // that ended ends the wait); the limit only guards against a hang.
  [[nodiscard]] bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60000);

  // What the windows show.
  bool isShown(const QString& window);
  // Looks at every shown window once more for the skin's key colour (magenta), then names each
  // window that showed it since the start, with its count of key-coloured pixels.
  QStringList keyColourShown();
  // The shown window whose controls include `id` with `text` (a box: its title).
  std::optional<QString> shownWindowWithText(const QString& text);
  // A control of the window; `nth` picks among the shown windows of one title (0: the first).
  QJsonObject control(const QString& window, int id, int nth = 0);
  // What the window (or its control `id`, when not 0) shows, painted by itself (stacking and
  // screen aside); null when not shown.
  QImage pixels(const QString& window, int id = 0);
  // The texts the window (or its control `id`, when not 0) and the shown windows inside it
  // drew in their last paints, each with "text", "rect" ([x, y, width, height] in the window
  // or control) and the "id" of the window that drew it.
  QJsonArray drawnTexts(const QString& window, int id = 0);
  // The plain text of a rich text box (in-text objects as U+FFFC).
  QString richText(const QString& window, int id);
  // Where the first `text` of a rich text box lies on the screen; empty while the box does not
  // show it on one line.
  QRect textPlace(const QString& window, int id, const QString& text);
  // The in-text objects of a rich text box, each the list of texts it carries (a picture's
  // file path among them).
  QJsonArray richObjects(const QString& window, int id);
  // The items of the visible contact lists, all folders together.
  QJsonArray listItems();
  // The member lists of the visible windows, each with "window", "caption", "shown" and the
  // "members" Uins in row order; a group's room tree also with its "rooms", each with "id",
  // "name", the "members" shown in it and its "row" ([x, y, width, height] in the window).
  QJsonArray memberLists();

  // Input, as the user gives it.
  void type(const QString& window, int id, const QString& text);
  // `modifiers` names keys held down: "Control", "Shift", "Alt".
  void press(const QString& window, int id, const QString& key, const QStringList& modifiers = {});
  void click(const QString& window, int id);
  // Clicks the left mouse button at `at` of the control `id`, on the widget there (a page
  // view's engine widget, say); false when the point lies outside the control.
  [[nodiscard]] bool clickInside(const QString& window, int id, QPoint at);
  // The widget at `at` of the control `id`: its "class" and whether it has the keyboard
  // "focus"; no "class" when the point lies outside.
  QJsonObject widgetAt(const QString& window, int id, QPoint at);
  // The tip the control shows when the pointer rests on its middle, as plain text; empty when none.
  QString tip(const QString& window, int id);
  // Clicks the button of `command` on the toolbar control `id`.
  void clickButton(const QString& window, int id, int command);
  // Presses a mouse button at `from` on the window, moves to `to` and releases it there.
  void drag(const QString& window, QPoint from, QPoint to, bool rightButton = false);
  // Clicks the left mouse button at `at` on the window (the `nth` shown one of its title), on
  // the control there.
  void clickAt(const QString& window, QPoint at, int nth = 0);
  // Double-clicks the left mouse button at `at` on the window.
  void doubleClick(const QString& window, QPoint at);
  // Moves the mouse pointer to a point of the screen, as a user moving the mouse (under Xvfb:
  // the desktop's pointer).
  void movePointer(QPoint screen);
  // Puts the picture of an image file on the client's clipboard; false when it cannot be read.
  [[nodiscard]] bool copyImage(const QString& path);
  // The next file dialog the client opens answers `path` at once, as a user typing it there
  // and pressing the dialog's button; false when the probe refused.
  [[nodiscard]] bool answerNextFileDialog(const QString& path);
  // Drops the files on the window, as dragging them there does; false without the window.
  [[nodiscard]] bool dropFiles(const QString& window, const QStringList& paths);
  // Whether the folder holding the entry `id` in a contact list is folded.
  bool folded(qint64 id);
  // Double-clicks the entry `id` in the shown contact list, unfolding its folder first as a
  // user would; false when no shown list shows it.
  [[nodiscard]] bool activateListItem(qint64 id);
  // Clicks the first item of the tree `id` whose text starts with `text`, unfolding the
  // branches above it; false when the tree has none.
  [[nodiscard]] bool clickTreeItem(const QString& window, int id, const QString& text);
  // Follows a link of the page view in the control `id`, as a click on the link does; false
  // when the control holds no page view.
  [[nodiscard]] bool followLink(const QString& window, int id, const QString& url);
  // Clicks the tab `tab` of the tab row `id`.
  void selectTab(const QString& window, int id, int tab);
  void choose(int menuItem);
  // Opens the context menu of a control, as the menu key does.
  void contextMenu(const QString& window, int id);
  void callManager(const QString& call);
  // Closes the window as the window manager does (what Alt+F4 asks for); false without it.
  [[nodiscard]] bool closeAsWindowManager(const QString& window);
  // Minimises ("minimized"), maximises ("maximized") or restores ("normal") the window as the
  // desktop does (its task bar, the window manager); false without it.
  [[nodiscard]] bool setStateAsDesktop(const QString& window, const QString& state);

 private:
  bool launch(const TestHome& home, const QString& program);
  // `pending` keeps what came from that probe after its last answer.
  QJsonObject askOn(QLocalSocket& probe, QByteArray& pending, const QJsonObject& request);
  // Takes the probe of a new process running `program` (not `previous`) once it connects.
  bool takeRestartedProbe(const QString& program, qint64 previous);

  QProcess m_process;
  qint64 m_restarted = 0;  // the copy started in the process's place, not a child of the test
  QLocalServer m_server;
  QLocalSocket* m_probe = nullptr;
  QByteArray m_pending;
  QMap<QString, int> m_keyColour;  // window title: the most key-coloured pixels it showed
};

}  // namespace e2e
