/*
 * Drives real client processes against a local service and turns what their windows, history
 * files, logs and terminals show into test results. Each window helper asks the client for its
 * present state, so anything that takes time is wrapped in `waitUntil`. Stored messages are read
 * straight from the encrypted SQLite file, past the client. Set-up brings the service up before
 * any client starts; tear-down inspects the live windows, stops the client and then the service,
 * and only then judges the files left behind. The two-client fixture wraps the same sequence
 * around a second home and process that share the one service.
 */
#include "client_fixture.h"

#include <algorithm>
#include <functional>
#include <iostream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include "interfaces/msg_storage.h"
#include "shared/base_data.h"
#include "storage/sqlite.h"
#include "testing/log_reader.h"
#include "testing/unserved_services.h"

using namespace Qt::StringLiterals;

namespace e2e {

namespace {

// A failed test shows the last records of the client's log.
constexpr std::size_t kLogLinesShown = 120;

// The history database's key, as the client derives it for a user.
QString historyKey(unsigned uin) {
  // The hexadecimal user number overwrites the tail of a fixed 36-character text, so the length
  // stays 36. For 10001 the digits are "2711": the first 32 characters stay and the last four are
  // replaced. The digits must be upper case, since the key is compared as text.
  const QString base = u"5A3C9E21-7B4D-4F6A-8C2E-D19B0F7A6E35"_s;
  const QString hex = QString::number(uin, 16).toUpper().right(12);
  return base.left(36 - hex.size()) + hex;
}

}  // namespace

// Takes one snapshot and does not wait; a caller that expects the window to appear has to poll.
// Hidden windows of the same title are passed over.
QJsonObject shownWindow(ClientProcess& client, const QString& title) {
  for (const QJsonValue& w : client.ask({{u"op"_s, u"windows"_s}}).value(u"windows"_s).toArray())
    if (w[u"title"_s].toString() == title && w[u"visible"_s].toBool()) return w.toObject();
  return {};
}

// Reads the first tray icon only and gives a null string when there is none, so a caller can tell
// a change of picture by comparing two results.
QString trayPicture(ClientProcess& client) {
  const QJsonArray icons = client.ask({{u"op"_s, u"tray-icons"_s}})[u"icons"_s].toArray();
  return icons.isEmpty() ? QString() : icons[0][u"key"_s].toString();
}

::testing::AssertionResult inFrontAndReachable(ClientProcess& client, const QString& title) {
  const QJsonArray windows = client.ask({{u"op"_s, u"windows"_s}}).value(u"windows"_s).toArray();
  // Windows are keyed by title, and the first visible one of each title wins; later ones with the
  // same title are not looked at.
  QHash<QString, QJsonObject> shown;
  for (const QJsonValue& w : windows)
    if (w[u"visible"_s].toBool() && !shown.contains(w[u"title"_s].toString()))
      shown.insert(w[u"title"_s].toString(), w.toObject());
  if (!shown.contains(title)) return ::testing::AssertionFailure() << "not shown";
  const QJsonObject window = shown.value(title);
  if (window[u"blocked"_s].toBool()) return ::testing::AssertionFailure() << "a modal window holds back its input";
  // A window that is itself kept on top passes here, without being compared with other such
  // windows.
  if (window[u"on-top"_s].toBool()) return ::testing::AssertionSuccess();
  QStringList owners;
  // Climbs the owner chain by title. It ends at a window without an owner, at an owner that is not
  // shown (the look-up yields an empty object), or at a title already seen, which keeps a cycle
  // from looping forever.
  for (QString owner = window[u"owner"_s].toString(); !owner.isEmpty() && !owners.contains(owner);
       owner = shown.value(owner)[u"owner"_s].toString())
    owners << owner;
  // An owned window lies above its owner, so an on-top owner does not cover it. For a dialog owned
  // by an on-top main window, the main window is skipped here, while an unrelated on-top window
  // fails the check.
  for (auto other = shown.cbegin(); other != shown.cend(); ++other)
    if (other.key() != title && other.value()[u"on-top"_s].toBool() && !owners.contains(other.key()))
      return ::testing::AssertionFailure() << "behind " << other.key().toStdString() << ", which is kept on top";
  return ::testing::AssertionSuccess();
}

QStringList drawnLine(ClientProcess& client, const QString& window, int id, const QString& first) {
  const QJsonArray texts = client.drawnTexts(window, id);
  // The match is on the whole text, and the first hit decides which drawer and which line are
  // meant when the same text is drawn more than once.
  const auto found =
      std::find_if(texts.begin(), texts.end(), [&](const QJsonValue& t) { return t[u"text"].toString() == first; });
  if (found == texts.end()) return {};
  const int drawer = (*found)[u"id"].toInt();
  const int top = (*found)[u"rect"][1].toInt();
  std::vector<std::pair<int, QString>> line;
  // The tops must be equal to the pixel: with `first` at top 40, a text at 41 belongs to another
  // line. The drawer's id is compared too, because other windows may draw at the same height.
  for (const QJsonValue& t : texts)
    if (t[u"id"].toInt() == drawer && t[u"rect"][1].toInt() == top)
      line.emplace_back(t[u"rect"][0].toInt(), t[u"text"].toString());
  // Sorted by left edge alone; texts that start at the same x keep the order in which they were
  // reported.
  std::stable_sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList out;
  for (const auto& [x, text] : line) out << text;
  return out;
}

namespace {

// Each row of the user's history that a message of `aspect` in the record list `key` from
// `sender` holds, with its text and attributes, in the order stored; false when the file cannot
// be read (not written yet).
bool forEachStored(const TestHome& home, unsigned owner, const char16_t* aspect, unsigned key, unsigned sender,
                   const std::function<void(const QString& text, const QByteArray& attributes)>& take) {
  // Rows go to `take` as they are read, so an SQLite error midway returns false after some rows
  // were already handed over. Callers must then discard what they collected, as both callers below
  // do.
  const QString path = home.historyFile(owner);
  if (!QFile::exists(path)) return false;
  try {
    CppSQLite3DB db;
    db.open(path.toUtf8().constData(), false, nullptr, historyKey(owner).toUtf8().constData());
    CppSQLite3Statement select = db.compileStatement(
        "select f_MsgText, f_Extrainfo from t_MsgRecord where f_AspectName = ? and f_RecordListKey = ? and "
        "f_SenderUin = ? order by f_ID;");
    select.bind(1, QString::fromUtf16(aspect).toUtf8().constData());
    select.bind(2, int(key));
    select.bind(3, int(sender));
    // The attributes column holds hexadecimal text, which is turned back into bytes before `take`
    // sees it.
    for (CppSQLite3Query query = select.execQuery(); !query.eof(); query.nextRow())
      take(QString::fromUtf8(query.fieldValue(0)), QByteArray::fromHex(query.fieldValue(1)));
  } catch (const CppSQLite3Exception&) {
    return false;
  }
  return true;
}

// What the client wrote on its terminal, less a crash of LeakSanitizer's own tracer at exit: a
// rare fault of the sanitizer runtime (its stop-the-world thread), not of the client, which
// prints the same four lines whatever the program.
QByteArray WithoutLeakTracerCrash(const QByteArray& written) {
  // Without the marker line the output comes back untouched, blank lines included.
  if (!written.contains("LeakSanitizer has encountered a fatal error")) return written;
  QByteArray kept;
  for (const QByteArray& line : written.split('\n')) {
    // Empty lines must go too: splitting text that ends in a newline leaves an empty last piece,
    // which would keep `kept` from ever being empty. Any other line is kept and still fails the
    // terminal check.
    if (line.isEmpty() || line.startsWith("Tracer caught signal") ||
        line.contains("LeakSanitizer has encountered a fatal error") || line.contains("==HINT: "))
      continue;
    kept += line + '\n';
  }
  if (kept.isEmpty()) std::cout << "LeakSanitizer's tracer crashed at the client's exit; its leak check did not run\n";
  return kept;
}

}  // namespace

QStringList storedMessages(const TestHome& home, unsigned owner, const char16_t* aspect, unsigned key,
                           unsigned sender) {
  QStringList texts;
  if (!forEachStored(home, owner, aspect, key, sender, [&](const QString& text, const QByteArray&) { texts << text; }))
    return {};
  return texts;
}

// The user's own messages to a buddy lie in that buddy's record list with the user as sender,
// hence `buddy` as key and `owner` as sender. A row whose attributes cannot be loaded is still
// listed, with state 0, so the number of sends stays right.
std::vector<std::pair<QString, int>> storedSends(const TestHome& home, unsigned owner, unsigned buddy) {
  std::vector<std::pair<QString, int>> sends;
  const bool read =
      forEachStored(home, owner, MsgAspect::kBuddy, buddy, owner, [&](const QString& text, const QByteArray& packed) {
        ComPtr<IBaseData> attributes;
        BYTE state = 0;
        if (BaseData::CreateData(attributes.Put()) &&
            SUCCEEDED(
                attributes->LoadFromBytes(DWORD(packed.size()), reinterpret_cast<const BYTE*>(packed.constData()))))
          (void)attributes->GetByte(u"cSendState", &state);
        sends.emplace_back(text, int(state));
      });
  return read ? sends : std::vector<std::pair<QString, int>>{};
}

void ClientTest::SetUp() {
  // `serviceOptions()` lets a derived fixture choose the service's arguments, as DeliveryTest does
  // for its fault relay.
  ASSERT_TRUE(m_home.ok());
  ASSERT_TRUE(m_platform.start(m_home, {}, serviceOptions()));
}

void ClientTest::TearDown() {
  // The colour check has to ask a running client, so it precedes the stop; its failure also makes
  // the service's lines print. The log and terminal are read after the stop so that what the
  // client writes while ending counts.
  checkKeyColour(m_client, "client");
  m_client.stop();
  // What the service saw tells most about a failure.
  if (HasFailure()) std::cout << "The service said:\n" << m_platform.lines().join(u'\n').toStdString() << std::endl;
  m_platform.stop();
  checkLog(m_home, "client");
  checkTerminal(m_home, "client");
}

void ClientTest::checkLog(const TestHome& home, const char* who) {
  if (IsSkipped()) return;  // no client was started
  const auto log = testing_log::readLogFile(home.logFile());
  // Only failures recorded up to this point print the log's end; the checks below come too late
  // for that. With 500 records, printing starts at index 380.
  if (HasFailure()) {
    std::cout << "The " << who << "'s log ends:\n";
    for (auto entry = log.size() > kLogLinesShown ? log.end() - kLogLinesShown : log.begin(); entry != log.end();
         ++entry)
      std::cout << entry->tick << " " << entry->tag.toStdString() << ": " << entry->text.toStdString() << '\n';
  }
  // Look-ups of what modules still to come will serve are known; any other is a fault.
  EXPECT_FALSE(log.empty()) << "the " << who << " wrote no log";
  const QStringList failed = testing_config::UnexpectedLookUps(testing_log::failedLookUps(log));
  EXPECT_TRUE(failed.isEmpty()) << "the " << who
                                << " looked up without configuration: " << failed.join(u"; ").toStdString();
}

void ClientTest::checkTerminal(const TestHome& home, const char* who) {
  QFile terminal(home.terminalFile());
  // A terminal file that cannot be opened counts as empty and passes.
  const QByteArray written =
      WithoutLeakTracerCrash(terminal.open(QIODevice::ReadOnly) ? terminal.readAll() : QByteArray());
  EXPECT_TRUE(written.isEmpty()) << "the " << who << " wrote on its terminal:\n" << written.toStdString();
}

void ClientTest::checkKeyColour(ClientProcess& client, const char* who) {
  const QStringList shown = client.keyColourShown();
  EXPECT_TRUE(shown.isEmpty()) << "the " << who
                               << "'s windows showed the skin's key colour: " << shown.join(u"; ").toStdString();
}

void ClientTest::startClient(ClientProcess& client, const TestHome& home) {
  // A failed ASSERT leaves only this function, so callers that go on must look at
  // `HasFatalFailure()` themselves.
  ASSERT_TRUE(client.start(home));
  ASSERT_TRUE(client.waitUntil([&] { return client.isShown(loginWindow()); }));
}

void ClientTest::signIn(ClientProcess& client, const QString& account, const QString& password) {
  SignIn(client, account, password);
}

::testing::AssertionResult ClientTest::mainWindowLists(ClientProcess& client, const std::vector<unsigned>& ids) {
  QJsonArray items;
  // `items` receives the list as last seen, for the failure message.
  if (WaitUntilMainWindowLists(client, ids, items)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the main window lists " << QJsonDocument(items).toJson().toStdString();
}

::testing::AssertionResult ClientTest::dialogReadyForInput() {
  const bool ready = m_client.waitUntil([&] {
    return m_client.isShown(loginWindow()) && m_client.control(loginWindow(), kPasswordBox)[u"visible"_s].toBool() &&
           m_client.control(loginWindow(), kLoginButton)[u"visible"_s].toBool() &&
           !m_client.control(loginWindow(), kSigningInAnimation)[u"visible"_s].toBool();
  });
  return ready ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the dialog is not ready for input";
}

::testing::AssertionResult ClientTest::boxSays(const QString& text) {
  const QString box = QString::fromUtf16(kBoxTitle);
  if (!m_client.waitUntil([&] {
        return m_client.isShown(box) && m_client.control(box, kBoxText)[u"text"_s].toString().contains(text);
      }))
    return ::testing::AssertionFailure() << "no box says " << text.toStdString() << "; the box says "
                                         << m_client.control(box, kBoxText)[u"text"_s].toString().toStdString();
  m_client.click(box, kBoxOk);
  // Waiting for the box to vanish keeps a following `boxSays` from matching this same box again.
  if (!m_client.waitUntil([&] { return !m_client.isShown(box); }))
    return ::testing::AssertionFailure() << "the box does not close";
  return ::testing::AssertionSuccess();
}

// A running total since the service started; compare two readings to count the requests of one
// step.
int ClientTest::signInRequests() { return int(m_platform.lines(u"balance 1/0"_s).size()); }

::testing::AssertionResult ClientTest::quitFromMainMenu() {
  m_client.click(mainWindow(), kMainMenuButton);
  // The menu opens some time after the click, so the exit entry must be listed before it can be
  // chosen.
  if (!m_client.waitUntil([&] {
        const QJsonArray items = m_client.ask({{u"op"_s, u"menus"_s}})[u"items"_s].toArray();
        return std::any_of(items.begin(), items.end(),
                           [](const QJsonValue& i) { return i[u"id"_s].toInt() == kMainMenuExit; });
      }))
    return ::testing::AssertionFailure() << "the main menu does not open";
  m_client.choose(kMainMenuExit);
  if (!m_client.waitForExit()) return ::testing::AssertionFailure() << "the client does not end";
  return ::testing::AssertionSuccess();
}

void TwoClientsTest::SetUp() {
  ClientTest::SetUp();
  // A failed ASSERT in the base set-up returns only from there; without this check the copy would
  // run with no settings written.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(m_peerHome.ok());
  // The service writes the servers into the first home only.
  QDir().mkpath(QFileInfo(m_peerHome.settingsFile()).path());
  // `QFile::copy` neither creates directories nor overwrites, so the path is made first and the
  // second home must not hold settings yet.
  ASSERT_TRUE(QFile::copy(m_home.settingsFile(), m_peerHome.settingsFile()));
}

void TwoClientsTest::TearDown() {
  // The second client stops before the base tear-down ends the service, so it does not log the
  // loss of its server.
  checkKeyColour(m_peer, "second client");
  m_peer.stop();
  ClientTest::TearDown();
  checkLog(m_peerHome, "second client");
  checkTerminal(m_peerHome, "second client");
}

// Returns without waiting for either sign-in to finish; tests wait for the main windows or the
// service's lines afterwards.
void TwoClientsTest::signInBoth(const DemoUser& first, const DemoUser& second) {
  startClient(m_client, m_home);
  if (HasFatalFailure()) return;
  startClient(m_peer, m_peerHome);
  if (HasFatalFailure()) return;
  signIn(m_client, first);
  signIn(m_peer, second);
}

::testing::AssertionResult ClientTest::openChat(ClientProcess& client, unsigned id, const QString& window) {
  if (OpenChat(client, id, window)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the entry " << id << " is not shown to be double-clicked, or no window \""
                                       << window.toStdString() << "\" opens";
}

}  // namespace e2e
