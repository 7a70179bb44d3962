/*
 * Opens TCP connections through an HTTP proxy and tries again with new credentials when the proxy
 * refuses the old ones. Connect stores the target, and StartAttempt builds a fresh CHttpProxyTCP
 * whose answer reaches OnResult. From there a ready tunnel becomes a stream, a refusal may lead
 * through AskCredentials to another attempt, and other outcomes go to the sinks as an error text.
 */
#include "http_connect_tcp.h"

#include "net_log.h"
#include "network/net_helper.h"
#include "network/proxy_credentials.h"
#include "tcp_socket.h"

using namespace Qt::StringLiterals;

namespace netsock {

namespace {

class CancellingPrompt final : public IProxyCredentialPrompt {
 public:
  bool AskProxyCredentials(const QByteArray&, WORD, QByteArray&, QByteArray&) override { return false; }
};

CancellingPrompt g_cancellingPrompt;
IProxyCredentialPrompt* g_prompt = nullptr;

// The credentials the user gave last, offered again at the next question. Main thread only.
struct RememberedCredentials {
  QByteArray userName;
  QByteArray password;
};

RememberedCredentials& Remembered() {
  static RememberedCredentials credentials;
  return credentials;
}

void Log(const QString& text) { NetLog(u"Network", 2, text); }

}  // namespace

IProxyCredentialPrompt& CredentialPrompt() { return g_prompt ? *g_prompt : g_cancellingPrompt; }

void CHttpConnectTCP::SetProxy(const tagProxyInfo& proxy) {
  m_record.port = proxy.port;
  m_credentialDialog = proxy.credentialDialog;
  // Empty fields keep the values set earlier, while the port and the dialog setting are replaced
  // on every call.
  if (!proxy.host.isEmpty()) m_record.host = proxy.host;
  if (!proxy.userName.isEmpty()) m_record.userName = proxy.userName;
  if (!proxy.password.isEmpty()) m_record.password = proxy.password;
  if (!proxy.domain.isEmpty()) m_record.domain = proxy.domain;
}

BOOL CHttpConnectTCP::Connect(const tagConnectParam& param) {
  m_param = param;
  m_targetHost = param.host.toUtf8();
  m_targetPort = param.port;
  return StartAttempt();
}

BOOL CHttpConnectTCP::StartAttempt() {
  // The old proxy is unhooked before it is replaced, so only the current attempt reports here.
  if (m_proxy) m_proxy->resultList.Remove(this);
  m_proxy = std::make_unique<CHttpProxyTCP>(m_registry);
  m_proxy->resultList.Add(this, m_alive.Weak(), [this](int code, int handle) { OnResult(code, handle); });
  m_proxy->SetAuthType(CHttpProxyTCP::kAuthAuto);
  m_proxy->SetProxyInfo(m_record);
  // A sink told of an immediate failure may release this connector.
  AddRef();
  const BOOL started = m_proxy->Connect(m_targetHost, m_targetPort);
  Release();
  return started;
}

void CHttpConnectTCP::OnResult(int code, int handle) {
  m_proxy->resultList.Remove(this);
  if (code == CHttpProxyTCP::kTunnelReady) {
    auto socket = std::make_unique<CIMAsyncSocket>(m_registry);
    if (!socket->Attach(port::Socket(handle), FD_ALL_EVENTS)) {
      Notify(u"HttpProxyResult Socket Attach Error", nullptr);
      return;
    }
    DeliverStream(std::move(socket), m_param, [this](VTCPSocket* stream) { Notify(nullptr, stream); });
    return;
  }
  if (code == CHttpProxyTCP::kAuthRefused) {
    ++m_refusals;
    // The refusal is counted before this test: with kMaxPrompts at 5, refusals one to four can ask
    // the user and the fifth goes straight to the error.
    if (m_credentialDialog && m_refusals < kMaxPrompts && AskCredentials()) {
      if (m_record.domain.isEmpty()) m_record.domain = "Link";
      (void)StartAttempt();
      // The new attempt reports its own outcome, so the sinks hear nothing of this refusal.
      return;
    }
  }
  Notify(TextArg(u"OnHttpProxyResult Error,result=%1"_s.arg(code)), nullptr);
}

bool CHttpConnectTCP::AskCredentials() {
  Log(u"CHttpConnectTCP::OnHttpProxyResult _beginthreadex"_s);
  QByteArray userName = Remembered().userName;
  QByteArray password = Remembered().password;
  // The remembered values go in as suggestions and are replaced only when the prompt answers true;
  // a cancelled prompt leaves both them and m_record unchanged.
  const bool given = CredentialPrompt().AskProxyCredentials(m_record.host, m_record.port, userName, password);
  Log(u"CHttpConnectTCP::OnHttpProxyResult _beginthreadex end m_bReturnValue=%1"_s.arg(given ? 1 : 0));
  if (!given) return false;
  Remembered() = {userName, password};
  m_record.userName = userName;
  m_record.password = password;
  return true;
}

void CHttpConnectTCP::Notify(LPCWSTR error, VTCPSocket* stream) {
  // A sink may release the connector; it stays until the walk is over.
  AddRef();
  m_sinks.Notify([&](VConnectTCPSink* sink) { sink->OnConnect(error, stream); });
  Release();
}

}  // namespace netsock

namespace Network {

// Null brings back the cancelling prompt. Only the pointer is kept, so the prompt must stay alive
// while installed.
void SetProxyCredentialPrompt(IProxyCredentialPrompt* prompt) { netsock::g_prompt = prompt; }

}  // namespace Network
