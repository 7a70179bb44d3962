// The proxy validator against the fake proxies on 127.0.0.1: a test that connects, one that
// fails, refused settings, and callers that join a running test.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <QByteArray>

#include "interfaces/callback_sinks.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "sundrix/proxy_validator.h"
#include "testing/event_loop.h"
#include "testing/net/fake_http_proxy.h"
#include "testing/net/fake_socks5_proxy.h"
#include "testing/stubs/recording_sink.h"

using namespace Qt::StringLiterals;
using testing_support::runUntil;

namespace {

// Ports of the target address behind the proxies, not of the fake proxies, which listen on
// http.port() and socks.port(). They come back in what the proxies are asked for, as in "CONNECT
// proxytest.example:80".
constexpr WORD kHttpTestPort = 80;
constexpr WORD kSocksTestPort = 443;
// Cleared for each test, so that a proxy set on the machine running the tests cannot decide the
// outcome of the cases with kind 5, which read the environment.
const char* const kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"};

using testing_stubs::RecordingSink;

// A sink that also checks that every outcome comes without data.
ComPtr<RecordingSink> NewSink() {
  auto sink = RecordingSink::Make();
  // The callback lives inside the sink, so it holds the raw pointer: a ComPtr here would make the
  // sink own itself, leak it and spoil the RefCount() check in the refusal test.
  sink->onResult = [raw = sink.get()] { EXPECT_EQ(raw->results.back().data, nullptr); };
  return sink;
}

// A negative kind leaves cProxy_Type out altogether, and an empty user or password is left out
// too. The creation check is an EXPECT because ASSERT macros cannot be used in a function that
// returns a value.
ComPtr<IBaseData> Settings(int kind, WORD port, const QString& user = {}, const QString& password = {}) {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  if (kind >= 0) data->SetByte(u"cProxy_Type", BYTE(kind));
  data->SetWord(u"wProxy_Port", port);
  data->SetStr(u"strProxy_Addr", u"127.0.0.1");
  if (!user.isEmpty()) data->SetStr(u"strProxy_UserName", BaseData::Wide(user));
  if (!password.isEmpty()) data->SetStr(u"strProxy_Password", BaseData::Wide(password));
  return data;
}

// Puts the target addresses into the "platform" configuration. A port of 0 makes that kind's
// target unusable, which the refusal test relies on. A failed ASSERT leaves only this helper, not
// the test that called it.
void SetTestAddresses(WORD httpPort, WORD socksPort) {
  ComPtr<IBaseData> platform;
  ASSERT_TRUE(BaseData::CreateData(platform.Put()));
  platform->SetStr(u"PROXYTEST_HTTPADDR", u"proxytest.example");
  platform->SetWord(u"PROXYTEST_HTTPPORT", httpPort);
  platform->SetStr(u"PROXYTEST_SOCKS5ADDR", u"proxytest.example");
  platform->SetWord(u"PROXYTEST_SOCKS5PORT", socksPort);
  ASSERT_TRUE(SUCCEEDED(BaseConfig::SetConfigData(u"platform"_s, platform.get(), 0)));
}

class ProxyValidatorTest : public ::testing::Test {
 protected:
  // The old values are saved before they are unset, and only for variables that were set, so that
  // TearDown can tell an empty variable from a missing one.
  void SetUp() override {
    for (const char* name : kProxyVariables) {
      if (qEnvironmentVariableIsSet(name)) saved[name] = qgetenv(name);
      qunsetenv(name);
    }
    SetTestAddresses(kHttpTestPort, kSocksTestPort);
    ASSERT_TRUE(http.listen());
    ASSERT_TRUE(socks.listen());
  }
  void TearDown() override {
    // Unsetting everything first also removes what a test set itself, such as http_proxy, when
    // there is no saved value to overwrite it.
    for (const char* name : kProxyVariables) qunsetenv(name);
    for (const auto& [name, value] : saved) qputenv(name.c_str(), value);
  }

  std::map<std::string, QByteArray> saved;
  testing_net::FakeHttpProxy http;
  testing_net::FakeSocks5Proxy socks;
  // Declared last and so destroyed first, while the fake proxies it may still be connected to
  // exist.
  CProxyValidator validator;
};

TEST_F(ProxyValidatorTest, ConnectsThroughEachProxyKindToItsTestAddress) {
  // Both proxies demand credentials, so a success also shows that the user name and password from
  // the settings reach them.
  socks.requireCredentials("trader", "s3cret");
  http.requireAuth(testing_net::FakeHttpProxy::Auth::Basic, u"trader"_s, u"s3cret"_s);
  struct Case {
    int kind;
    WORD port;
  } const cases[] = {{PROXY_TYPE_HTTP, http.port()}, {PROXY_TYPE_SOCKS5, socks.port()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto sink = NewSink();
    ASSERT_EQ(validator.TestProxy(Settings(c.kind, c.port, u"trader"_s, u"s3cret"_s).get(), sink.get()), 1);
    // The return value 1 only says that the test has started. The outcome comes through the event
    // loop, so the validator still has to be busy here.
    EXPECT_TRUE(validator.IsTesting());
    ASSERT_TRUE(runUntil([&] { return !sink->codes.empty(); }));
    // In these tests -2 is a working proxy, -3 a failed test and -6 a validator that went away.
    // Comparing the whole vector also catches a second call.
    EXPECT_EQ(sink->codes, std::vector<LONG>{-2});
    EXPECT_FALSE(validator.IsTesting());
  }
  // The number of HTTP requests is left open and the last one is checked, since authentication may
  // take more than one. The SOCKS5 proxy has to see exactly one.
  ASSERT_FALSE(http.requests().empty());
  EXPECT_TRUE(http.requests().back().header.startsWith("CONNECT proxytest.example:80 "));
  ASSERT_EQ(socks.requests().size(), 1u);
  EXPECT_EQ(socks.requests()[0].host, "proxytest.example");
  EXPECT_EQ(socks.requests()[0].port, kSocksTestPort);
}

TEST_F(ProxyValidatorTest, FailedConnectionsReportFailure) {
  socks.requireCredentials("trader", "s3cret");
  // The proxy is reachable but answers CONNECT with a refusal, so a mere TCP connection must not
  // count as success.
  http.setRawReply("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
  WORD closedPort = 0;
  {
    // Listening briefly yields a port number that was free a moment ago. Once the proxy leaves
    // this scope, nobody answers there.
    testing_net::FakeHttpProxy gone;
    ASSERT_TRUE(gone.listen());
    closedPort = gone.port();
  }
  struct Case {
    const char* name;
    ComPtr<IBaseData> settings;
  } const cases[] = {
      {"wrong SOCKS5 password", Settings(PROXY_TYPE_SOCKS5, socks.port(), u"trader"_s, u"guess"_s)},
      {"HTTP proxy refuses", Settings(PROXY_TYPE_HTTP, http.port())},
      {"nobody listens", Settings(PROXY_TYPE_HTTP, closedPort)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sink = NewSink();
    // The cases share one validator, so each start also shows that the failure before it left the
    // validator free.
    ASSERT_EQ(validator.TestProxy(c.settings.get(), sink.get()), 1);
    ASSERT_TRUE(runUntil([&] { return !sink->codes.empty(); }));
    EXPECT_EQ(sink->codes, std::vector<LONG>{-3});
    EXPECT_FALSE(validator.IsTesting());
  }
}

TEST_F(ProxyValidatorTest, RefusedSettingsNeitherKeepNorCallTheCallBack) {
  // One sink serves all the refusals, so the checks on its codes and reference count below cover
  // every one of them.
  const auto sink = NewSink();
  EXPECT_EQ(validator.TestProxy(nullptr, sink.get()), 0);
  EXPECT_EQ(validator.TestProxy(Settings(-1, http.port()).get(), sink.get()), 0);  // no kind
  EXPECT_EQ(validator.TestProxy(Settings(2, http.port()).get(), sink.get()), 0);
  // The environment names no proxy (a direct connection).
  EXPECT_EQ(validator.TestProxy(Settings(5, 0).get(), sink.get()), 0);
  // No usable test address.
  SetTestAddresses(0, kSocksTestPort);
  // The proxy settings are good here and only the target port is 0. The connection count of 0
  // shows that the refusal comes before any traffic.
  EXPECT_EQ(validator.TestProxy(Settings(PROXY_TYPE_HTTP, http.port()).get(), sink.get()), 0);
  EXPECT_EQ(http.connections(), 0);
  EXPECT_FALSE(validator.IsTesting());
  // Gives a wrongly queued callback 50 ms to arrive. A reference count of 1 then means that only
  // this test still holds the sink.
  testing_support::runFor(50);
  EXPECT_TRUE(sink->codes.empty());
  EXPECT_EQ(sink->RefCount(), 1u);

  // A refusal leaves the validator free for the next test.
  SetTestAddresses(kHttpTestPort, kSocksTestPort);
  ASSERT_EQ(validator.TestProxy(Settings(PROXY_TYPE_HTTP, http.port()).get(), sink.get()), 1);
  ASSERT_TRUE(runUntil([&] { return !sink->codes.empty(); }));
  EXPECT_EQ(sink->codes, std::vector<LONG>{-2});
}

TEST_F(ProxyValidatorTest, TheEnvironmentsProxyIsTested) {
  // Set after SetUp has cleared the variables. The settings below carry port 0, so a success can
  // only come from this address.
  qputenv("http_proxy", QByteArray("http://127.0.0.1:") + QByteArray::number(http.port()));
  const auto sink = NewSink();
  ASSERT_EQ(validator.TestProxy(Settings(5, 0).get(), sink.get()), 1);
  ASSERT_TRUE(runUntil([&] { return !sink->codes.empty(); }));
  EXPECT_EQ(sink->codes, std::vector<LONG>{-2});
  ASSERT_EQ(http.requests().size(), 1u);
  EXPECT_TRUE(http.requests()[0].header.startsWith("CONNECT proxytest.example:80 "));
}

TEST_F(ProxyValidatorTest, CallersJoinTheRunningTestAndHearItsResultOnce) {
  const auto first = NewSink();
  const auto second = NewSink();
  ASSERT_EQ(validator.TestProxy(Settings(PROXY_TYPE_SOCKS5, socks.port()).get(), first.get()), 1);
  // Joining callers start nothing of their own, whatever settings they bring.
  EXPECT_EQ(validator.TestProxy(Settings(PROXY_TYPE_HTTP, http.port()).get(), second.get()), 1);
  // The first sink joins its own test a second time and must still be told once.
  EXPECT_EQ(validator.TestProxy(Settings(PROXY_TYPE_SOCKS5, socks.port()).get(), first.get()), 1);
  ASSERT_TRUE(runUntil([&] { return !first->codes.empty() && !second->codes.empty(); }));
  // Both sinks have their answer by now, and the extra 50 ms would bring out a duplicate.
  testing_support::runFor(50);
  EXPECT_EQ(first->codes, std::vector<LONG>{-2});
  EXPECT_EQ(second->codes, std::vector<LONG>{-2});
  EXPECT_EQ(socks.requests().size(), 1u);
  EXPECT_EQ(http.connections(), 0);
}

TEST_F(ProxyValidatorTest, ACallerThatStartsATestWhileToldGetsItsOwnAnswer) {
  const auto later = NewSink();
  const auto first = NewSink();
  // Replaces the handler from NewSink, hence the repeated check for null data. The size test lets
  // only the first result start another test.
  first->onResult = [&] {
    EXPECT_EQ(first->results.back().data, nullptr);
    if (first->codes.size() == 1) {
      // Runs inside the validator's callback, so the finished test must no longer accept callers.
      // If this call joined it instead, the HTTP proxy would see no request.
      EXPECT_EQ(validator.TestProxy(Settings(PROXY_TYPE_HTTP, http.port()).get(), later.get()), 1);
    }
  };
  ASSERT_EQ(validator.TestProxy(Settings(PROXY_TYPE_SOCKS5, socks.port()).get(), first.get()), 1);
  ASSERT_TRUE(runUntil([&] { return !later->codes.empty(); }));
  EXPECT_EQ(first->codes, std::vector<LONG>{-2});
  EXPECT_EQ(later->codes, std::vector<LONG>{-2});
  EXPECT_EQ(http.requests().size(), 1u);
}

TEST_F(ProxyValidatorTest, DirectResultsAndGoingAwayEndEveryWait) {
  const auto told = NewSink();
  ASSERT_EQ(validator.TestProxy(Settings(PROXY_TYPE_SOCKS5, socks.port()).get(), told.get()), 1);
  // Hands in a result of 0 directly and expects -3 at once, without running the event loop.
  validator.OnTestResult(0);
  EXPECT_EQ(told->codes, std::vector<LONG>{-3});

  const auto waiting = NewSink();
  {
    // Destroyed at the end of the block with its test still running. The waiting sink must hear -6
    // by then, and nothing more when the loop runs afterwards.
    CProxyValidator leaving;
    ASSERT_EQ(leaving.TestProxy(Settings(PROXY_TYPE_HTTP, http.port()).get(), waiting.get()), 1);
  }
  EXPECT_EQ(waiting->codes, std::vector<LONG>{-6});
  testing_support::runFor(50);
  EXPECT_EQ(waiting->codes.size(), 1u);
}

}  // namespace
