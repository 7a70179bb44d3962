// A signed-in client in use: a message from a buddy arrives, flashes in the buddy list and is
// kept in the account's history; a server that closes the connection is told to the user.
#include <QCryptographicHash>

#include "client_fixture.h"
#include "storage/sqlite.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

// The history database's key, as the client derives it for a user.
QString historyKey(unsigned uin) {
  const QString base = u"5A3C9E21-7B4D-4F6A-8C2E-D19B0F7A6E35"_s;
  const QString hex = QString::number(uin, 16).toUpper().right(12);
  return base.left(36 - hex.size()) + hex;
}

// The texts of the messages the history keeps from `sender`.
QStringList storedMessages(const QString& path, unsigned uin, unsigned sender) {
  if (!QFile::exists(path)) return {};
  QStringList texts;
  try {
    CppSQLite3DB db;
    db.open(path.toUtf8().constData(), false, nullptr, historyKey(uin).toUtf8().constData());
    CppSQLite3Query query = db.execQuery(
        QByteArray("select f_MsgText from t_MsgRecord where f_SenderUin = " + QByteArray::number(sender)).constData());
    for (; !query.eof(); query.nextRow()) texts.append(QString::fromUtf8(query.fieldValue(0)));
  } catch (const CppSQLite3Exception&) {
    return {};  // not written yet
  }
  return texts;
}

TEST_F(ClientTest, BuddysMessageArrivesFlashesAndIsKept) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  const QString text = u"Shall we buy at the open? 开盘买入"_s;
  m_platform.send(u"message %1 %2 %3"_s.arg(kBob.uin).arg(kAlice.uin).arg(text));
  ASSERT_TRUE(m_platform.waitForLine(u"message 10002 10001"_s));
  EXPECT_TRUE(m_client.waitUntil([&] {
    const QJsonArray items = m_client.listItems();
    return std::any_of(items.begin(), items.end(), [](const QJsonValue& i) {
      return i[u"id"_s].toInteger() == kBob.uin && i[u"flash"_s].toInt() != 0;
    });
  })) << "Bob's entry does not flash";
  EXPECT_TRUE(m_client.waitUntil([&] {
    return storedMessages(m_home.historyFile(kAlice.uin), kAlice.uin, kBob.uin).contains(text);
  })) << "the history keeps "
      << storedMessages(m_home.historyFile(kAlice.uin), kAlice.uin, kBob.uin).join(u"|"_s).toStdString();
}

TEST_F(ClientTest, GroupAndDiscussionMessagesFlashTheirRows) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kDemoGroup, kDemoDiscussion}));
  for (const auto& [kind, id] : {std::pair{u"group"_s, kDemoGroup}, std::pair{u"discussion"_s, kDemoDiscussion}}) {
    m_platform.send(u"%1 %2 %3 Buy at the open?"_s.arg(kind).arg(kBob.uin).arg(id));
    ASSERT_TRUE(m_platform.waitForLine(u"%1 %2 %3"_s.arg(kind).arg(kBob.uin).arg(id)));
    EXPECT_TRUE(m_client.waitUntil([&, id = id] {
      const QJsonArray items = m_client.listItems();
      return std::any_of(items.begin(), items.end(), [id](const QJsonValue& i) {
        return i[u"id"_s].toInteger() == id && i[u"flash"_s].toInt() != 0;
      });
    })) << kind.toStdString()
        << " row does not flash";
  }
}

TEST_F(ClientTest, ServerClosingTheConnectionIsTold) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  m_platform.send(u"drop"_s);
  EXPECT_TRUE(boxSays(u"连接"_s));
}

}  // namespace
}  // namespace e2e
