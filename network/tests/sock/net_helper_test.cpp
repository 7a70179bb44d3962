// Address conversion, URL splitting, local-address choice and the environment's proxy.
#include <gtest/gtest.h>

#include <cerrno>

#include "network/net_helper.h"
#include "sock/net_log.h"

using namespace Qt::StringLiterals;
using namespace UtilNetWorkHelper;

namespace {

TEST(NetHelper, AddressTextRoundTripsInNetworkOrder) {
  EXPECT_EQ(StringToIP(u"1.2.3.4"_s), 0x04030201u);
  EXPECT_EQ(IPToString(0x04030201u), u"1.2.3.4");
  EXPECT_EQ(IPToString(StringToIP(u"192.168.10.254"_s)), u"192.168.10.254");
  EXPECT_EQ(StringToIP(u"example.com"_s), 0xFFFFFFFFu);
  EXPECT_EQ(StringToIP(u""_s), 0xFFFFFFFFu);
  EXPECT_EQ(StringToIP(u"1.2.3.4.5"_s), 0xFFFFFFFFu);
}

TEST(NetHelper, ParseUrlTable) {
  struct Case {
    QString url;
    int ok;
    DWORD scheme;
    QString host;
    QString path;
    WORD port;
  } cases[] = {
      {u"http://www.example.com/a/b.html?x=1"_s, 1, 3, u"www.example.com"_s, u"/a/b.html?x=1"_s, 80},
      {u"https://secure.example.com"_s, 1, 4, u"secure.example.com"_s, u"/"_s, 443},
      {u"http://h:8080/p"_s, 1, 3, u"h"_s, u"/p"_s, 8080},
      {u"ftp://files.example.com/x"_s, 1, 1, u"files.example.com"_s, u"/x"_s, 21},
      {u"no url at all"_s, 0, 0xFFFFFFFF, {}, {}, 0},
      {u""_s, 0, 0xFFFFFFFF, {}, {}, 0},
  };
  for (const auto& c : cases) {
    DWORD scheme = 0;
    QString host;
    QString path;
    WORD port = 0;
    EXPECT_EQ(ParseURL(c.url, scheme, host, path, port), c.ok) << c.url.toStdString();
    EXPECT_EQ(scheme, c.scheme) << c.url.toStdString();
    if (!c.ok) continue;
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(port, c.port);
  }
}

class LocalAddresses : public ::testing::Test {
 protected:
  void TearDown() override {
    SetLocalAddresses({});
    SetWanIP(0);
  }
};

TEST_F(LocalAddresses, ChoiceFollowsTheWanAddress) {
  SetLocalAddresses({u"169.254.1.1"_s, u"127.0.0.2"_s, u"127.0.0.3"_s});
  DWORD ip = 0;
  EXPECT_EQ(IsLocalInLan(), 1);  // WAN not set
  EXPECT_EQ(GetLocalIP(&ip, 0), u"127.0.0.2");
  EXPECT_EQ(ip, StringToIP(u"127.0.0.2"_s));

  SetWanIP(StringToIP(u"127.0.0.3"_s));
  EXPECT_EQ(IsLocalInLan(), 0);
  EXPECT_EQ(GetLocalIP(nullptr, 0), u"127.0.0.3");
  EXPECT_EQ(GetLocalIP(nullptr, 1), u"127.0.0.2");

  SetWanIP(StringToIP(u"127.0.0.9"_s));
  EXPECT_EQ(IsLocalInLan(), 1);
  EXPECT_EQ(GetLocalIP(nullptr, 0), u"127.0.0.2");  // the fallback

  SetLocalAddresses({u"169.254.0.5"_s, u"0.0.0.0"_s});
  EXPECT_EQ(GetLocalIP(&ip, 1), u""_s);
  EXPECT_EQ(ip, 0u);
}

class EnvironmentProxy : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
      qunsetenv(name);
  }
};

TEST_F(EnvironmentProxy, ReadsHttpThenAllProxy) {
  tagProxyInfo proxy;
  proxy.host = "untouched";
  EXPECT_EQ(GetIEProxySetting(proxy), 0);
  EXPECT_EQ(proxy.host, "untouched");

  qputenv("all_proxy", "socks5://s.example:1080");
  ASSERT_EQ(GetIEProxySetting(proxy), 1);
  EXPECT_EQ(proxy.type, PROXY_TYPE_SOCKS5);
  EXPECT_EQ(proxy.host, "s.example");
  EXPECT_EQ(proxy.port, 1080);

  qputenv("http_proxy", "http://alice:s%40cret@h.example:3128/");
  ASSERT_EQ(GetIEProxySetting(proxy), 1);
  EXPECT_EQ(proxy.type, PROXY_TYPE_HTTP);
  EXPECT_EQ(proxy.host, "h.example");
  EXPECT_EQ(proxy.port, 3128);
  EXPECT_EQ(proxy.userName, "alice");
  EXPECT_EQ(proxy.password, "s@cret");
  EXPECT_EQ(proxy.domain, "");

  qputenv("no_proxy", "*");
  EXPECT_EQ(GetIEProxySetting(proxy), 0);
}

TEST_F(EnvironmentProxy, SkipsProxyKindsItCannotSpeak) {
  qputenv("http_proxy", "https://h.example:443");
  qputenv("all_proxy", "h2.example:8080");  // no scheme: HTTP
  tagProxyInfo proxy;
  ASSERT_EQ(GetIEProxySetting(proxy), 1);
  EXPECT_EQ(proxy.type, PROXY_TYPE_HTTP);
  EXPECT_EQ(proxy.host, "h2.example");
  EXPECT_EQ(proxy.port, 8080);
}

TEST(NetHelper, ErrorTextsCarryTheErrnoAndItsMessage) {
  EXPECT_EQ(netsock::WithErrorMessage(u"Error: receive(), errcode is %1"_s.arg(ECONNRESET), ECONNRESET),
            u"Error: receive(), errcode is %1,ErrorMsg:Connection reset by peer"_s.arg(ECONNRESET));
  EXPECT_EQ(netsock::WithErrorMessage(u"x"_s, 99999), u"x");
}

}  // namespace
