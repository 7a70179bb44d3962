// Tests proxy settings: opens a connection through the proxy to the test address of the
// "platform" configuration and tells every waiting caller -2 (connected) or -3 (failed).
// Main thread only.
#pragma once

#include <memory>

#include <QString>

#include "network/net_helper.h"
#include "port/types.h"
#include "port/visibility.h"

class VConnectTCP;
struct IBaseData;
struct ISinkHelper;

class ZV_TEST_API CProxyValidator {
 public:
  CProxyValidator();
  // Detaches from the connection; callers still waiting hear -6.
  virtual ~CProxyValidator();
  CProxyValidator(const CProxyValidator&) = delete;
  CProxyValidator& operator=(const CProxyValidator&) = delete;

  // Detaches from the current connection and releases it.
  void Close();
  // Reads "cProxy_Type" (1 SOCKS5, 4 HTTP, 5 the environment's proxy), "wProxy_Port",
  // "strProxy_Addr", "strProxy_UserName", "strProxy_Password" and "strProxy_Domain" and starts
  // a test; while one runs the call-back joins it. 1 started or joined; 0 refused (the
  // call-back is then neither kept nor called).
  [[nodiscard]] int TestProxy(IBaseData* settings, ISinkHelper* callback);
  // Connect through the proxy to the HTTP or the SOCKS5 test address; 1 when started.
  [[nodiscard]] int TestHttpProxy(const tagProxyInfo& proxy);
  [[nodiscard]] int TestSocks5Proxy(const tagProxyInfo& proxy);
  // Opens the test connection of that proxy kind to the address; 1 when started.
  [[nodiscard]] int Connect(int proxyKind, const QString& address, WORD port);
  // The connection's answer: 0 means connected.
  virtual void OnConnectResult(int error, int reserved);
  // Tells the waiters -2 for a nonzero flag, else -3.
  void OnTestResult(int success);

  bool IsTesting() const { return m_testing != 0; }

 private:
  class ConnectSink;
  class Waiters;
  int TestThrough(const tagProxyInfo& proxy, int kind, const QString& addressKey, const QString& portKey);
  void Detach();
  void TellWaiters(LONG code);

  tagProxyInfo m_proxy;
  VConnectTCP* m_connection = nullptr;
  DWORD m_testing = 0;
  std::unique_ptr<Waiters> m_waiters;
  std::unique_ptr<ConnectSink> m_sink;
};
