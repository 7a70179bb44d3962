// The local platform service's files: the demo data, and the client settings it reads and
// writes.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include "platform_data.h"
#include "service_settings.h"

using namespace Qt::StringLiterals;

namespace platform_service {
namespace {

bool writeFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

TEST(ServiceSettings, WrittenSettingsReadBackAndOnlyLoopbackIsServed) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"zv/netcfg.tdc"_s);
  ASSERT_TRUE(
      WriteClientSettings(path, {4100, 4200, R"(key "text" \ 262)", 4300, u"/certs/test-ca.pem"_s, 4400, 4500}));
  QString error;
  const auto read = ReadServiceSettings(path, &error);
  ASSERT_TRUE(read) << error.toStdString();
  EXPECT_EQ(read->balancePort, 4100);
  EXPECT_EQ(read->sessionPort, 4200);
  EXPECT_EQ(read->keyText, QByteArray(R"(key "text" \ 262)"));
  // The file says who wrote it, so that a later run may replace it.
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readLine().contains("local platform service"));
  // Both relay servers of the peer connections are the service's, and so are the stock servers.
  const QByteArray rest = written.readAll();
  for (const char* entry :
       {R"("LONGCONN_SERVER_TCPRELAYSERVER1"=str:"127.0.0.1")", R"("LONGCONN_SERVER_TCPRELAYSERVER2PORT"=word:"4300")",
        R"("StockMarketIP"=str:"127.0.0.1")", R"("StockMarketPort"=word:"4400")", R"("StockRebuildIP"=str:"127.0.0.1")",
        R"("StockRebuildPort"=word:"4500")",
        // The upgrade program trusts the certificate authority of the service's https server.
        R"("UPGRADE_CA_FILE"=str:"/certs/test-ca.pem")"})
    EXPECT_TRUE(rest.contains(entry)) << entry;

  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {R"({"NET_LOGIN_IP_0"=str:"10.0.0.7","NET_LOGIN_PORT_0"=word:"4000"})", false},
      {R"({"IM_SESSION_IP_0"=str:"localhost"})", false},
      {"not settings", false},
      {R"({"NET_LOGIN_IP_0"=str:"127.0.0.1"})", true},  // a port of the system's choice
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(writeFile(path, c.text));
    error.clear();
    EXPECT_EQ(ReadServiceSettings(path, &error).has_value(), c.ok) << c.text;
    EXPECT_EQ(error.isEmpty(), c.ok) << c.text;
  }
}

TEST(PlatformData, DemoPlatformLoadsAndBrokenAccountsAreRefused) {
  QString error;
  const auto demo = LoadPlatformData(QStringLiteral(ZV_DEMO_PLATFORM), &error);
  ASSERT_TRUE(demo) << error.toStdString();
  const Account* alice = demo->byAccount(u"alice"_s);
  ASSERT_TRUE(alice);
  EXPECT_EQ(alice->digest, QCryptographicHash::hash("alice123", QCryptographicHash::Md5));
  ASSERT_EQ(demo->groupsOf(alice->uin).size(), 1u);
  const Group& group = *demo->groupsOf(alice->uin)[0];
  EXPECT_FALSE(group.rooms.empty());
  // The owner lists the group under the created groups, the members under the joined ones.
  ASSERT_TRUE(demo->byAccount(u"bob"_s));
  EXPECT_EQ(demo->channelOf(group, alice->uin), 1u);
  EXPECT_EQ(demo->channelOf(group, demo->byAccount(u"bob"_s)->uin), 2u);
  EXPECT_EQ(demo->discussionsOf(alice->uin).size(), 1u);
  // Alice's own stocks are stocks of the servers' reference list.
  ASSERT_FALSE(alice->ownStocks.empty());
  for (const OwnStock& own : alice->ownStocks)
    EXPECT_TRUE(std::any_of(demo->stocks.begin(), demo->stocks.end(), [&](const DemoStock& s) {
      return s.marketType == own.marketType && s.code == own.code;
    })) << own.code.toStdString();
  // The client sends at most 32 bytes of the password in code page 936.
  EXPECT_EQ(PasswordDigest(QString(40, u'x')), QCryptographicHash::hash(QByteArray(32, 'x'), QCryptographicHash::Md5));
  EXPECT_EQ(PasswordDigest(u"密码"_s), QCryptographicHash::hash("\xC3\xDC\xC2\xEB", QCryptographicHash::Md5));

  QTemporaryDir dir;
  const QString path = dir.filePath(u"platform.json"_s);
  const char* broken[] = {
      R"({"accounts": [{"account": "a", "uin": 1}, {"account": "b", "uin": 1}]})",
      R"({"accounts": [{"account": "a", "uin": 1}, {"account": " A ", "uin": 2}]})",
      R"({"accounts": [{"uin": 3}]})",
      R"({"accounts": [{"account": "a"}]})",
      R"({"accounts": [{"account": "a", "uin": 1, "gender": 3}]})",
      R"({"accounts": [{"account": "a", "uin": 1, "birthday": "1990-02-30"}]})",
      R"({"accounts": [{"account": "a", "uin": 1, "birthday": "25.3.1990"}]})",
      "[not an object]",
  };
  for (const char* text : broken) {
    ASSERT_TRUE(writeFile(path, text));
    error.clear();
    EXPECT_FALSE(LoadPlatformData(path, &error)) << text;
    EXPECT_FALSE(error.isEmpty()) << text;
  }
}

}  // namespace
}  // namespace platform_service
