// The outgoing TCP connection through an HTTP proxy: drives one CHttpProxyTCP per attempt,
// turns the tunnel into a stream, and asks the user for credentials when the proxy refuses
// them and the settings allow it.
#pragma once

#include <memory>

#include "http_proxy_tcp.h"
#include "network/socket_base.h"
#include "sink_vectors.h"

class IProxyCredentialPrompt;

namespace netsock {

class CHttpConnectTCP : public VConnectTCP {
 public:
  // Refusals after which the user is no longer asked.
  static constexpr int kMaxPrompts = 5;

  explicit CHttpConnectTCP(CIMSocketRegistry& registry) : m_registry(registry) {}

  void SetProxy(const tagProxyInfo& proxy) override;
  BOOL Connect(const tagConnectParam& param) override;
  // An attempt in progress goes on.
  void Close() override {}
  void AddSink(VConnectTCPSink* sink) override { m_sinks.Add(sink); }
  void RemoveSink(VConnectTCPSink* sink) override { m_sinks.Remove(sink); }

 protected:
  ~CHttpConnectTCP() override = default;

 private:
  BOOL StartAttempt();
  void OnResult(int code, int handle);
  bool AskCredentials();
  void Notify(LPCWSTR error, VTCPSocket* stream);

  CIMSocketRegistry& m_registry;
  tagConnectParam m_param;
  std::unique_ptr<CHttpProxyTCP> m_proxy;
  PlainSinks<VConnectTCPSink> m_sinks;
  tagHttpProxyRecord m_record;
  int m_credentialDialog = 0;
  UINT m_targetPort = 0;
  QByteArray m_targetHost;
  int m_refusals = 0;
  AliveToken m_alive;
};

// The installed credential prompt, or one that always cancels.
IProxyCredentialPrompt& CredentialPrompt();

}  // namespace netsock
