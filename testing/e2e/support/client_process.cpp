/*
 * Starts the client with a probe plugin inside and drives it over a local socket: the request
 * methods build a JSON object, and ask sends it and reads one JSON answer. launch listens and then
 * starts the program, start or startExpectingRestart takes the probe's connection into m_probe,
 * and stop undoes both. Without a probe ask gives an empty object, so queries read as empty, false
 * or zero. After a restart m_restarted holds the pid to watch, because m_process still stands for
 * the first process. Input arrives after its answer, so callers wait for the effect with
 * waitUntil.
 */
#include "client_process.h"

#include <signal.h>

#include <algorithm>

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QJsonDocument>

#include "testing/event_loop.h"

namespace e2e {

namespace {

// The longest wait for one answer; when it passes, askOn returns an empty object.
constexpr int kAnswerMs = 30000;

}  // namespace

// Runs without a probe. The result tells whether the process was over within 60 seconds, not its
// exit status; a client that hangs is killed and reaped before the return.
bool RunClientToEnd(const TestHome& home, const QStringList& arguments) {
  QProcess zv;
  zv.setProcessEnvironment(home.environment());
  zv.setProcessChannelMode(QProcess::ForwardedOutputChannel);
  zv.setStandardErrorFile(home.terminalFile(), QIODevice::Append);
  zv.setStandardInputFile(QProcess::nullDevice());
  zv.start(QStringLiteral(ZV_BIN_DIR "/zv"), arguments);
  if (testing_support::runUntil([&] { return zv.state() == QProcess::NotRunning; }, 60000)) return true;
  zv.kill();
  zv.waitForFinished();
  return false;
}

// Keeps a client from outliving the test object that started it.
ClientProcess::~ClientProcess() { stop(); }

// Success means the program was started, not that its probe has connected; the callers wait for
// that themselves.
bool ClientProcess::launch(const TestHome& home, const QString& program) {
  stop();  // a client that ended by itself leaves its socket behind
  const QString socket = home.path(QStringLiteral("runtime/probe"));
  // A socket file left by an earlier run would make listen fail. Listening comes before the start
  // so that the probe finds the server there.
  QLocalServer::removeServer(socket);
  if (!m_server.listen(socket)) return false;
  QProcessEnvironment env = home.environment();
  // Qt loads the generic plugin named here as the client's GUI starts, looking for it under the
  // plugin path. A restarted client inherits these variables too and so connects to the same
  // server.
  env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(ZV_BIN_DIR "/probe"));
  env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("zvprobe"));
  env.insert(QStringLiteral("ZV_PROBE_SOCKET"), socket);
  m_process.setProcessEnvironment(env);
  m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
  // A file, not a pipe: the programs the client starts (an upgrade's restart) keep writing there.
  m_process.setStandardErrorFile(home.terminalFile(), QIODevice::Append);
  m_process.setStandardInputFile(QProcess::nullDevice());
  // Unbuffered log: the test reads it while the client runs, and after killing it.
  m_process.start(program.isEmpty() ? QStringLiteral(ZV_BIN_DIR "/zv") : program, {QStringLiteral("/logbuf:1")});
  return m_process.waitForStarted();
}

// Returns with the probe connected, so requests can follow at once.
bool ClientProcess::start(const TestHome& home, const QString& program) {
  if (!launch(home, program)) return false;
  // A client that ends early stops the wait as well, so the pending connection is checked again to
  // tell the two outcomes apart. A probe that connected before the client ended still counts as a
  // start.
  if (!testing_support::runUntil([&] { return m_server.hasPendingConnections() || !running(); }, 60000) ||
      !m_server.hasPendingConnections())
    return false;
  // The socket is a child of m_server, so stop aborts it but does not delete it.
  m_probe = m_server.nextPendingConnection();
  return true;
}

// For a program that replaces itself: the first process must end within 60 seconds, and then its
// successor has another 60 to connect. The successor runs the same file, so the first pid is kept
// to tell them apart.
bool ClientProcess::startExpectingRestart(const TestHome& home, const QString& program) {
  if (!launch(home, program)) return false;
  const qint64 first = m_process.processId();
  return testing_support::runUntil([&] { return m_process.state() == QProcess::NotRunning; }, 60000) &&
         takeRestartedProbe(QFileInfo(program).canonicalFilePath(), first);
}

bool ClientProcess::takeRestartedProbe(const QString& program, qint64 previous) {
  // Other programs started with the client's environment load the probe as well.
  return testing_support::runUntil(
      [&] {
        // The queue may hold the first process's connection as well as those of helper programs.
        // Each one is asked who it is until a match turns up; those that connect later are seen on
        // the next round.
        while (QLocalSocket* probe = m_server.nextPendingConnection()) {
          // A buffer of its own keeps a refused probe's leftover bytes out of m_pending.
          QByteArray pending;
          const QJsonObject process = askOn(*probe, pending, {{QStringLiteral("op"), QStringLiteral("process")}});
          const qint64 pid = process.value(QStringLiteral("pid")).toInteger();
          // Both tests are needed: the first process has the right file but the old pid, a helper
          // program has a new pid but another file. A connection that gives no answer yields an
          // empty path and is refused too. Canonical paths make a symbolic link and its target
          // equal.
          if (pid != previous &&
              QFileInfo(process.value(QStringLiteral("program")).toString()).canonicalFilePath() == program) {
            m_probe = probe;
            m_restarted = pid;
            return true;
          }
          probe->abort();
        }
        return false;
      },
      60000);
}

bool ClientProcess::running() const {
  // Signal 0 delivers nothing and just checks that the pid exists. QProcess cannot tell here, as
  // it follows the process it started and not that one's successor.
  if (m_restarted) return ::kill(pid_t(m_restarted), 0) == 0;
  return m_process.state() == QProcess::Running;
}

QString ClientProcess::tip(const QString& window, int id) {
  return ask({{QStringLiteral("op"), QStringLiteral("tip")},
              {QStringLiteral("window"), window},
              {QStringLiteral("id"), id}})
      .value(QStringLiteral("tip"))
      .toString();
}

bool ClientProcess::accessibilityOn() {
  return ask({{QStringLiteral("op"), QStringLiteral("process")}}).value(QStringLiteral("accessibility")).toBool();
}

// May be called repeatedly, and launch does so before a new start. The counts in m_keyColour are
// kept, so they add up over several launches of one object.
void ClientProcess::stop() {
  if (m_probe) m_probe->abort();
  m_probe = nullptr;
  // Half an answer from the old client would otherwise be put in front of the next client's first
  // one.
  m_pending.clear();
  m_server.close();
  if (m_restarted) {
    (void)::kill(pid_t(m_restarted), SIGTERM);
    // The restarted process gets 10 seconds to end on SIGTERM before it is killed. m_restarted is
    // cleared afterwards, because running() needs it during the wait.
    if (!testing_support::runUntil([&] { return !running(); }, 10000)) (void)::kill(pid_t(m_restarted), SIGKILL);
    m_restarted = 0;
  }
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.terminate();
  if (!m_process.waitForFinished(10000)) {
    m_process.kill();
    m_process.waitForFinished();
  }
}

// Follows the restarted process once there is one, through running().
bool ClientProcess::waitForExit(int timeoutMs) {
  return testing_support::runUntil([&] { return !running(); }, timeoutMs);
}

// The way to the taken probe for the requests below. Besides returning the answer, it collects the
// key-colour findings that come with it, so an ordinary click or query also adds to what
// keyColourShown reports.
QJsonObject ClientProcess::ask(const QJsonObject& request) {
  if (!m_probe) return {};
  QJsonObject answer = askOn(*m_probe, m_pending, request);
  for (const QJsonValue& found : answer.value(QStringLiteral("key-colour")).toArray()) {
    // A new title starts at 0 and the largest count stays: findings of 40 and then 12 pixels for
    // one window leave 40.
    int& most = m_keyColour[found[QStringLiteral("title")].toString()];
    most = std::max(most, found[QStringLiteral("pixels")].toInt());
  }
  return answer;
}

// Asks once more first, so that windows shown since the last request are included. The list then
// covers the findings of earlier requests too, as "title (40 pixels)".
QStringList ClientProcess::keyColourShown() {
  (void)ask({{QStringLiteral("op"), QStringLiteral("key-colour")}});
  QStringList shown;
  for (auto it = m_keyColour.cbegin(); it != m_keyColour.cend(); ++it)
    shown << QStringLiteral("%1 (%2 pixels)").arg(it.key(), QString::number(it.value()));
  return shown;
}

// One request and one answer at a time, each a line. Compact JSON escapes line breaks inside
// strings, so the first newline byte is the end of the message. The caller owns `pending`, which
// carries bytes past that newline over to the next call.
QJsonObject ClientProcess::askOn(QLocalSocket& probe, QByteArray& pending, const QJsonObject& request) {
  if (probe.state() != QLocalSocket::ConnectedState) return {};
  probe.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
  probe.flush();
  QJsonObject answer;
  (void)testing_support::runUntil(
      [&] {
        (void)probe.waitForReadyRead(0);
        // An answer may come in pieces, which gather here over several rounds. Reading before the
        // connection is checked lets an answer count even when the peer closed right after sending
        // it.
        pending += probe.readAll();
        const qsizetype end = pending.indexOf('\n');
        // A closed connection ends the wait without an answer. The client's own end does so for
        // m_probe alone: while takeRestartedProbe questions a candidate, the first process is over
        // and m_restarted is still 0, so running() is false and would cut off each candidate at
        // once.
        if (end < 0) return probe.state() != QLocalSocket::ConnectedState || (&probe == m_probe && !running());
        answer = QJsonDocument::fromJson(pending.left(end)).object();
        pending.remove(0, end + 1);
        return true;
      },
      kAnswerMs);
  return answer;
}

bool ClientProcess::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  // What was seen counts: a state shown only for a moment (a flashing icon) may be gone at a
  // second look.
  bool met = false;
  (void)testing_support::runUntil(
      [&] {
        // The condition is tried before running(), so one that holds just as the client ends is
        // still reported as met.
        met = condition();
        return met || !running();
      },
      timeoutMs);
  return met;
}

// With several windows of one title, a single visible one is enough.
bool ClientProcess::isShown(const QString& window) {
  for (const QJsonValue& w :
       ask({{QStringLiteral("op"), QStringLiteral("windows")}}).value(QStringLiteral("windows")).toArray())
    if (w[QStringLiteral("title")].toString() == window && w[QStringLiteral("visible")].toBool()) return true;
  return false;
}

std::optional<QString> ClientProcess::shownWindowWithText(const QString& text) {
  // Several windows may share a title (the find window and its results): each is asked for by
  // its place among the shown windows of that title.
  QHash<QString, int> seen;
  for (const QJsonValue& w :
       ask({{QStringLiteral("op"), QStringLiteral("windows")}}).value(QStringLiteral("windows")).toArray()) {
    // Hidden windows are skipped before counting, because `nth` numbers the shown ones.
    if (!w[QStringLiteral("visible")].toBool()) continue;
    const QString title = w[QStringLiteral("title")].toString();
    // The count starts at 0 and rises after use: two shown windows of one title are asked for as 0
    // and then 1, while another title begins again at 0.
    const QJsonObject found = ask({{QStringLiteral("op"), QStringLiteral("controls")},
                                   {QStringLiteral("window"), title},
                                   {QStringLiteral("nth"), seen[title]++}});
    for (const QJsonValue& c : found.value(QStringLiteral("controls")).toArray())
      if (c[QStringLiteral("visible")].toBool() && c[QStringLiteral("text")].toString().contains(text)) return title;
  }
  return std::nullopt;
}

// The first control with this id, or an empty object when the window or the id is not found; `nth`
// picks among windows that share the title.
QJsonObject ClientProcess::control(const QString& window, int id, int nth) {
  const QJsonObject found = ask({{QStringLiteral("op"), QStringLiteral("controls")},
                                 {QStringLiteral("window"), window},
                                 {QStringLiteral("nth"), nth}});
  for (const QJsonValue& c : found.value(QStringLiteral("controls")).toArray())
    if (c[QStringLiteral("id")].toInt() == id) return c.toObject();
  return {};
}

// An id of 0 is left out of the request, which then names the window alone. An answer without a
// picture gives a null image.
QImage ClientProcess::pixels(const QString& window, int id) {
  QJsonObject request{{QStringLiteral("op"), QStringLiteral("pixels")}, {QStringLiteral("window"), window}};
  if (id != 0) request.insert(QStringLiteral("id"), id);
  const QJsonObject answer = ask(request);
  return QImage::fromData(QByteArray::fromBase64(answer.value(QStringLiteral("png")).toString().toLatin1()), "PNG");
}

QJsonArray ClientProcess::drawnTexts(const QString& window, int id) {
  QJsonObject request{{QStringLiteral("op"), QStringLiteral("drawn-texts")}, {QStringLiteral("window"), window}};
  if (id != 0) request.insert(QStringLiteral("id"), id);
  return ask(request).value(QStringLiteral("texts")).toArray();
}

QString ClientProcess::richText(const QString& window, int id) {
  return control(window, id).value(QStringLiteral("rich")).toString();
}

// The probe answers with x, y, width and height in screen coordinates; a reply of another length,
// such as none for a text not found, gives a null rectangle.
QRect ClientProcess::textPlace(const QString& window, int id, const QString& text) {
  const QJsonArray place = ask({{QStringLiteral("op"), QStringLiteral("text-place")},
                                {QStringLiteral("window"), window},
                                {QStringLiteral("id"), id},
                                {QStringLiteral("text"), text}})
                               .value(QStringLiteral("screen"))
                               .toArray();
  if (place.size() != 4) return {};
  return QRect(place[0].toInt(), place[1].toInt(), place[2].toInt(), place[3].toInt());
}

QJsonArray ClientProcess::richObjects(const QString& window, int id) {
  return control(window, id).value(QStringLiteral("objects")).toArray();
}

// Flattens lists and folders into one array in the order reported, so an entry's folder can no
// longer be told from it; folded looks that up separately.
QJsonArray ClientProcess::listItems() {
  QJsonArray items;
  for (const QJsonValue& list :
       ask({{QStringLiteral("op"), QStringLiteral("lists")}}).value(QStringLiteral("lists")).toArray())
    for (const QJsonValue& folder : list[QStringLiteral("folders")].toArray())
      for (const QJsonValue& item : folder[QStringLiteral("items")].toArray()) items.append(item);
  return items;
}

QJsonArray ClientProcess::memberLists() {
  return ask({{QStringLiteral("op"), QStringLiteral("members")}}).value(QStringLiteral("lists")).toArray();
}

// The answer is dropped, here and in the other void methods, so a missing window or control shows
// up just as an effect that does not come.
void ClientProcess::type(const QString& window, int id, const QString& text) {
  (void)ask({{QStringLiteral("op"), QStringLiteral("type")},
             {QStringLiteral("window"), window},
             {QStringLiteral("id"), id},
             {QStringLiteral("text"), text}});
}

void ClientProcess::press(const QString& window, int id, const QString& key, const QStringList& modifiers) {
  (void)ask({{QStringLiteral("op"), QStringLiteral("key")},
             {QStringLiteral("window"), window},
             {QStringLiteral("id"), id},
             {QStringLiteral("key"), key},
             {QStringLiteral("modifiers"), QJsonArray::fromStringList(modifiers)}});
}

void ClientProcess::click(const QString& window, int id) {
  (void)ask({{QStringLiteral("op"), QStringLiteral("click")},
             {QStringLiteral("window"), window},
             {QStringLiteral("id"), id}});
}

// `at` travels as a two-number array, so QPoint(5, 8) is sent as [5, 8]. True means that the probe
// accepted the click, not that the client has handled it.
bool ClientProcess::clickInside(const QString& window, int id, QPoint at) {
  return ask({{QStringLiteral("op"), QStringLiteral("click")},
              {QStringLiteral("window"), window},
              {QStringLiteral("id"), id},
              {QStringLiteral("at"), QJsonArray{at.x(), at.y()}}})
      .value(QStringLiteral("ok"))
      .toBool();
}

QJsonObject ClientProcess::widgetAt(const QString& window, int id, QPoint at) {
  return ask({{QStringLiteral("op"), QStringLiteral("widget-at")},
              {QStringLiteral("window"), window},
              {QStringLiteral("id"), id},
              {QStringLiteral("at"), QJsonArray{at.x(), at.y()}}});
}

bool ClientProcess::followLink(const QString& window, int id, const QString& url) {
  const QJsonObject answer = ask({{QStringLiteral("op"), QStringLiteral("follow")},
                                  {QStringLiteral("window"), window},
                                  {QStringLiteral("id"), id},
                                  {QStringLiteral("url"), url}});
  const bool followed = answer.value(QStringLiteral("ok")).toBool();
  // Which of window, control and page view was missing, for the test's failure report.
  if (!followed)
    qWarning("the link is not followed: %s", qUtf8Printable(answer.value(QStringLiteral("error")).toString()));
  return followed;
}

void ClientProcess::clickButton(const QString& window, int id, int command) {
  (void)ask({{QStringLiteral("op"), QStringLiteral("button")},
             {QStringLiteral("window"), window},
             {QStringLiteral("id"), id},
             {QStringLiteral("command"), command}});
}

// Press, move and release go as one request, so no other request can come between them.
void ClientProcess::drag(const QString& window, QPoint from, QPoint to, bool rightButton) {
  (void)ask({{QStringLiteral("op"), QStringLiteral("drag")},
             {QStringLiteral("window"), window},
             {QStringLiteral("button"), rightButton ? QStringLiteral("right") : QStringLiteral("left")},
             {QStringLiteral("from"), QJsonArray{from.x(), from.y()}},
             {QStringLiteral("to"), QJsonArray{to.x(), to.y()}}});
}

void ClientProcess::doubleClick(const QString& window, QPoint at) {
  (void)ask({{QStringLiteral("op"), QStringLiteral("drag")},
             {QStringLiteral("window"), window},
             {QStringLiteral("double"), true},
             {QStringLiteral("from"), QJsonArray{at.x(), at.y()}},
             {QStringLiteral("to"), QJsonArray{at.x(), at.y()}}});
}

// A click is sent as a drag whose two ends are the same point.
void ClientProcess::clickAt(const QString& window, QPoint at, int nth) {
  (void)ask({{QStringLiteral("op"), QStringLiteral("drag")},
             {QStringLiteral("window"), window},
             {QStringLiteral("nth"), nth},
             {QStringLiteral("under"), true},
             {QStringLiteral("from"), QJsonArray{at.x(), at.y()}},
             {QStringLiteral("to"), QJsonArray{at.x(), at.y()}}});
}

void ClientProcess::movePointer(QPoint screen) {
  (void)ask({{QStringLiteral("op"), QStringLiteral("pointer")},
             {QStringLiteral("x"), screen.x()},
             {QStringLiteral("y"), screen.y()}});
}

bool ClientProcess::copyImage(const QString& path) {
  return ask({{QStringLiteral("op"), QStringLiteral("copy-image")}, {QStringLiteral("path"), path}})
      .value(QStringLiteral("ok"))
      .toBool();
}

// Call this before the step that opens the dialog, since the path is kept for the next one.
bool ClientProcess::answerNextFileDialog(const QString& path) {
  return ask({{QStringLiteral("op"), QStringLiteral("file-dialog")}, {QStringLiteral("path"), path}})
      .value(QStringLiteral("ok"))
      .toBool();
}

bool ClientProcess::dropFiles(const QString& window, const QStringList& paths) {
  return ask({{QStringLiteral("op"), QStringLiteral("drop")},
              {QStringLiteral("window"), window},
              {QStringLiteral("paths"), QJsonArray::fromStringList(paths)}})
      .value(QStringLiteral("ok"))
      .toBool();
}

// False also when no list holds the entry, so a false result does not prove that the entry is
// there.
bool ClientProcess::folded(qint64 id) {
  for (const QJsonValue& list :
       ask({{QStringLiteral("op"), QStringLiteral("lists")}}).value(QStringLiteral("lists")).toArray())
    for (const QJsonValue& folder : list[QStringLiteral("folders")].toArray())
      for (const QJsonValue& item : folder[QStringLiteral("items")].toArray())
        if (item[QStringLiteral("id")].toInteger() == id) return folder[QStringLiteral("collapsed")].toBool();
  return false;
}

// For an entry in an open folder one request is enough. In a folded one the first request opens
// the folder and answers "folded", and the same request is sent again once the entry shows. If the
// entry vanishes meanwhile, the wait ends as well and the second answer decides.
bool ClientProcess::activateListItem(qint64 id) {
  const QJsonObject request{{QStringLiteral("op"), QStringLiteral("activate")}, {QStringLiteral("id"), id}};
  const QJsonObject answer = ask(request);
  if (answer.value(QStringLiteral("error")).toString() != u"folded") return answer.value(QStringLiteral("ok")).toBool();
  // The probe clicked the folder's header: the entry once the folder shows it.
  return waitUntil([&] { return !folded(id); }) && ask(request).value(QStringLiteral("ok")).toBool();
}

bool ClientProcess::clickTreeItem(const QString& window, int id, const QString& text) {
  return ask({{QStringLiteral("op"), QStringLiteral("tree")},
              {QStringLiteral("window"), window},
              {QStringLiteral("id"), id},
              {QStringLiteral("text"), text}})
      .value(QStringLiteral("ok"))
      .toBool();
}

void ClientProcess::selectTab(const QString& window, int id, int tab) {
  (void)ask({{QStringLiteral("op"), QStringLiteral("tab")},
             {QStringLiteral("window"), window},
             {QStringLiteral("id"), id},
             {QStringLiteral("tab"), tab}});
}

void ClientProcess::choose(int menuItem) {
  (void)ask({{QStringLiteral("op"), QStringLiteral("choose")}, {QStringLiteral("id"), menuItem}});
}

void ClientProcess::contextMenu(const QString& window, int id) {
  (void)ask({{QStringLiteral("op"), QStringLiteral("context-menu")},
             {QStringLiteral("window"), window},
             {QStringLiteral("id"), id}});
}

bool ClientProcess::closeAsWindowManager(const QString& window) {
  return ask({{QStringLiteral("op"), QStringLiteral("close")}, {QStringLiteral("window"), window}})
      .value(QStringLiteral("ok"))
      .toBool();
}

// True means that the probe took the request; the new state itself has to be waited for.
bool ClientProcess::setStateAsDesktop(const QString& window, const QString& state) {
  return ask({{QStringLiteral("op"), QStringLiteral("window-state")},
              {QStringLiteral("window"), window},
              {QStringLiteral("state"), state}})
      .value(QStringLiteral("ok"))
      .toBool();
}

void ClientProcess::callManager(const QString& call) {
  (void)ask({{QStringLiteral("op"), QStringLiteral("service")}, {QStringLiteral("call"), call}});
}

}  // namespace e2e
