// Connections and UDP associations through the fake SOCKS5 proxy on 127.0.0.1.
#include <gtest/gtest.h>

#include "network/net_helper.h"
#include "network/socket_factory.h"
#include "sock_test_support.h"
#include "testing/event_loop.h"
#include "testing/net/fake_socks5_proxy.h"

using namespace Qt::StringLiterals;
using testing_support::runUntil;

namespace socktest {
namespace {

// Drives proxied connections and UDP associations against a fake proxy and compares the exact
// bytes the proxy saw with the answers the sinks got. The fixture starts the proxy before each
// test, settings() describes it, and connect() runs one connection and leaves its outcome in
// connectSink. Replies and credentials have to be set on the proxy before the connection or
// association starts. This helper writes the expected and the forced messages as lists of byte
// values.
QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(char(v));
  return out;
}

class Socks5Sockets : public ::testing::Test {
 protected:
  // A fatal failure here makes the test framework skip the test body, so no test runs without a
  // listening proxy.
  void SetUp() override { ASSERT_TRUE(proxy.listen()); }

  tagProxyInfo settings(const QByteArray& user = {}, const QByteArray& password = {}) const {
    tagProxyInfo info;
    info.type = PROXY_TYPE_SOCKS5;
    info.host = "127.0.0.1";
    // Known only once the proxy listens, so settings() must not be called before SetUp has run.
    info.port = proxy.port();
    info.userName = user;
    info.password = password;
    return info;
  }

  // Connects through the proxy and waits for the connector's answer.
  void connect(const tagProxyInfo& info, const QString& host, UINT port) {
    // A failed ASSERT leaves only this method, not the test that called it, so callers still check
    // connectSink before using the stream.
    ASSERT_EQ(Network::CreateConnectTCPForProxyValidate(PROXY_TYPE_SOCKS5, connector.out()), 1);
    connector->SetProxy(info);
    connector->AddSink(&connectSink);
    tagConnectParam param;
    param.host = host;
    param.port = port;
    ASSERT_TRUE(connector->Connect(param));
    // The answer may be an error: calls rises either way, and the test decides which outcome it
    // wanted.
    ASSERT_TRUE(runUntil([&] { return connectSink.calls > 0; }));
  }

  testing_net::FakeSocks5Proxy proxy;
  Held<VConnectTCP> connector;
  ConnectSink connectSink;
};

TEST_F(Socks5Sockets, ConnectWithoutAuthenticationNamesTheHostAndCarriesBytes) {
  connect(settings(), u"example"_s, 8080);
  ASSERT_TRUE(connectSink.error.isNull()) << connectSink.error.toStdString();
  ASSERT_NE(connectSink.stream, nullptr);
  ASSERT_EQ(proxy.greetings().size(), 1u);
  // Version 5, one method offered, method 0 for no authentication. With empty credentials the
  // password method is not offered at all.
  EXPECT_EQ(proxy.greetings()[0], bytes({5, 1, 0}));
  EXPECT_TRUE(proxy.authentications().empty());
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].command, 1);
  // Type 3 is a host name: "example" is passed on as text, leaving its resolution to the proxy.
  // The next test gives a numeric address, which goes out as type 1.
  EXPECT_EQ(proxy.requests()[0].addressType, 3);
  EXPECT_EQ(proxy.requests()[0].host, "example");
  EXPECT_EQ(proxy.requests()[0].port, 8080);

  StreamSink sink;
  connectSink.stream->AddSink(&sink);
  const QByteArray hello("through the proxy");
  EXPECT_EQ(connectSink.stream->Send(reinterpret_cast<const BYTE*>(hello.constData()), int(hello.size())),
            hello.size());
  // The fake proxy sends tunnelled bytes back, so one message checks both directions of the
  // stream.
  ASSERT_TRUE(runUntil([&] { return sink.data() == hello; }));
  EXPECT_EQ(proxy.tunnelled(), hello);
}

TEST_F(Socks5Sockets, ConnectWithUserNameAndPassword) {
  proxy.requireCredentials("u", "pw");
  connect(settings("u", "pw"), u"127.0.0.1"_s, 80);
  ASSERT_TRUE(connectSink.error.isNull()) << connectSink.error.toStdString();
  EXPECT_NE(connectSink.stream, nullptr);
  // With a user name set, method 2 is the only one offered, so there is no falling back to an
  // unauthenticated connection.
  EXPECT_EQ(proxy.greetings()[0], bytes({5, 1, 2}));
  ASSERT_EQ(proxy.authentications().size(), 1u);
  // Sub-negotiation version 1, then each text after its length: 1 and 'u', 2 and 'p' 'w'.
  EXPECT_EQ(proxy.authentications()[0], bytes({1, 1, 'u', 2, 'p', 'w'}));
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].addressType, 1);
  EXPECT_EQ(proxy.requests()[0].host, "127.0.0.1");
}

TEST_F(Socks5Sockets, RefusedCredentialsAndBadRepliesReachTheSink) {
  struct Case {
    const char* name;
    QByteArray rawReply;
    QByteArray password;
  };
  // The first row fails on the password. The second has the 10 bytes of a full IPv4 reply but a
  // reply code of 1, the third is cut to 9 bytes, and the fourth is padded to 10 so that only its
  // address type, 3, sets it apart.
  const Case cases[] = {
      {"wrong password", {}, "nope"},
      {"REP general failure", bytes({5, 1, 0, 1, 127, 0, 0, 1, 0, 80}), "pw"},
      {"short reply", bytes({5, 0, 0, 1, 127, 0, 0, 1, 0}), "pw"},
      {"domain reply", bytes({5, 0, 0, 3, 1, 'x', 0, 80, 0, 0}), "pw"},
  };
  for (const Case& c : cases) {
    // A new proxy for each row keeps credentials and forced replies from carrying over.
    testing_net::FakeSocks5Proxy local;
    ASSERT_TRUE(local.listen());
    local.requireCredentials("u", "pw");
    local.setRawReply(c.rawReply);
    Held<VConnectTCP> tcp;
    ConnectSink sink;
    ASSERT_EQ(Network::CreateConnectTCPForProxyValidate(PROXY_TYPE_SOCKS5, tcp.out()), 1);
    tagProxyInfo info = settings("u", c.password);
    // settings() filled in the fixture proxy's port, so it is replaced by that of this row's
    // proxy.
    info.port = local.port();
    tcp->SetProxy(info);
    tcp->AddSink(&sink);
    tagConnectParam param;
    param.host = u"target.test"_s;
    param.port = 443;
    // Connect succeeds even in these rows, because the proxy's refusal comes later and only
    // through the sink.
    ASSERT_TRUE(tcp->Connect(param));
    ASSERT_TRUE(runUntil([&] { return sink.calls > 0; })) << c.name;
    EXPECT_EQ(sink.calls, 1) << c.name;
    EXPECT_EQ(sink.stream, nullptr) << c.name;
    // One text covers all four causes, so a caller cannot tell a wrong password from a malformed
    // reply.
    EXPECT_EQ(sink.error, u"Error: CNetSock5ConnectTCP::Connect()") << c.name;
  }
}

TEST_F(Socks5Sockets, UdpAssociationRelaysDatagramsBothWays) {
  Held<VUDPObject> udp;
  UdpSink sink;
  ASSERT_EQ(Network::CreateUDPForProxyValidate(PROXY_TYPE_SOCKS5, udp.out()), 1);
  udp->SetProxy(settings());
  udp->AddSink(&sink);
  // True only means that the association was started. Its outcome arrives through OnOpen.
  ASSERT_TRUE(udp->Open({}));
  ASSERT_TRUE(runUntil([&] { return sink.opens > 0; }));
  ASSERT_TRUE(sink.openError.isNull()) << sink.openError.toStdString();
  EXPECT_TRUE(udp->IsOpen());
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].command, 3);
  QByteArray localAddress;
  UINT localPort = 0;
  ASSERT_TRUE(udp->GetSockName(localAddress, localPort));
  // The request names the socket's own port, so the UDP socket has to be bound before the request
  // goes out.
  EXPECT_EQ(proxy.requests()[0].port, localPort);
  // The open reports the proxy's relay, where others reach this socket.
  EXPECT_EQ(sink.address, u"127.0.0.1");
  EXPECT_EQ(sink.port, proxy.relayPort());
  EXPECT_NE(sink.port, localPort);

  const QByteArray ping("ping");
  // The result counts the payload alone, 4 bytes here, without the relay header put in front of
  // it.
  EXPECT_EQ(udp->SendTo(u"127.0.0.9"_s, 5000, int(ping.size()), reinterpret_cast<const BYTE*>(ping.constData())),
            int(ping.size()));
  ASSERT_TRUE(runUntil([&] { return sink.count() == 1; }));
  ASSERT_EQ(proxy.datagrams().size(), 1u);
  EXPECT_EQ(proxy.datagrams()[0].host, u"127.0.0.9");
  EXPECT_EQ(proxy.datagrams()[0].port, 5000);
  EXPECT_TRUE(sink.datagrams[0].error.isNull());
  // The echo comes in from the relay, yet the sink sees the address and port from the relay
  // header.
  EXPECT_EQ(sink.datagrams[0].address, u"127.0.0.9");
  EXPECT_EQ(sink.datagrams[0].port, 5000u);
  EXPECT_EQ(sink.datagrams[0].data, ping);

  // A fragment reaches the sinks as an empty datagram from 0.0.0.0.
  proxy.sendRawFromRelay(bytes({0, 0, 1, 1, 127, 0, 0, 9, 0x13, 0x88, 'x', 'y'}));
  ASSERT_TRUE(runUntil([&] { return sink.count() == 2; }));
  EXPECT_EQ(sink.datagrams[1].address, u"0.0.0.0");
  EXPECT_EQ(sink.datagrams[1].port, 0u);
  EXPECT_TRUE(sink.datagrams[1].data.isEmpty());

  // A datagram that would not fit the relay buffer is refused without sending.
  const QByteArray big(8183, 'b');
  // With the 10-byte IPv4 relay header, 8183 bytes would make a packet of 8193. The refusal shows
  // as a result of 0.
  EXPECT_EQ(udp->SendTo(u"127.0.0.9"_s, 5000, int(big.size()), reinterpret_cast<const BYTE*>(big.constData())), 0);

  // Closed, the association is not opened again.
  udp->Close();
  EXPECT_FALSE(udp->Open({}));
}

TEST_F(Socks5Sockets, UdpAssociationRefusedByTheProxyReportsTheOpenError) {
  // A complete 10-byte reply whose code is 7, so the refusal itself is tested and not a malformed
  // message.
  proxy.setRawReply(bytes({5, 7, 0, 1, 0, 0, 0, 0, 0, 0}));
  Held<VUDPObject> udp;
  UdpSink sink;
  ASSERT_EQ(Network::CreateUDPForProxyValidate(PROXY_TYPE_SOCKS5, udp.out()), 1);
  udp->SetProxy(settings());
  udp->AddSink(&sink);
  ASSERT_TRUE(udp->Open({}));
  ASSERT_TRUE(runUntil([&] { return sink.opens > 0; }));
  EXPECT_EQ(sink.openError, u"Connect Proxy Error\r\n");
  EXPECT_FALSE(udp->IsOpen());
}

}  // namespace
}  // namespace socktest
