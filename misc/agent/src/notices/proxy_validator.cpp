/*
 * Tests whether a SOCKS5 or HTTP proxy works by opening a TCP connection through it to an address
 * from the platform configuration. TestProxy reads the settings into m_proxy, TestThrough looks up
 * the test address and Connect starts the attempt; the answer returns through the sink to
 * OnConnectResult, which completes the waiting call-backs. One test runs at a time, and callers
 * that come during it share its result. A return of 1 means started or joined; 0 means no test
 * began and the call-back was not kept.
 */
#include "sundrix/proxy_validator.h"

#include "interfaces/callback_sinks.h"
#include "kernel/sink_lists.h"
#include "network/socket_factory.h"
#include "shared/base_data.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace {

constexpr BYTE kEnvironmentProxy = 5;

}  // namespace

// Hands the connection's answer to the validator.
class CProxyValidator::ConnectSink final : public VConnectTCPSink {
 public:
  explicit ConnectSink(CProxyValidator* owner) : m_owner(owner) {}
  void OnConnect(LPCWSTR error, VTCPSocket*) override { m_owner->OnConnectResult(error ? 1 : 0, 0); }

 private:
  CProxyValidator* m_owner;
};

// The call-backs waiting for the running test.
class CProxyValidator::Waiters final : public CCallbackSinkList {};

CProxyValidator::CProxyValidator()
    : m_waiters(std::make_unique<Waiters>()), m_sink(std::make_unique<ConnectSink>(this)) {}

// The sink holds a plain pointer to this object, so it comes off the connection before the members
// go.
CProxyValidator::~CProxyValidator() {
  Close();
  m_waiters->Cancel();
}

// Keeps m_connection: OnConnectResult runs inside the connection's own call, so the release is
// left to a later Close().
void CProxyValidator::Detach() {
  if (m_connection) m_connection->RemoveSink(m_sink.get());
}

void CProxyValidator::Close() {
  Detach();
  // The member is emptied before Release, so a repeated Close() finds null and does nothing.
  if (VConnectTCP* connection = std::exchange(m_connection, nullptr)) connection->Release();
}

int CProxyValidator::TestProxy(IBaseData* settings, ISinkHelper* callback) {
  // A joining caller's settings are not read: it gets the result for the proxy already under test.
  if (m_waiters->IsBusy() || m_testing) {
    m_waiters->Add(callback);
    return 1;
  }
  Close();
  m_proxy = tagProxyInfo{};

  BYTE kind = 0;
  if (!settings || FAILED(settings->GetByte(u"cProxy_Type", &kind))) return 0;
  if (kind == PROXY_TYPE_SOCKS5 || kind == PROXY_TYPE_HTTP) {
    m_proxy.type = kind;
    WORD port = 0;
    (void)settings->GetWord(u"wProxy_Port", &port);
    m_proxy.port = port;
    QString text;
    const auto readText = [&](LPCWSTR key) {
      text.clear();
      (void)BaseData::GetStr(settings, key, text);
      return text.toUtf8();
    };
    m_proxy.host = readText(u"strProxy_Addr");
    m_proxy.userName = readText(u"strProxy_UserName");
    m_proxy.password = readText(u"strProxy_Password");
    m_proxy.domain = readText(u"strProxy_Domain");
  } else if (kind == kEnvironmentProxy) {
    tagProxyInfo environment;
    if (!UtilNetWorkHelper::GetIEProxySetting(environment) ||
        (environment.type != PROXY_TYPE_SOCKS5 && environment.type != PROXY_TYPE_HTTP))
      return 0;
    m_proxy = environment;
    m_proxy.credentialDialog = 1;
  } else {
    return 0;
  }

  const int started = m_proxy.type == PROXY_TYPE_HTTP ? TestHttpProxy(m_proxy) : TestSocks5Proxy(m_proxy);
  if (started == 1) m_waiters->Add(callback);
  return started;
}

int CProxyValidator::TestHttpProxy(const tagProxyInfo& proxy) {
  return TestThrough(proxy, PROXY_TYPE_HTTP, u"PROXYTEST_HTTPADDR"_s, u"PROXYTEST_HTTPPORT"_s);
}

int CProxyValidator::TestSocks5Proxy(const tagProxyInfo& proxy) {
  return TestThrough(proxy, PROXY_TYPE_SOCKS5, u"PROXYTEST_SOCKS5ADDR"_s, u"PROXYTEST_SOCKS5PORT"_s);
}

int CProxyValidator::TestThrough(const tagProxyInfo& proxy, int kind, const QString& addressKey,
                                 const QString& portKey) {
  ComPtr<IBaseData> platform;
  if (FAILED(BaseConfig::GetConfigData(u"platform"_s, platform.Put())) || !platform) return 0;
  QString address;
  WORD port = 0;
  (void)BaseData::GetStr(platform.get(), BaseData::Wide(addressKey), address);
  (void)platform->GetWord(BaseData::Wide(portKey), &port);
  if (address.isEmpty() || port == 0) return 0;
  // TestProxy passes m_proxy itself; any other argument is stored first, because Connect reads
  // only the member.
  if (&proxy != &m_proxy) m_proxy = proxy;
  return Connect(kind, address, port);
}

int CProxyValidator::Connect(int proxyKind, const QString& address, WORD port) {
  VConnectTCP* connection = nullptr;
  if (!Network::CreateConnectTCPForProxyValidate(proxyKind, &connection) || !connection) return 0;
  // The old connection goes only once a new one exists, so a failed creation leaves it in place.
  Close();
  m_connection = connection;
  m_connection->SetProxy(m_proxy);
  m_connection->AddSink(m_sink.get());
  m_testing = 1;
  tagConnectParam param;
  param.host = address;
  param.port = port;
  param.combine = 0;
  param.lengthOffset = -1;
  param.lengthKind = 0;
  param.networkOrder = 1;
  if (m_connection->Connect(param)) return 1;
  m_testing = 0;
  Close();
  return 0;
}

// Zero means success here, and the sink turns any non-null error text into 1. The connection is
// closed and detached before the waiters are told.
void CProxyValidator::OnConnectResult(int error, int) {
  m_testing = 0;
  if (m_connection) m_connection->Close();
  Detach();
  TellWaiters(error == 0 ? CallbackResult::Success : CallbackResult::Failed);
}

// Counts the other way round from OnConnectResult: non-zero is success.
void CProxyValidator::OnTestResult(int success) {
  TellWaiters(success ? CallbackResult::Success : CallbackResult::Failed);
}

void CProxyValidator::TellWaiters(LONG code) { m_waiters->Complete(code, nullptr); }
