// Tunnels through the fake HTTP proxy on 127.0.0.1: no authentication, Basic, NTLM, the
// credential prompt, and the failures that reach the connector's sinks.
#include <gtest/gtest.h>

#include "network/net_helper.h"
#include "network/proxy_credentials.h"
#include "network/socket_factory.h"
#include "sock_test_support.h"
#include "testing/event_loop.h"
#include "testing/net/fake_http_proxy.h"

using namespace Qt::StringLiterals;
using testing_net::FakeHttpProxy;
using testing_support::runUntil;

namespace socktest {
namespace {

struct ScriptedPrompt : IProxyCredentialPrompt {
  int asked = 0;
  QByteArray answerUser;
  QByteArray answerPassword;
  bool AskProxyCredentials(const QByteArray&, WORD, QByteArray& userName, QByteArray& password) override {
    ++asked;
    userName = answerUser;
    password = answerPassword;
    return !answerUser.isEmpty();
  }
};

class HttpProxySockets : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(proxy.listen()); }
  void TearDown() override { Network::SetProxyCredentialPrompt(nullptr); }

  tagProxyInfo settings(const QByteArray& user = {}, const QByteArray& password = {},
                        const QByteArray& domain = {}) const {
    tagProxyInfo info;
    info.type = PROXY_TYPE_HTTP;
    info.host = "127.0.0.1";
    info.port = proxy.port();
    info.userName = user;
    info.password = password;
    info.domain = domain;
    return info;
  }

  // Opens a tunnel to target.test:443 and waits for the connector's answer.
  void connect(const tagProxyInfo& info) {
    ASSERT_EQ(Network::CreateConnectTCPForProxyValidate(PROXY_TYPE_HTTP, connector.out()), 1);
    connector->SetProxy(info);
    connector->AddSink(&connectSink);
    tagConnectParam param;
    param.host = u"target.test"_s;
    param.port = 443;
    ASSERT_TRUE(connector->Connect(param));
    ASSERT_TRUE(runUntil([&] { return connectSink.calls > 0; }));
  }

  // The tunnel echoes what it is sent.
  void expectEcho() {
    ASSERT_NE(connectSink.stream, nullptr);
    StreamSink sink;
    connectSink.stream->AddSink(&sink);
    const QByteArray hello("inside the tunnel");
    connectSink.stream->Send(reinterpret_cast<const BYTE*>(hello.constData()), int(hello.size()));
    ASSERT_TRUE(runUntil([&] { return sink.data() == hello; }));
    connectSink.stream->RemoveSink(&sink);
  }

  FakeHttpProxy proxy;
  Held<VConnectTCP> connector;
  ConnectSink connectSink;
};

TEST_F(HttpProxySockets, TunnelWithoutAuthentication) {
  connect(settings());
  ASSERT_TRUE(connectSink.error.isNull()) << connectSink.error.toStdString();
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_TRUE(proxy.requests()[0].header.startsWith("CONNECT target.test:443 HTTP/1.1\r\n"));
  EXPECT_FALSE(proxy.requests()[0].header.contains("Proxy-Authorization"));
  expectEcho();
}

TEST_F(HttpProxySockets, BasicAfterTheFirstRefusal) {
  proxy.requireAuth(FakeHttpProxy::Auth::Basic, u"alice"_s, u"s3cret"_s);
  connect(settings("alice", "s3cret"));
  ASSERT_TRUE(connectSink.error.isNull()) << connectSink.error.toStdString();
  ASSERT_EQ(proxy.requests().size(), 2u);
  EXPECT_EQ(proxy.connections(), 2);
  EXPECT_TRUE(proxy.requests()[1].header.contains("\r\nProxy-Authorization: Basic YWxpY2U6czNjcmV0\r\n"));
  expectEcho();
}

TEST_F(HttpProxySockets, NtlmOnTheThirdConnectionIsVerifiedByTheProxy) {
  proxy.requireAuth(FakeHttpProxy::Auth::Ntlm, u"bob"_s, u"pa55word"_s, u"CORP"_s);
  connect(settings("bob", "pa55word", "CORP"));
  ASSERT_TRUE(connectSink.error.isNull()) << connectSink.error.toStdString();
  EXPECT_EQ(proxy.ntlmVerified(), 1);
  EXPECT_EQ(proxy.connections(), 3);
  ASSERT_EQ(proxy.requests().size(), 4u);  // none, Basic, negotiate, authenticate
  EXPECT_EQ(proxy.requests()[2].connection, proxy.requests()[3].connection);
  EXPECT_TRUE(proxy.requests()[2].header.contains("\r\nHost: target.test:443\r\nProxy-Authorization: NTLM "));
  expectEcho();
}

// Adds a stream sink as soon as the stream is handed out, before any byte can arrive.
struct AttachingConnectSink : ConnectSink {
  StreamSink* attach = nullptr;
  void OnConnect(LPCWSTR e, VTCPSocket* s) override {
    ConnectSink::OnConnect(e, s);
    if (s) s->AddSink(attach);
  }
};

TEST_F(HttpProxySockets, BytesAfterASplitReplyHeaderBelongToTheStream) {
  proxy.setSplitSuccess("first bytes of the far side");
  StreamSink sink;
  AttachingConnectSink attaching;
  attaching.attach = &sink;
  ASSERT_EQ(Network::CreateConnectTCPForProxyValidate(PROXY_TYPE_HTTP, connector.out()), 1);
  connector->SetProxy(settings());
  connector->AddSink(&attaching);
  tagConnectParam param;
  param.host = u"target.test"_s;
  param.port = 443;
  ASSERT_TRUE(connector->Connect(param));
  ASSERT_TRUE(runUntil([&] { return attaching.calls > 0; }));
  ASSERT_TRUE(attaching.error.isNull()) << attaching.error.toStdString();
  ASSERT_TRUE(runUntil([&] { return sink.data().size() >= 27; }));
  EXPECT_EQ(sink.data(), "first bytes of the far side");
}

TEST_F(HttpProxySockets, FailuresReachTheSinkWithTheResultCode) {
  struct Case {
    const char* name;
    FakeHttpProxy::Auth auth;
    QByteArray rawReply;
    QByteArray password;
    QString error;
  };
  const Case cases[] = {
      {"wrong Basic password", FakeHttpProxy::Auth::Basic, {}, "wrong", u"OnHttpProxyResult Error,result=-2"_s},
      {"bad gateway",
       FakeHttpProxy::Auth::None,
       "HTTP/1.1 502 Bad Gateway\r\n\r\n",
       {},
       u"OnHttpProxyResult Error,result=-100"_s},
      {"not HTTP", FakeHttpProxy::Auth::None, "SSH-2.0-nonsense\r\n\r\n", {}, u"OnHttpProxyResult Error,result=-100"_s},
  };
  for (const Case& c : cases) {
    FakeHttpProxy local;
    ASSERT_TRUE(local.listen());
    local.requireAuth(c.auth, u"alice"_s, u"s3cret"_s);
    local.setRawReply(c.rawReply);
    Held<VConnectTCP> tcp;
    ConnectSink sink;
    ASSERT_EQ(Network::CreateConnectTCPForProxyValidate(PROXY_TYPE_HTTP, tcp.out()), 1);
    tagProxyInfo info = settings(c.password.isEmpty() ? QByteArray() : "alice", c.password);
    info.port = local.port();
    tcp->SetProxy(info);
    tcp->AddSink(&sink);
    tagConnectParam param;
    param.host = u"target.test"_s;
    param.port = 443;
    ASSERT_TRUE(tcp->Connect(param)) << c.name;
    ASSERT_TRUE(runUntil([&] { return sink.calls > 0; })) << c.name;
    EXPECT_EQ(sink.calls, 1) << c.name;
    EXPECT_EQ(sink.stream, nullptr) << c.name;
    EXPECT_EQ(sink.error, c.error) << c.name;
  }
}

TEST_F(HttpProxySockets, UnreachableProxyFailsAtOnceAndTellsTheSink) {
  tagProxyInfo info = settings();
  info.host = "no-such-proxy.invalid";
  ASSERT_EQ(Network::CreateConnectTCPForProxyValidate(PROXY_TYPE_HTTP, connector.out()), 1);
  connector->SetProxy(info);
  connector->AddSink(&connectSink);
  tagConnectParam param;
  param.host = u"target.test"_s;
  param.port = 443;
  EXPECT_FALSE(connector->Connect(param));
  EXPECT_EQ(connectSink.calls, 1);
  EXPECT_EQ(connectSink.error, u"OnHttpProxyResult Error,result=-1");
}

TEST_F(HttpProxySockets, RefusalAsksThePromptWhenTheSettingsAllowIt) {
  proxy.requireAuth(FakeHttpProxy::Auth::Basic, u"alice"_s, u"s3cret"_s);
  ScriptedPrompt prompt;
  prompt.answerUser = "alice";
  prompt.answerPassword = "s3cret";
  Network::SetProxyCredentialPrompt(&prompt);
  tagProxyInfo info = settings();
  info.credentialDialog = 1;
  connect(info);
  ASSERT_TRUE(connectSink.error.isNull()) << connectSink.error.toStdString();
  EXPECT_EQ(prompt.asked, 1);
  expectEcho();
}

TEST_F(HttpProxySockets, WithoutAPromptTheRefusalReachesTheSink) {
  proxy.requireAuth(FakeHttpProxy::Auth::Basic, u"alice"_s, u"s3cret"_s);
  tagProxyInfo info = settings();
  info.credentialDialog = 1;
  connect(info);
  EXPECT_EQ(connectSink.error, u"OnHttpProxyResult Error,result=-2");
}

}  // namespace
}  // namespace socktest
