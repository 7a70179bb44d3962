#include "client_fixture.h"

#include <algorithm>
#include <iostream>

#include <QJsonDocument>

#include "testing/log_reader.h"
#include "testing/unserved_services.h"

using namespace Qt::StringLiterals;

namespace e2e {

namespace {

// A failed test shows the last records of the client's log.
constexpr std::size_t kLogLinesShown = 120;

}  // namespace

void ClientTest::SetUp() {
  ASSERT_TRUE(m_home.ok());
  ASSERT_TRUE(m_platform.start(m_home));
}

void ClientTest::TearDown() {
  m_client.stop();
  // What the service saw tells most about a failure.
  if (HasFailure()) std::cout << "The service said:\n" << m_platform.lines().join(u'\n').toStdString() << std::endl;
  m_platform.stop();
  const auto log = testing_log::readLogFile(m_home.logFile());
  if (HasFailure()) {
    std::cout << "The client's log ends:\n";
    for (auto entry = log.size() > kLogLinesShown ? log.end() - kLogLinesShown : log.begin(); entry != log.end();
         ++entry)
      std::cout << entry->tick << " " << entry->tag.toStdString() << ": " << entry->text.toStdString() << '\n';
  }
  // Look-ups of what modules still to come will serve are known; any other is a fault.
  EXPECT_FALSE(log.empty()) << "the client wrote no log";
  const QStringList failed = testing_config::UnexpectedLookUps(testing_log::failedLookUps(log));
  EXPECT_TRUE(failed.isEmpty()) << "looked up without configuration: " << failed.join(u"; ").toStdString();
}

void ClientTest::startClient() {
  ASSERT_TRUE(m_client.start(m_home));
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(loginWindow()); }));
}

void ClientTest::signIn(const QString& account, const QString& password) {
  m_client.type(loginWindow(), kAccountBox, account);
  m_client.type(loginWindow(), kPasswordBox, password);
  m_client.press(loginWindow(), kPasswordBox, u"Return"_s);
}

::testing::AssertionResult ClientTest::mainWindowLists(const std::vector<unsigned>& ids) {
  QJsonArray items;
  const bool listed = m_client.waitUntil([&] {
    if (!m_client.isShown(mainWindow())) return false;
    items = m_client.listItems();
    for (unsigned id : ids) {
      const bool found = std::any_of(items.begin(), items.end(), [id](const QJsonValue& item) {
        return item[u"id"_s].toInteger() == qint64(id) && !item[u"text"_s].toString().isEmpty();
      });
      if (!found) return false;
    }
    return true;
  });
  if (listed) return ::testing::AssertionSuccess();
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
  if (!m_client.waitUntil([&] { return !m_client.isShown(box); }))
    return ::testing::AssertionFailure() << "the box does not close";
  return ::testing::AssertionSuccess();
}

int ClientTest::signInRequests() { return int(m_platform.lines(u"balance 1/0"_s).size()); }

::testing::AssertionResult ClientTest::quitFromMainMenu() {
  m_client.click(mainWindow(), kMainMenuButton);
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

}  // namespace e2e
